// The text walker: whole texts and single nodes through the host build's
// keyword table (and tables of the test's own), its refusals with their node
// index and text position, the text length limit, and allocation failures at
// every step of a parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "text/format.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

const std::string EndOfPath = "7FFF0400";
const std::string EndOfInstance = "7F010400";

struct Conversion {
  std::optional<Bytes> Result;
  TextPathErrorInfo Info = {};
  std::size_t LiveWhileHeld = 0;  // pool blocks live while the result was held
  std::size_t Leaked = 0;         // blocks live after the result was freed
  std::size_t BadFrees = 0;
};

enum class Walk { Path, Node };

// Runs one conversion under a fresh pool; FailFrom > 0 fails that allocation and
// every later one.
Conversion Convert(const std::u16string &Text, Walk How = Walk::Path,
                   const FromTextTables *Tables = &HostFromTextTables, std::size_t FailFrom = 0) {
  Conversion Out;
  HostPool Pool;
  Pool.FailAllocationsFrom(FailFrom);
  UINTN Size = 0;
  Out.Info.Error = TextPathOk;
  Out.Info.NodeIndex = ~UINTN(0);
  UINT8 *Result = How == Walk::Path ? DevicePathFromText(Tables, Text.c_str(), &Size, &Out.Info)
                                    : DeviceNodeFromText(Tables, Text.c_str(), &Size, &Out.Info);
  if (Result != nullptr) {
    Out.LiveWhileHeld = Pool.LiveBlocks();
    Out.Result = Bytes(Result, Result + Size);
    PoolFree(Result);
  }
  Out.Leaked = Pool.LiveBlocks();
  Out.BadFrees = Pool.BadFrees();
  return Out;
}

Conversion Convert(const std::string &Ascii, Walk How = Walk::Path) {
  return Convert(Utf16(Ascii), How);
}

// The node that Keyword's parser builds from Params, as hex.
std::string ParserHex(const char *Keyword, const char *Params) {
  std::optional<Bytes> Node = NodeFromText(Utf16(Keyword), Utf16(Params));
  EXPECT_TRUE(Node.has_value()) << Keyword << "(" << Params << ")";
  return Node ? HexString(*Node) : "";
}

void ExpectBytes(const Conversion &Out, const std::string &ExpectedHex) {
  ASSERT_TRUE(Out.Result.has_value()) << TextPathErrorText(Out.Info.Error) << " at node "
                                      << Out.Info.NodeIndex << ", character "
                                      << Out.Info.TextOffset;
  EXPECT_EQ(HexString(*Out.Result), HexString(HexBytes(ExpectedHex)));
  EXPECT_EQ(Out.Info.Error, TextPathOk);
  EXPECT_EQ(Out.LiveWhileHeld, 1u);  // the result is one block; nothing else is held
  EXPECT_EQ(Out.Leaked, 0u);
  EXPECT_EQ(Out.BadFrees, 0u);
}

TEST(DevicePathFromText, RealisticPaths) {
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    ExpectBytes(Convert(Path.Text), Path.Hex);
  }
}

TEST(DevicePathFromText, SeparatorsFilePathsAndEndNodes) {
  const std::string Pci00 = "01010600 0000", Pci11 = "01010600 0101";
  const struct {
    const char *Text;
    std::string Hex;
  } Cases[] = {
      {"", EndOfPath},
      {"Pci(0,0)", Pci00 + EndOfPath},
      {"Pci(0,0)/Pci(1,1)", Pci00 + Pci11 + EndOfPath},
      {"Pci(0,0),Pci(1,1)", Pci00 + EndOfInstance + Pci11 + EndOfPath},
      {"Pci(0,0)/Pci(1,1),Pci(1,1)/Pci(0,0)",
       Pci00 + Pci11 + EndOfInstance + Pci11 + Pci00 + EndOfPath},
      // Empty nodes are skipped: doubled separators, a separator at either end.
      {"/Pci(0,0)//Pci(1,1)/", Pci00 + Pci11 + EndOfPath},
      {"///", EndOfPath},
      // A ',' always ends an instance, even an empty one.
      {",", EndOfInstance + EndOfPath},
      {"Pci(0,0),", Pci00 + EndOfInstance + EndOfPath},
      {",,Pci(0,0)", EndOfInstance + EndOfInstance + Pci00 + EndOfPath},
      {"Pci(0,0)/,/Pci(1,1)", Pci00 + EndOfInstance + Pci11 + EndOfPath},
      // Bare text is a file path node: its characters, then a NUL.
      {"\\EFI", "04040E00 5C00450046004900 0000" + EndOfPath},
      {"\\EFI/BOOT", "04040E00 5C00450046004900 0000 04040E00 42004F004F005400 0000" + EndOfPath},
      {"Pci(0,0)/a.efi", Pci00 + "04041000 61002E00650066006900 0000" + EndOfPath},
      {"a b", "04040C00 610020006200 0000" + EndOfPath},  // blanks stay part of the path
      // Parentheses in a bare path: balanced, and no keyword before them.
      {"\\(x)", "04040E00 5C00280078002900 0000" + EndOfPath},
      {"(1)", "04040C00 280031002900 0000" + EndOfPath},
      // Separators inside parentheses belong to the parameters.
      {"Uri(http://a/b,c)", "03180E00 687474703A2F2F612F62" + EndOfPath},
      {"UsbWwid(1,2,3,\"a/b\")", "03101000 0300 0100 0200 61002F006200" + EndOfPath},
      // Parentheses nested in the parameters reach the parser as they are.
      {"Uri(a(b)c)", "03180900 6128622963" + EndOfPath},
      {"Uri(((a))b)/Uri(c)", "03180A00 28286129 2962 03180500 63" + EndOfPath},
      // Separators and the characters below them inside the parentheses.
      {"Uri(a b!\"#$%&'*+-./)", "03181300 61206221 22232425 26272A2B 2D2E2F" + EndOfPath},
      {"Uri(/a/)/Uri(,)", "03180700 2F612F 03180400" + EndOfPath},  // Uri reads one parameter
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    ExpectBytes(Convert(Case.Text), Case.Hex);
  }
}

TEST(DevicePathFromText, FilePathCharactersStayWhole) {
  const std::u16string Text = u"\\\u00E9t\u00E9/\U0001F600";  // stored as UTF-16 code units
  ExpectBytes(Convert(Text), "04040E00 5C00E9007400E900 0000 04040A00 3DD800DE 0000" + EndOfPath);
}

// A keyword is matched whole and with its case: each of these names its own
// row, never a longer or shorter keyword that shares its beginning.
TEST(DevicePathFromText, KeywordsMatchWhole) {
  const struct {
    const char *Keyword;
    const char *Params;
  } Cases[] = {
      {"Acpi", "PNP0A03,1"},
      {"AcpiPath", "1,0102"},
      {"AcpiEx", "PNP0A03,PNP0A08,1,H,C,U"},
      {"AcpiExp", "PNP0A03,0,U"},
      {"AcpiAdr", "1,2"},
      {"Pci", "1,2"},
      {"PciRoot", "1"},
      {"PcieRoot", "1"},
      {"Fibre", "1,2"},
      {"FibreEx", "1,2"},
      {"Uart", "9600,7,E,2"},
      {"UartFlowCtrl", "XonXoff"},
      {"VenVt100", ""},
      {"VenVt100Plus", ""},
      {"Bluetooth", "010203040506"},
      {"BluetoothLE", "010203040506,1"},
      {"Media", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"MediaPath", "1,0102"},
      {"Fv", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"FvFile", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"},
      {"Msg", "1,0102"},
      {"VenMsg", "8BE4DF61-93CA-11D2-AA0D-00E098032B8C,01"},
      {"Path", "9,1,0102"},
      {"Wi-Fi", "home"},
  };
  for (const auto &Case : Cases) {
    std::string Text = std::string(Case.Keyword) + "(" + Case.Params + ")";
    SCOPED_TRACE(Text);
    ExpectBytes(Convert(Text), ParserHex(Case.Keyword, Case.Params) + EndOfPath);
  }
}

TEST(DevicePathFromText, Refusals) {
  const struct {
    const char *Text;
    TextPathError Error;
    UINTN NodeIndex;
    UINTN TextOffset;
  } Cases[] = {
      {"Foo(1)", TextPathUnknownKeyword, 0, 0},
      {"Pci(0,0)/Foo(1)", TextPathUnknownKeyword, 1, 9},
      {"Pci(0,0)//Foo(1)", TextPathUnknownKeyword, 1, 10},     // empty nodes are not counted
      {"Pci(0,0),Foo(1)", TextPathUnknownKeyword, 2, 9},       // the end-of-instance node is
      {"\\EFI/Pci(0,0)/AcpiExpX(1)", TextPathUnknownKeyword, 2, 14},
      {"pci(0,0)", TextPathUnknownKeyword, 0, 0},              // case differs
      {"PCI(0,0)", TextPathUnknownKeyword, 0, 0},
      {"Pcie(0)", TextPathUnknownKeyword, 0, 0},               // only the start of PcieRoot
      {"AcpiE(1)", TextPathUnknownKeyword, 0, 0},
      {"UartFlow(None)", TextPathUnknownKeyword, 0, 0},
      {"file(1).efi", TextPathTrailingText, 0, 0},             // keyword text, then more
      {"Pci(0,0)/Pci(0,0)x", TextPathTrailingText, 1, 9},
      {"Pci(0,0", TextPathUnbalanced, 0, 0},                   // never closed
      {"Pci(0,0)/Pci(1,(0)", TextPathUnbalanced, 1, 9},
      {"Pci(0,0)/Pci(1,1)/Pci(0,0))", TextPathUnbalanced, 2, 18},  // a ')' too many
      {")", TextPathUnbalanced, 0, 0},
      {"Pci(0,0)/a)b", TextPathUnbalanced, 1, 9},
      {"Pci(0,0)/(", TextPathUnbalanced, 1, 9},
      {"Pci(0,0/Pci(1,1)", TextPathUnbalanced, 0, 0},        // no separator inside
      {"Pci(0,0)/Pci(1,(0),0", TextPathUnbalanced, 1, 9},
      {"Pci(0,0)/Pci(0)(1)", TextPathTrailingText, 1, 9},     // a second parenthesis pair
      {"Pci(0,0)/Pci(0) ", TextPathTrailingText, 1, 9},
      {"Dns()", TextPathNodeRefused, 0, 0},                    // the parser builds none
      {"Pci(0,0),Pci(1,1)/Dns()", TextPathNodeRefused, 3, 18},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Conversion Out = Convert(Case.Text);
    EXPECT_FALSE(Out.Result.has_value());
    EXPECT_EQ(Out.Info.Error, Case.Error) << TextPathErrorText(Out.Info.Error);
    EXPECT_EQ(Out.Info.NodeIndex, Case.NodeIndex);
    EXPECT_EQ(Out.Info.TextOffset, Case.TextOffset);
    EXPECT_EQ(Out.Leaked, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
  }
}

// A file path node holds at most (65,535 - 4) / 2 - 1 = 32,764 characters.
TEST(DevicePathFromText, FilePathNodesFitTheirLength) {
  Conversion Longest = Convert(u"Pci(0,0)/" + std::u16string(32764, u'a'));
  ASSERT_TRUE(Longest.Result.has_value());
  EXPECT_EQ(Longest.Result->size(), 6u + 65534u + 4u);
  EXPECT_EQ(HexString(Bytes(Longest.Result->begin() + 6, Longest.Result->begin() + 10)), "0404FEFF");

  Conversion TooLong = Convert(u"Pci(0,0)/" + std::u16string(32765, u'a'));
  EXPECT_FALSE(TooLong.Result.has_value());
  EXPECT_EQ(TooLong.Info.Error, TextPathNodeTooLong);
  EXPECT_EQ(TooLong.Info.NodeIndex, 1u);
  EXPECT_EQ(TooLong.Info.TextOffset, 9u);
  EXPECT_EQ(TooLong.Leaked, 0u);

  Conversion Node = Convert(std::u16string(32764, u'a'), Walk::Node);
  ASSERT_TRUE(Node.Result.has_value());
  EXPECT_EQ(Node.Result->size(), 65534u);
  Conversion NodeTooLong = Convert(std::u16string(32765, u'a'), Walk::Node);
  EXPECT_FALSE(NodeTooLong.Result.has_value());
  EXPECT_EQ(NodeTooLong.Info.Error, TextPathNodeTooLong);
  EXPECT_EQ(NodeTooLong.Leaked, 0u);
}

// The limit of 1,000,000 characters holds for each node's text; a whole text
// of many nodes may be longer, as the to-text side writes it.
TEST(DevicePathFromText, TextLengthLimitIsPerNode) {
  // 1,000,000 characters: here 111,111 nodes and a last '/'.
  std::u16string Longest;
  for (int Index = 0; Index < 111111; Index++) Longest += u"Pci(0,0)/";
  Longest += u"/";
  ASSERT_EQ(Longest.size(), MaxTextLength);
  Conversion Read = Convert(Longest);
  ASSERT_TRUE(Read.Result.has_value());
  EXPECT_EQ(Read.Result->size(), 111111u * 6 + 4);
  EXPECT_EQ(Read.Leaked, 0u);

  // Longer texts read too: empty nodes, and far more nodes than the limit has
  // characters' room for.
  Conversion Separators = Convert(Longest + u"/");
  ASSERT_TRUE(Separators.Result.has_value());
  EXPECT_EQ(Separators.Result->size(), 111111u * 6 + 4);
  std::u16string ThreeMillion;
  for (int Index = 0; Index < 300000; Index++) ThreeMillion += u"Pci(0,0)/\\x,";
  ASSERT_GT(ThreeMillion.size(), 3 * MaxTextLength);
  Conversion Many = Convert(ThreeMillion);
  ASSERT_TRUE(Many.Result.has_value());
  EXPECT_EQ(Many.Result->size(), 300000u * (6 + 10 + 4) + 4);
  EXPECT_EQ(HexString(Bytes(Many.Result->end() - 24, Many.Result->end())),
            HexString(HexBytes("01010600 0000 04040A00 5C007800 0000" + EndOfInstance + EndOfPath)));
  EXPECT_EQ(Many.LiveWhileHeld, 1u);
  EXPECT_EQ(Many.Leaked, 0u);

  // One node's text of exactly the limit is read; one character more is not,
  // whichever node it is and whatever follows it.
  const std::u16string Node = u"Uri(" + std::u16string(MaxTextLength - 5, u'a') + u")";
  ASSERT_EQ(Node.size(), MaxTextLength);
  Conversion AtLimit = Convert(u"Pci(0,0)/" + Node + u"/Pci(0,0)");
  EXPECT_EQ(AtLimit.Info.Error, TextPathNodeRefused);  // read, then too long for a Uri node
  EXPECT_EQ(AtLimit.Info.NodeIndex, 1u);
  const std::u16string Over = u"Uri(" + std::u16string(MaxTextLength - 4, u'a') + u")";
  const struct {
    std::u16string Text;
    UINTN NodeIndex;
    UINTN TextOffset;
  } Cases[] = {
      {Over, 0, 0},
      {u"Pci(0,0)/" + Over + u"/Pci(0,0)", 1, 9},
      {u"Pci(0,0),Pci(0,0)/" + Over, 3, 18},
      {u"Pci(0,0)/" + std::u16string(MaxTextLength + 1, u'a'), 1, 9},  // a bare file path
      // Past the limit, what would be refused later does not matter.
      {u"Pci(0,0)/" + std::u16string(MaxTextLength + 1, u'a') + u")", 1, 9},
      {u"Pci(0,0)/(" + std::u16string(MaxTextLength + 1, u'a'), 1, 9},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.NodeIndex);
    Conversion Refused = Convert(Case.Text);
    EXPECT_FALSE(Refused.Result.has_value());
    EXPECT_EQ(Refused.Info.Error, TextPathTooLong);
    EXPECT_EQ(Refused.Info.NodeIndex, Case.NodeIndex);
    EXPECT_EQ(Refused.Info.TextOffset, Case.TextOffset);
    EXPECT_EQ(Refused.Leaked, 0u);
  }

  // A single node's text is the whole text: checked before anything else.
  for (const std::u16string &Text : {Over, std::u16string(MaxTextLength + 1, u'/'),
                                     u")" + std::u16string(MaxTextLength, u'a')}) {
    Conversion Refused = Convert(Text, Walk::Node);
    EXPECT_FALSE(Refused.Result.has_value());
    EXPECT_EQ(Refused.Info.Error, TextPathTooLong);
    EXPECT_EQ(Refused.Leaked, 0u);
  }
}

// What the to-text side writes for a long path reads back into the same bytes,
// however long the whole text.
TEST(DevicePathFromText, LongToTextOutputRoundTrips) {
  HostPool Pool;
  const Bytes Disk = HexBytes(RealisticPaths[0].Hex);
  const Bytes Instance(Disk.begin(), Disk.end() - 4);  // without its end-of-path node
  Bytes Path;
  for (int Copy = 0; Copy < 10000; Copy++) {
    if (Copy != 0) {
      const Bytes End = HexBytes(EndOfInstance);
      Path.insert(Path.end(), End.begin(), End.end());
    }
    Path.insert(Path.end(), Instance.begin(), Instance.end());
  }
  const Bytes End = HexBytes(EndOfPath);
  Path.insert(Path.end(), End.begin(), End.end());

  UINTN Length = 0;
  CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, TRUE, &Length,
                                  nullptr);
  ASSERT_NE(Text, nullptr);
  EXPECT_GT(Length, MaxTextLength);
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Back = DevicePathFromText(&HostFromTextTables, Text, &Size, &Info);
  PoolFree(Text);
  ASSERT_NE(Back, nullptr) << TextPathErrorText(Info.Error) << " at node " << Info.NodeIndex;
  EXPECT_TRUE(Bytes(Back, Back + Size) == Path);
  PoolFree(Back);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

TEST(DeviceNodeFromText, OneNode) {
  const struct {
    const char *Text;
    std::string Hex;
  } Cases[] = {
      {"Pci(0x1F,0x2)", "01010600 021F"},
      {"VenVt100()", "030A1400 6560A6DF19B4D3119A2D0090273FC14D"},
      {"\\EFI", "04040E00 5C00450046004900 0000"},
      {"a/b", "04040C00 61002F006200 0000"},  // no separators are looked for
      {"", "04040600 0000"},                 // the empty file path
      {",", EndOfInstance},                  // the end-of-instance node's own text
      {"a", "04040800 6100 0000"},           // one character other than ','
      {"/", "04040800 2F00 0000"},
      {"(1)", "04040C00 280031002900 0000"},  // no keyword before the '('
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    ExpectBytes(Convert(Case.Text, Walk::Node), Case.Hex);
  }
}

TEST(DeviceNodeFromText, Refusals) {
  const struct {
    const char *Text;
    TextPathError Error;
  } Cases[] = {
      {"Foo()", TextPathUnknownKeyword},
      {"Pci(0,0)/Pci(1,1)", TextPathTrailingText},  // two nodes
      {"Pci(0,0),", TextPathTrailingText},
      {"Pci(0,0", TextPathUnbalanced},
      {"Pci(0,0))", TextPathUnbalanced},
      {"(", TextPathUnbalanced},
      {")", TextPathUnbalanced},
      {"Dns()", TextPathNodeRefused},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Conversion Out = Convert(Case.Text, Walk::Node);
    EXPECT_FALSE(Out.Result.has_value());
    EXPECT_EQ(Out.Info.Error, Case.Error) << TextPathErrorText(Out.Info.Error);
    EXPECT_EQ(Out.Info.NodeIndex, 0u);
    EXPECT_EQ(Out.Info.TextOffset, 0u);
    EXPECT_EQ(Out.Leaked, 0u);
  }
}

// ---- The table is the caller's ----------------------------------------------

std::vector<std::u16string> SeenParams;

// Records the text it is given, writes over it as parsers do, and builds an
// empty hardware vendor node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI RecordingParser(CHAR16 *ParamText) {
  SeenParams.emplace_back(ParamText);
  for (CHAR16 *Cursor = ParamText; *Cursor != 0; Cursor++) {
    *Cursor = u'#';
  }
  return NewDeviceNode(HardwareDevicePath, 4, 20);
}

// A node whose Length is below the header size.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI ShortLengthParser(CHAR16 *) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(HardwareDevicePath, 1, 4);
  if (Node != nullptr) {
    SetNodeHeader(Node, HardwareDevicePath, 1, 2);
  }
  return Node;
}

const NodeFromTextEntry OwnRows[] = {
    {u"Rec", RecordingParser},
    {u"Short", ShortLengthParser},
    {u"Pci", PciNodeFromText},
    {nullptr, nullptr},
};
const FromTextTables OwnTables = {OwnRows};

TEST(DevicePathFromText, UsesTheTableItIsGiven) {
  SeenParams.clear();
  const std::u16string Text = u"Rec(a,(b)),Rec()/Pci(1,1)/Rec(x/y)";
  Conversion Out = Convert(Text, Walk::Path, &OwnTables);
  const std::string Vendor = "01041400 00000000000000000000000000000000";
  ExpectBytes(Out, Vendor + EndOfInstance + Vendor + "01010600 0101" + Vendor + EndOfPath);
  // Each parser got the text between its node's parentheses, in a copy of its own.
  EXPECT_EQ(SeenParams, (std::vector<std::u16string>{u"a,(b)", u"", u"x/y"}));
  EXPECT_EQ(Text, u"Rec(a,(b)),Rec()/Pci(1,1)/Rec(x/y)");

  // Keywords of the host table that this table lacks are unknown.
  Conversion Unknown = Convert(u"Pci(0,0)/PciRoot(0)", Walk::Path, &OwnTables);
  EXPECT_EQ(Unknown.Info.Error, TextPathUnknownKeyword);
  EXPECT_EQ(Unknown.Info.NodeIndex, 1u);
}

TEST(DevicePathFromText, RefusesANodeShorterThanItsHeader) {
  for (Walk How : {Walk::Path, Walk::Node}) {
    Conversion Out = Convert(u"Short()", How, &OwnTables);
    EXPECT_FALSE(Out.Result.has_value());
    EXPECT_EQ(Out.Info.Error, TextPathNodeRefused);
    EXPECT_EQ(Out.Leaked, 0u);  // the parser's node was released
    EXPECT_EQ(Out.BadFrees, 0u);
  }
}

// A text that names its own text: no keyword and the table's search both.
TEST(DevicePathFromText, KeywordOfOtherCharactersIsAFilePath) {
  for (const FromTextTables *Tables : {&HostFromTextTables, &OwnTables}) {
    Conversion Out = Convert(u"Pci.x(1)", Walk::Path, Tables);
    ExpectBytes(Out, "04041600 5000630069002E007800280031002900 0000" + EndOfPath);
  }
}

// A null text reads as the empty text; Size and Info may be null.
TEST(DevicePathFromText, NullTextAndOutputs) {
  HostPool Pool;
  UINTN Size = 0;
  UINT8 *Path = DevicePathFromText(&HostFromTextTables, nullptr, &Size, nullptr);
  ASSERT_NE(Path, nullptr);
  EXPECT_EQ(HexString(Bytes(Path, Path + Size)), EndOfPath);
  PoolFree(Path);
  UINT8 *Node = DeviceNodeFromText(&HostFromTextTables, nullptr, &Size, nullptr);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(HexString(Bytes(Node, Node + Size)), HexString(HexBytes("04040600 0000")));
  PoolFree(Node);

  const std::u16string Good = u"Pci(0,0)", Bad = u"Foo(0)";
  for (Walk How : {Walk::Path, Walk::Node}) {
    auto Run = [How](const std::u16string &Text, UINTN *SizeOut, TextPathErrorInfo *Info) {
      return How == Walk::Path ? DevicePathFromText(&HostFromTextTables, Text.c_str(), SizeOut, Info)
                               : DeviceNodeFromText(&HostFromTextTables, Text.c_str(), SizeOut, Info);
    };
    UINT8 *Result = Run(Good, nullptr, nullptr);
    ASSERT_NE(Result, nullptr);
    EXPECT_EQ(HexString(Bytes(Result, Result + 6)), HexString(HexBytes("01010600 0000")));
    PoolFree(Result);
    Size = 77;
    EXPECT_EQ(Run(Bad, &Size, nullptr), nullptr);
    EXPECT_EQ(Size, 77u);  // not written on failure
    TextPathErrorInfo Info = {};
    EXPECT_EQ(Run(Bad, nullptr, &Info), nullptr);
    EXPECT_EQ(Info.Error, TextPathUnknownKeyword);
  }
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  EXPECT_EQ(Pool.BadFrees(), 0u);
}

TEST(DevicePathFromText, EveryErrorHasItsOwnText) {
  std::vector<std::string> Seen;
  for (TextPathError Error :
       {TextPathOk, TextPathTooLong, TextPathUnbalanced, TextPathTrailingText,
        TextPathUnknownKeyword, TextPathNodeRefused, TextPathNodeTooLong, TextPathOutOfMemory}) {
    std::string Text = TextPathErrorText(Error);
    EXPECT_FALSE(Text.empty());
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Text), 0) << Text;
    Seen.push_back(Text);
  }
  EXPECT_EQ(std::string(TextPathErrorText(static_cast<TextPathError>(99))), "unknown error");
}

// ---- Nodes made in place in the path -------------------------------------------

// The keywords whose nodes the walker makes in the path itself: each node is
// byte for byte the one its parser returns, for well-formed, odd and missing
// parameters, alone, after other nodes and after a growth of the path block.
TEST(DevicePathFromText, NodesMadeInThePathMatchTheirParsers) {
  const struct {
    const char *Keyword;
    const char *Params;
    const char *ExpectedHex;  // the node alone
  } Cases[] = {
      {"Pci", "0x1F,0x2", "01010600 021F"},
      {"Pci", "", "01010600 0000"},
      {"Pci", "0x1FF,x,9", "01010600 00FF"},
      {"PciRoot", "0x0", "02010C00 D041030A 00000000"},
      {"PciRoot", "7", "02010C00 D041030A 07000000"},
      {"PcieRoot", "0x12345678", "02010C00 D041080A 78563412"},
      {"Serial", "", "02010C00 D0410105 00000000"},
      {"USB", "0x3,0x0", "03050600 0300"},
      {"USB", "300,,", "03050600 2C00"},
      {"Sata", "0x0,0xFFFF,0x0", "03120A00 0000FFFF 0000"},
      {"Sata", "1,,2", "03120A00 0100FFFF 0200"},
      {"Sata", "", "03120A00 0000FFFF 0000"},
      {"HD", "1,MBR,0x0A1B2C3D,0x800,0x3B9000",
       "04012A00 01000000 00080000 00000000 00903B00 00000000 3D2C1B0A 00000000 00000000 "
       "00000000 0101"},
      {"HD", "1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000",
       "04012A00 01000000 00080000 00000000 00001000 00000000 61DFE48B CA93D211 AA0D00E0 "
       "98032B8C 0202"},
      {"HD", "2,GPT,not-a-guid,1,2",
       "04012A00 02000000 01000000 00000000 02000000 00000000 00000000 00000000 00000000 "
       "00000000 0202"},
      {"HD", "", "04012A00 00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
                 "00000000 00000000 0000"},
  };
  // A file path node of 300 characters first: the path block grows for the
  // node after it.
  const std::string LongName(300, 'a');
  std::string LongNameHex = "04045E02";
  for (std::size_t Index = 0; Index < LongName.size(); Index++) LongNameHex += "6100";
  LongNameHex += "0000";
  for (const auto &Case : Cases) {
    const std::string Node = std::string(Case.Keyword) + "(" + Case.Params + ")";
    SCOPED_TRACE(Node);
    EXPECT_EQ(ParserHex(Case.Keyword, Case.Params), HexString(HexBytes(Case.ExpectedHex)));
    ExpectBytes(Convert(Node), std::string(Case.ExpectedHex) + EndOfPath);
    ExpectBytes(Convert(Node, Walk::Node), Case.ExpectedHex);
    ExpectBytes(Convert("Pci(0,0)/" + Node + "," + Node),
                ParserHex("Pci", "0,0") + Case.ExpectedHex + EndOfInstance + Case.ExpectedHex +
                    EndOfPath);
    ExpectBytes(Convert(LongName + "/" + Node), LongNameHex + Case.ExpectedHex + EndOfPath);
  }
}

// ---- Allocation failures ----------------------------------------------------

// Fails the k-th pool allocation, for every k until the parse needs no more:
// each run gives either nothing or the right bytes, and leaves nothing behind.
void ExpectEveryFailureClean(const std::u16string &Text, Walk How, const std::string &ExpectedHex) {
  const std::string Expected = HexString(HexBytes(ExpectedHex));
  std::size_t Failed = 0;
  for (std::size_t K = 1;; K++) {
    SCOPED_TRACE("allocation " + std::to_string(K) + " fails");
    Conversion Out = Convert(Text, How, &HostFromTextTables, K);
    EXPECT_EQ(Out.Leaked, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
    if (Out.Result.has_value()) {
      EXPECT_EQ(HexString(*Out.Result), Expected);
      break;
    }
    EXPECT_TRUE(Out.Info.Error == TextPathOutOfMemory || Out.Info.Error == TextPathNodeRefused)
        << TextPathErrorText(Out.Info.Error);
    Failed++;
    ASSERT_LT(K, 10000u) << "the parse never succeeds";
  }
  EXPECT_GT(Failed, 0u);
}

// The end-of-instance and end-of-path nodes need room too: with the path's
// block failing to grow just then, the conversion fails at that node.
TEST(DevicePathFromText, OutOfMemoryForTheEndNodes) {
  const struct {
    const char *Text;
    UINTN NodeIndex;
    UINTN TextOffset;
  } FirstBlock[] = {
      {"", 0, 0},              // the end-of-path node is the whole path
      {",", 0, 0},             // the end-of-instance node comes first
      {"/,/", 0, 1},
  };
  for (const auto &Case : FirstBlock) {
    SCOPED_TRACE(Case.Text);
    Conversion Out = Convert(Utf16(Case.Text), Walk::Path, &HostFromTextTables, 1);
    EXPECT_FALSE(Out.Result.has_value());
    EXPECT_EQ(Out.Info.Error, TextPathOutOfMemory);
    EXPECT_EQ(Out.Info.NodeIndex, Case.NodeIndex);
    EXPECT_EQ(Out.Info.TextOffset, Case.TextOffset);
    EXPECT_EQ(Out.Leaked, 0u);
  }
  // A file path node that fills the path's block to a few bytes of its end:
  // the first block is the one allocation that may succeed, so the end node
  // either fits or fails where it stands.
  std::set<std::pair<std::string, UINTN>> FailedAt;  // separator, node index
  for (std::size_t Length = 1; Length <= 600; Length++) {
    for (const char *Separator : {"", ","}) {
      const std::string Text = std::string(Length, 'a') + Separator;
      SCOPED_TRACE(Text.size());
      Conversion Out = Convert(Utf16(Text), Walk::Path, &HostFromTextTables, 2);
      EXPECT_EQ(Out.Leaked, 0u);
      if (Out.Result.has_value()) {
        EXPECT_EQ(Out.Result->size(), 2 * Length + 6 + (*Separator == ',' ? 8 : 4));
        continue;
      }
      // Past the file path node: the end-of-instance node at the ',', or the
      // end-of-path node at the end of the text.
      EXPECT_EQ(Out.Info.Error, TextPathOutOfMemory);
      if (Out.Info.NodeIndex == 1) {
        EXPECT_EQ(Out.Info.TextOffset, Length);
      } else {
        EXPECT_EQ(*Separator, ',');
        EXPECT_EQ(Out.Info.NodeIndex, 2u);
        EXPECT_EQ(Out.Info.TextOffset, Length + 1);
      }
      FailedAt.insert({Separator, Out.Info.NodeIndex});
    }
  }
  // Each end node failed in some run: the end-of-path node alone and after a
  // ',', and the end-of-instance node.
  EXPECT_EQ(FailedAt, (std::set<std::pair<std::string, UINTN>>{{"", 1}, {",", 1}, {",", 2}}));
}

// A parser's node larger than the room its parameters took: the path grows
// after the parser ran, and a failure then releases the parser's node.
TEST(DevicePathFromText, OutOfMemoryForAParsedNode) {
  std::size_t FailedAtNode = 0;
  for (std::size_t Length = 1; Length <= 600; Length++) {
    const std::u16string Text = std::u16string(Length, u'a') + u"/VenVt100()";
    SCOPED_TRACE(Length);
    // The third allocation fails: the path's growth after the parser ran, or
    // the parser's own node when the path grew for the parameters.
    Conversion Out = Convert(Text, Walk::Path, &HostFromTextTables, 3);
    EXPECT_EQ(Out.Leaked, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
    if (Out.Result.has_value()) {
      EXPECT_EQ(Out.Result->size(), 2 * Length + 6 + 20 + 4);
    } else if (Out.Info.NodeIndex == 1) {
      EXPECT_EQ(Out.Info.TextOffset, Length + 1);
      if (Out.Info.Error == TextPathOutOfMemory) {
        FailedAtNode++;
      } else {
        EXPECT_EQ(Out.Info.Error, TextPathNodeRefused);
      }
    } else {
      EXPECT_EQ(Out.Info.Error, TextPathOutOfMemory);  // the end-of-path node's turn
      EXPECT_EQ(Out.Info.NodeIndex, 2u);
    }
  }
  EXPECT_GT(FailedAtNode, 0u);
}

TEST(DevicePathFromText, AllocationFailuresAtEveryStep) {
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    ExpectEveryFailureClean(Utf16(Path.Text), Walk::Path, Path.Hex);
  }
  // Parsers that allocate more than their node: "AcpiAdr" grows its node, "Dns"
  // copies its text; and a path long enough for the path block to grow.
  std::string Long, LongHex;
  for (int Index = 0; Index < 40; Index++) {
    Long += "AcpiAdr(0x1,0x2)/Dns(10.0.0.1)/\\x,";
    LongHex += ParserHex("AcpiAdr", "0x1,0x2") + ParserHex("Dns", "10.0.0.1") +
               "04040A00 5C007800 0000" + EndOfInstance;
  }
  ExpectEveryFailureClean(Utf16(Long), Walk::Path, LongHex + EndOfPath);
  ExpectEveryFailureClean(u"AcpiAdr(1,2,3)", Walk::Node, ParserHex("AcpiAdr", "1,2,3"));
  ExpectEveryFailureClean(u"\\EFI", Walk::Node, "04040E00 5C00450046004900 0000");
  ExpectEveryFailureClean(u",", Walk::Node, EndOfInstance);
}

}  // namespace
