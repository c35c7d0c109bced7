// The to-text walker over the host build's tables: whole paths and single
// nodes, its refusals, the generic form for nodes it may not hand to their
// handler, and its behaviour when the pool runs dry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

// Text stays nullopt when the walker returns a null pointer. Info is copied in both cases, so a
// refusal test can go on to read Error, NodeIndex and ByteOffset from it.
struct WalkResult {
  std::optional<std::string> Text;  // nullopt: refused
  DevicePathErrorInfo Info;
};

// Path calls DevicePathToText, which needs an end-of-path node. Node calls DeviceNodeToText, which
// converts the one node at the start of the input and needs no end node.
enum class Mode { Path, Node };

// Runs the walker on a copy of Input in a heap block of exactly its size (so
// AddressSanitizer sees any read past it), checks the returned text's length
// and that nothing is left allocated but the text.
WalkResult Walk(const Bytes &Input, Mode Which, bool DisplayOnly = false, bool Shortcuts = false) {
  // PoolFree takes no pool argument, so this object is what counts the blocks. It has to exist
  // before the walker runs and is read again just before the return.
  HostPool Pool;
  std::unique_ptr<std::uint8_t[]> Block(new std::uint8_t[Input.size() + 1]);
  // An empty vector may return a null data(), and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!Input.empty()) {
    std::memcpy(Block.get(), Input.data(), Input.size());
  }
  // Starting from all ones makes a walker that never writes the length fail the size check below.
  // With a start value of 0 the empty path would match by accident.
  UINTN Length = ~static_cast<UINTN>(0);
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = Which == Mode::Path
                     ? DevicePathToText(&HostToTextTables, Block.get(), Input.size(),
                                        DisplayOnly ? TRUE : FALSE, Shortcuts ? TRUE : FALSE,
                                        &Length, &Info)
                     : DeviceNodeToText(&HostToTextTables, Block.get(), Input.size(),
                                        DisplayOnly ? TRUE : FALSE, Shortcuts ? TRUE : FALSE,
                                        &Length, &Info);
  WalkResult Result{std::nullopt, Info};
  if (Text != nullptr) {
    EXPECT_EQ(Info.Error, DevicePathOk);
    // Building the string from the pointer alone stops at the first NUL, so equal sizes show both
    // that the text is terminated at Length and that no NUL lies inside it.
    EXPECT_EQ(std::u16string(Text).size(), Length) << "reported length";
    Result.Text = Narrow(std::u16string(Text, Length));
    // The text belongs to the caller. It is freed before the counts below are read, so a block
    // still live there is one the walker left behind.
    PoolFree(Text);
  } else {
    // A null return must come with a reason, just as a text must come with DevicePathOk. The
    // checks here are EXPECT because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_NE(Info.Error, DevicePathOk);
  }
  EXPECT_EQ(Pool.LiveBlocks(), 0u) << "leaked blocks";
  EXPECT_EQ(Pool.BadFrees(), 0u);
  return Result;
}

// Comparing the result with a plain string fails for a refused path too, since nullopt never
// equals a string. Callers therefore need no separate check before an EXPECT_EQ, only before they
// dereference.
std::optional<std::string> PathText(const std::string &Hex, bool DisplayOnly = false,
                                    bool Shortcuts = false) {
  return Walk(HexBytes(Hex), Mode::Path, DisplayOnly, Shortcuts).Text;
}

std::optional<std::string> NodeText(const Bytes &Node, bool DisplayOnly = false, bool Shortcuts = false) {
  return Walk(Node, Mode::Node, DisplayOnly, Shortcuts).Text;
}

// The node that the host's from-text walker builds from Text.
std::optional<Bytes> ReadBack(const std::string &Text) {
  HostPool Pool;
  std::u16string Wide = Utf16(Text);
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Node = DeviceNodeFromText(&HostFromTextTables, Wide.c_str(), &Size, &Info);
  if (Node == nullptr) {
    return std::nullopt;
  }
  // The bytes are copied out using the size the from-text walker reported, before the pool block
  // goes back, so the returned vector does not depend on the pool.
  Bytes Out(Node, Node + Size);
  PoolFree(Node);
  return Out;
}

// Gives the low byte first: 27 (0x1B) becomes "1B00". Bits above the lowest 16 are dropped, so a
// larger value wraps silently.
std::string Le16(unsigned V) { return HexString({static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8)}); }

// A node's hex: header with Length = 4 + body, then the body.
std::string N(unsigned Type, unsigned SubType, const std::string &Body) {
  return HexString({static_cast<std::uint8_t>(Type), static_cast<std::uint8_t>(SubType)}) +
         Le16(static_cast<unsigned>(4 + HexBytes(Body).size())) + Body;
}

const std::string End = "7FFF0400";
const std::string EndInstance = "7F010400";
// Eight body bytes make this node 12 bytes long, so a node placed after it starts at offset 12.
// Several expected offsets below rely on that.
const std::string PciRoot0 = N(2, 1, "D041030A00000000");
// The function byte comes before the device byte, while the text prints the device first: 02 1F
// reads as Pci(0x1F,0x2). The node is 6 bytes long.
const std::string Pci1F2 = N(1, 1, "021F");
const std::string Pci10 = N(1, 1, "0001");
const std::string Usb30 = N(3, 5, "0300");
// Stored GUIDs: VT-100 terminal DFA66065-B419-11D3-9A2D-0090273FC14D, UART
// flow control 37499A9D-542F-4C89-A026-35DA142094E4, SAS device
// D487DDB4-008B-11D9-AFDC-001083FFCA4D.
const std::string Vt100 = "6560A6DF19B4D3119A2D0090273FC14D";
// The first three GUID fields are stored with their low byte first and the last eight bytes in
// printed order: 37499A9D becomes 9D9A4937, 542F becomes 2F54, 4C89 becomes 894C, and A026 onwards
// is unchanged.
const std::string UartFlow = "9D9A49372F54894CA02635DA142094E4";
const std::string SasGuid = "B4DD87D48B00D911AFDC001083FFCA4D";

// The count is in bytes, and each takes two hex digits: Zeros(14) is 28 characters. Inside this
// function the parameter hides the Bytes type.
std::string Zeros(std::size_t Bytes) { return std::string(2 * Bytes, '0'); }

// Rows of this type must convert, so Expected is a plain string. An empty Expected means an empty
// text, not a refusal.
struct PathCase {
  std::string Hex;
  bool DisplayOnly;
  bool Shortcuts;
  std::string Expected;
};

TEST(DevicePathToText, JoinsNodesWithSlashesAndInstancesWithCommas) {
  // The body holds the local address first, then the remote one, two ports, the protocol, the
  // static flag, the gateway and the mask. The text leads with the remote address, and the
  // display-only form stops after it, which is why that row expects only 192.168.0.1.
  const std::string Ipv4 = N(3, 0x0C, "C0A8000A" "C0A80001" "00000000" "0600" "01" "C0A800FE" "FFFFFF00");
  const std::string FilePath = N(4, 4, "5C0045004600490000" "00");  // "\EFI" and the NUL
  // A slash goes only between two neighbouring nodes of one instance, and each end-of-instance
  // node gives one comma. So two such nodes before a Pci node give ",,Pci(0x1,0x0)" with no slash,
  // and one after it leaves a trailing comma.
  const std::vector<PathCase> Cases = {
      {End, false, false, ""},  // the empty path: just the end node
      {Pci1F2 + End, false, false, "Pci(0x1F,0x2)"},
      {PciRoot0 + Pci1F2 + Usb30 + End, false, false, "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x3,0x0)"},
      {PciRoot0 + Pci1F2 + EndInstance + PciRoot0 + Pci10 + End, false, false,
       "PciRoot(0x0)/Pci(0x1F,0x2),PciRoot(0x0)/Pci(0x1,0x0)"},
      {PciRoot0 + EndInstance + PciRoot0 + EndInstance + Usb30 + End, false, false,
       "PciRoot(0x0),PciRoot(0x0),USB(0x3,0x0)"},
      {EndInstance + End, false, false, ","},
      {EndInstance + EndInstance + Pci10 + End, false, false, ",,Pci(0x1,0x0)"},
      {Pci10 + EndInstance + End, false, false, "Pci(0x1,0x0),"},
      {Pci10 + "7F010600AABB" + Pci10 + End, false, false, "Pci(0x1,0x0),Pci(0x1,0x0)"},  // long end-instance
      // Everything after the end-of-path node is ignored, even a broken node.
      {Pci10 + End + "0101FFFF", false, false, "Pci(0x1,0x0)"},
      {Pci10 + End + Pci1F2 + End, false, false, "Pci(0x1,0x0)"},
      // The flags reach every handler unchanged.
      {PciRoot0 + Ipv4 + End, false, false,
       "PciRoot(0x0)/IPv4(192.168.0.1,TCP,Static,192.168.0.10,192.168.0.254,255.255.255.0)"},
      {PciRoot0 + Ipv4 + End, true, false, "PciRoot(0x0)/IPv4(192.168.0.1)"},
      {N(3, 0x0A, Vt100) + End, false, false, "VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14D)"},
      {N(3, 0x0A, Vt100) + End, false, true, "VenVt100()"},
      {Pci10 + FilePath + End, false, false, "Pci(0x1,0x0)/\\EFI"},
      // Unknown kinds take the generic form in place, between slashes.
      {Pci10 + N(1, 0x77, "AB") + Usb30 + End, false, false, "Pci(0x1,0x0)/HardwarePath(119,AB)/USB(0x3,0x0)"},
      {N(0x20, 1, "") + End, false, false, "Path(32,1)"},
  };
  for (const PathCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected);
    EXPECT_EQ(PathText(Case.Hex, Case.DisplayOnly, Case.Shortcuts), Case.Expected);
  }
}

TEST(DevicePathToText, ConvertsAPathAtAnOddAddress) {
  // Nodes inside a path start at any address; here every one is odd.
  const Bytes Path = HexBytes("00" + PciRoot0 + N(3, 0x10, "0000341278564100") + N(1, 6, "01A20C000000000000") + End);
  // Offsets in the buffer show what is at stake: the UsbWwid node starts at 13, so its 16-bit
  // vendor field is at 19, and the BMC node starts at 25, so its 8-byte address is at 30. Handlers
  // must read such fields without assuming alignment.
  HostPool Pool;
  UINTN Length = 0;
  CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data() + 1, Path.size() - 1, FALSE, FALSE,
                                  &Length, nullptr);
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Narrow(std::u16string(Text, Length)), "PciRoot(0x0)/UsbWwid(0x1234,0x5678,0x0,\"A\")/BMC(0x1,0xCA2)");
  PoolFree(Text);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

// Index counts nodes from 0 over the whole input, end-of-instance nodes included, and Offset is
// where that node starts, in bytes. What only labels the failure message.
struct RefusalCase {
  std::string Hex;
  DevicePathError Error;
  UINTN Index;
  UINTN Offset;
  const char *What;
};

TEST(DevicePathToText, RefusesBrokenChainsNamingTheNodeAndItsOffset) {
  // With no bytes left where a node should start the error is DevicePathNoEnd. With one to three
  // left it is DevicePathHeaderPastEnd. For NoEnd the index is one past the last node and the
  // offset is the input size: Pci1F2 and EndInstance take 6 + 4 bytes, giving index 2, offset 10.
  // In the last row Length 10 covers two body bytes and the four of End, so the walk arrives at 12
  // + 10 = 22 with nothing left.
  const std::vector<RefusalCase> Cases = {
      {"", DevicePathNoEnd, 0, 0, "no bytes at all"},
      {"7F", DevicePathHeaderPastEnd, 0, 0, "one byte"},
      {"7FFF04", DevicePathHeaderPastEnd, 0, 0, "three bytes of a header"},
      {Pci1F2, DevicePathNoEnd, 1, 6, "ends after a node, no end node"},
      {Pci1F2 + EndInstance, DevicePathNoEnd, 2, 10, "only an end-of-instance node"},
      {Pci1F2 + "7FFF", DevicePathHeaderPastEnd, 1, 6, "the end node's header cut short"},
      {"01010300" + End, DevicePathLengthTooShort, 0, 0, "Length 3"},
      {"01010000" + End, DevicePathLengthTooShort, 0, 0, "Length 0 (would loop forever)"},
      {Pci1F2 + "7FFF0000", DevicePathLengthTooShort, 1, 6, "end node of Length 0"},
      {Pci1F2 + "7FFF0300", DevicePathLengthTooShort, 1, 6, "end node of Length 3"},
      {"01010800021F", DevicePathLengthPastEnd, 0, 0, "Length 8 on 6 bytes"},
      {Pci1F2 + "7FFF0500", DevicePathLengthPastEnd, 1, 6, "end node of Length 5 on 4 bytes"},
      {Pci1F2 + EndInstance + Pci10 + "0101FFFF" + End, DevicePathLengthPastEnd, 3, 16,
       "a later instance's node runs past the input"},
      {PciRoot0 + Pci1F2 + "01010200" + End, DevicePathLengthTooShort, 2, 18, "third node Length 2"},
      {PciRoot0 + "01010A00021F" + End, DevicePathNoEnd, 2, 22, "a node's Length takes in the last end node"},
  };
  for (const RefusalCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Going through Walk means that each refusal is also checked for leaked blocks and bad frees.
    WalkResult Result = Walk(HexBytes(Case.Hex), Mode::Path);
    EXPECT_FALSE(Result.Text.has_value());
    EXPECT_EQ(Result.Info.Error, Case.Error);
    EXPECT_EQ(Result.Info.NodeIndex, Case.Index);
    EXPECT_EQ(Result.Info.ByteOffset, Case.Offset);
  }
}

TEST(DevicePathToText, NullInputIsAPathWithoutEnd) {
  DevicePathErrorInfo Info = {};
  // The size claims 8 bytes, but a null pointer is treated as an empty input: both calls give the
  // same error as the "" rows in the two refusal tables.
  EXPECT_EQ(DevicePathToText(&HostToTextTables, nullptr, 8, FALSE, FALSE, nullptr, &Info), nullptr);
  EXPECT_EQ(Info.Error, DevicePathNoEnd);
  // Info is reused on purpose of the check below: the node call must give a different error from
  // the path call, so a value left over from the first call would fail.
  EXPECT_EQ(DeviceNodeToText(&HostToTextTables, nullptr, 8, FALSE, FALSE, nullptr, &Info), nullptr);
  EXPECT_EQ(Info.Error, DevicePathHeaderPastEnd);
}

TEST(DeviceNodeToText, ConvertsOneNodeAndIgnoresWhatFollowsItsLength) {
  // The walker stops at the first node's own Length, so trailing bytes cannot cause a refusal here
  // as they could in a path. The end nodes convert as well: end of path to an empty text, end of
  // instance to a lone comma. The IPv4 row has Length 19, without gateway and mask.
  const std::vector<PathCase> Cases = {
      {Pci1F2, false, false, "Pci(0x1F,0x2)"},
      {Pci1F2 + "FFFF", false, false, "Pci(0x1F,0x2)"},
      {Pci1F2 + "0101", false, false, "Pci(0x1F,0x2)"},  // a broken node after it is not looked at
      {End, false, false, ""},
      {EndInstance, false, false, ","},
      {N(3, 0x0A, Vt100), false, true, "VenVt100()"},
      {N(3, 0x0C, "00000000" "0A000001" "0000" "0000" "1100" "00"), true, false, "IPv4(10.0.0.1)"},
      {N(0x7F, 0x02, "11"), false, false, "Path(127,2,11)"},
  };
  for (const PathCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected);
    EXPECT_EQ(NodeText(HexBytes(Case.Hex), Case.DisplayOnly, Case.Shortcuts), Case.Expected);
  }
}

TEST(DeviceNodeToText, RefusesABrokenHeaderAtOffsetZero) {
  // An empty input is a missing header here, not a missing end node as in the path test. Index and
  // offset are 0 throughout because the node conversion looks at one node only.
  const std::vector<RefusalCase> Cases = {
      {"", DevicePathHeaderPastEnd, 0, 0, "no bytes"},
      {"010106", DevicePathHeaderPastEnd, 0, 0, "three bytes"},
      {"01010300", DevicePathLengthTooShort, 0, 0, "Length 3"},
      {"01010000", DevicePathLengthTooShort, 0, 0, "Length 0"},
      {"01010700021F", DevicePathLengthPastEnd, 0, 0, "Length 7 on 6 bytes"},
  };
  for (const RefusalCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    WalkResult Result = Walk(HexBytes(Case.Hex), Mode::Node);
    EXPECT_FALSE(Result.Text.has_value());
    EXPECT_EQ(Result.Info.Error, Case.Error);
    EXPECT_EQ(Result.Info.NodeIndex, Case.Index);
    EXPECT_EQ(Result.Info.ByteOffset, Case.Offset);
  }
}

// The generic form the walker writes: Family(SubType[,HEX]) or
// Path(Type,SubType[,HEX]), numbers in decimal.
std::string GenericText(const Bytes &Node) {
  // The table is indexed by node type. The null entry only keeps type 1 at index 1, and the range
  // check below prevents it from being read.
  static const char *const Families[] = {nullptr, "HardwarePath", "AcpiPath", "Msg", "MediaPath", "BbsPath"};
  std::string Text = Node[0] >= 1 && Node[0] <= 5
                         ? std::string(Families[Node[0]]) + "(" + std::to_string(Node[1])
                         : "Path(" + std::to_string(Node[0]) + "," + std::to_string(Node[1]);
  // The comma belongs to the data, so a node that is only a header has none: HardwarePath(0), but
  // HardwarePath(7,AABB) for the bytes 01 07 06 00 AA BB.
  if (Node.size() > 4) {
    Text += ',';
    Text += HexString(Bytes(Node.begin() + 4, Node.end()));
  }
  return Text + ")";
}

// One row gives a node kind and the shortest Length at which its handler may run. With an empty
// GuidHex the body stays all zeros. Kind is used only in the trace message.
struct Requirement {
  std::uint8_t Type;
  std::uint8_t SubType;
  std::uint16_t MinLength;  // the bytes the handler reads whatever Length says
  bool Shortcuts;
  std::string GuidHex;      // vendor nodes: the GUID that selects the form
  const char *Kind;
};

// Every kind with a row, at its minimum and one below, with an all-zero body
// (zeros also end every string a handler looks for).
TEST(DeviceNodeToText, HandlerOnlyFromItsMinimumLengthOtherwiseTheGenericForm) {
  // A minimum is the 4-byte header plus what the handler must be able to read. AcpiEx needs 4 + 12
  // + 3 = 19 for its ids and three empty strings, a file path 4 + 2 for a 16-bit NUL. A vendor
  // node needs 4 + 16 = 20, but with shortcuts on, a messaging GUID can raise that: 24 for flow
  // control, 44 for SAS. The same GUIDs in hardware or media nodes stay at 20, since they have no
  // short form there.
  const std::vector<Requirement> Rows = {
      {1, 0x01, 6, false, "", "Pci"},           {1, 0x02, 5, false, "", "PcCard"},
      {1, 0x03, 24, false, "", "MemoryMapped"}, {1, 0x04, 20, false, "", "VenHw"},
      {1, 0x04, 20, true, UartFlow, "VenHw, flow control GUID: no short form"},
      {1, 0x05, 8, false, "", "Ctrl"},          {1, 0x06, 13, false, "", "BMC"},
      {2, 0x01, 12, false, "", "Acpi"},         {2, 0x02, 19, false, "", "AcpiEx"},
      {2, 0x03, 8, false, "", "AcpiAdr"},       {3, 0x01, 8, false, "", "Ata"},
      {3, 0x02, 8, false, "", "Scsi"},          {3, 0x03, 24, false, "", "Fibre"},
      {3, 0x15, 24, false, "", "FibreEx"},      {3, 0x16, 24, false, "", "SasEx"},
      {3, 0x17, 16, false, "", "NVMe"},         {3, 0x19, 6, false, "", "UFS"},
      {3, 0x1A, 5, false, "", "SD"},            {3, 0x1D, 5, false, "", "eMMC"},
      {3, 0x04, 16, false, "", "I1394"},        {3, 0x05, 6, false, "", "USB"},
      {3, 0x10, 10, false, "", "UsbWwid"},      {3, 0x11, 5, false, "", "Unit"},
      {3, 0x0F, 11, false, "", "UsbClass"},     {3, 0x12, 10, false, "", "Sata"},
      {3, 0x06, 8, false, "", "I2O"},           {3, 0x0B, 37, false, "", "MAC"},
      {3, 0x0C, 19, false, "", "IPv4 (gateway and mask optional)"},
      {3, 0x0D, 43, false, "", "IPv6 (prefix and gateway optional)"},
      {3, 0x09, 48, false, "", "Infiniband"},   {3, 0x0E, 19, false, "", "Uart"},
      {3, 0x0A, 20, false, "", "VenMsg"},       {3, 0x0A, 20, true, Vt100, "VenVt100"},
      {3, 0x0A, 20, false, UartFlow, "VenMsg, flow control GUID, no shortcuts"},
      {3, 0x0A, 24, true, UartFlow, "UartFlowCtrl"},
      {3, 0x0A, 20, false, SasGuid, "VenMsg, SAS GUID, no shortcuts"},
      {3, 0x0A, 44, true, SasGuid, "SAS"},
      {3, 0x13, 19, false, "", "iSCSI"},        {3, 0x14, 6, false, "", "Vlan"},
      {3, 0x1F, 5, false, "", "Dns"},           {3, 0x18, 4, false, "", "Uri"},
      {3, 0x1B, 10, false, "", "Bluetooth"},    {3, 0x1C, 36, false, "", "Wi-Fi"},
      {3, 0x1E, 11, false, "", "BluetoothLE"},  {4, 0x01, 42, false, "", "HD"},
      {4, 0x02, 24, false, "", "CDROM"},        {4, 0x03, 20, false, "", "VenMedia"},
      {4, 0x03, 20, true, SasGuid, "VenMedia, SAS GUID: no short form"},
      {4, 0x05, 20, false, "", "Media"},        {4, 0x04, 6, false, "", "file path"},
      {4, 0x07, 20, false, "", "Fv"},           {4, 0x06, 20, false, "", "FvFile"},
      {4, 0x08, 24, false, "", "Offset"},       {4, 0x09, 38, false, "", "RamDisk"},
      {5, 0x01, 9, false, "", "BBS"},           {0x7F, 0x01, 4, false, "", "end of instance"},
  };
  for (const Requirement &Row : Rows) {
    // Subtracting 1 promotes the value to int, and a braced list in a range-for must have one
    // element type, so the cast is needed for this to compile.
    for (std::uint16_t Length : {static_cast<std::uint16_t>(Row.MinLength - 1), Row.MinLength}) {
      // This skips Length 3 for the kinds whose minimum is the bare header, Uri and end of
      // instance. Both are still tested at Length 4.
      if (Length < 4) {
        continue;  // refused, not converted
      }
      SCOPED_TRACE(std::string(Row.Kind) + ", Length " + std::to_string(Length));
      Bytes Body = HexBytes(Zeros(Length - 4));
      const Bytes Guid = HexBytes(Row.GuidHex);
      // One byte below a 20-byte minimum the body has only 15 bytes, so 15 of the GUID's 16 are
      // copied. Without the limit the copy would write past the end of Body.
      std::copy(Guid.begin(), Guid.begin() + std::min<std::size_t>(Guid.size(), Body.size()), Body.begin());
      const Bytes Node = MakeNode(Row.Type, Row.SubType, Body);
      const std::optional<std::string> Text = NodeText(Node, false, Row.Shortcuts);
      ASSERT_TRUE(Text.has_value());
      if (Length < Row.MinLength) {
        EXPECT_EQ(*Text, GenericText(Node));
      } else {
        EXPECT_EQ(Text, NodeToText(Node, false, Row.Shortcuts)) << "not the handler's text";
        // The comparison above would also hold if both sides had produced the generic form, so the
        // text is checked to differ from it.
        EXPECT_NE(*Text, GenericText(Node));
      }
    }
  }
}

// Handler says which of two reference texts the walker must match: that of NodeToText, or the one
// GenericText builds.
struct CheckCase {
  std::string NodeHex;
  bool Shortcuts;
  bool Handler;  // FALSE: the generic form
  const char *What;
};

TEST(DeviceNodeToText, StringsTheHandlerReadsMustEndWithinLength) {
  const std::string Ids = Zeros(12);  // AcpiEx Hid, Uid, Cid
  const std::string IscsiHead = Zeros(14);
  // The strings start at offset 16 in AcpiEx, 18 in iSCSI, 8 in BBS and 4 in a file path. File
  // paths are scanned in two-byte units from the start: in 41 00 00 42 the two zero bytes belong
  // to the units 0x0041 and 0x4200, so there is no terminator. Bytes after a proper terminator are
  // allowed.
  const std::vector<CheckCase> Cases = {
      {N(2, 2, Ids + "000000"), false, true, "AcpiEx: three empty strings"},
      {N(2, 2, Ids + "41004200430000"), false, true, "AcpiEx: three strings, one zero byte after"},
      {N(2, 2, Ids + "410042004300"), false, true, "AcpiEx: third string ends at the last byte"},
      {N(2, 2, Ids + "4100420043"), false, false, "AcpiEx: third string not ended"},
      {N(2, 2, Ids + "41004243"), false, false, "AcpiEx: two strings in 19 bytes"},
      {N(2, 2, Ids + "414243"), false, false, "AcpiEx: no zero byte at all"},
      {N(3, 0x13, IscsiHead + "69716E00"), false, true, "iSCSI: name ended"},
      {N(3, 0x13, IscsiHead + "69716E"), false, false, "iSCSI: name not ended"},
      {N(4, 4, "41000000"), false, true, "file path: ended"},
      {N(4, 4, "4100420043000000" "5A5A"), false, true, "file path: ended, bytes after"},
      {N(4, 4, "41004200"), false, false, "file path: not ended"},
      {N(4, 4, "410000"), false, false, "file path: half a NUL at the end"},
      {N(4, 4, "41000042"), false, false, "file path: zero bytes straddling two units"},
      {N(5, 1, "0200" "0000" "424F4F5400"), false, true, "BBS: description ended"},
      {N(5, 1, "0200" "0000" "424F4F54"), false, false, "BBS: description not ended"},
      {N(5, 1, "0200" "0000" "00"), false, true, "BBS: empty description"},
      // Terminators the handlers do not rely on are not required.
      {N(3, 0x1C, std::string(64, '4')), false, true, "Wi-Fi: 32 characters, no NUL"},
      {N(3, 0x10, "0000" "3412" "7856" "4100"), false, true, "UsbWwid: serial without NUL"},
      {N(3, 0x18, "6874"), false, true, "Uri: no NUL"},
  };
  for (const CheckCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Bytes Node = HexBytes(Case.NodeHex);
    const std::optional<std::string> Text = NodeText(Node, false, Case.Shortcuts);
    ASSERT_TRUE(Text.has_value());
    if (Case.Handler) {
      EXPECT_EQ(Text, NodeToText(Node, false, Case.Shortcuts));
    } else {
      EXPECT_EQ(*Text, GenericText(Node));
    }
  }
}

// A string node inside a path whose terminator lies only in the next node: the
// walker must not let the handler run on into that node.
TEST(DevicePathToText, AStringEndingOnlyInTheNextNodeTakesTheGenericForm) {
  // The description "AB" has no zero byte of its own. The first one after it is the high byte of
  // the Pci node's Length, three bytes into that node, so an unbounded read would take part of the
  // next header as text.
  EXPECT_EQ(PathText(N(5, 1, "0200" "0000" "4142") + Pci10 + End), "BbsPath(1,020000004142)/Pci(0x1,0x0)");
  EXPECT_EQ(PathText(N(4, 4, "4100") + EndInstance + End), "MediaPath(4,4100),");
}

// Expected is spelled out here rather than built by GenericText, so these rows fix the exact
// format independently of that helper.
struct GenericCase {
  std::string NodeHex;
  bool Shortcuts;
  std::string Expected;
  const char *What;
};

TEST(DeviceNodeToText, GenericFormsReadBackIntoTheSameBytes) {
  // 65,531 bytes is the largest body a 16-bit Length can describe, 65,535 less the 4-byte header.
  // At two digits a byte, that is 131,062 characters of hex.
  const std::string Long(2 * 65531, 'A');
  // Type and subtype are decimal while the data is hex, so subtype 0x20 appears as 32. The two
  // rows with shortcuts on are vendor nodes that match a special GUID but are too short for it:
  // Length 22 where flow control needs 24, and 43 where SAS needs 44. They take the generic form,
  // not the plain VenMsg one.
  const std::vector<GenericCase> Cases = {
      {N(1, 0x07, "AABB"), false, "HardwarePath(7,AABB)", "hardware subtype without a row"},
      {N(1, 0x00, ""), false, "HardwarePath(0)", "header only"},
      {N(2, 0x04, "01"), false, "AcpiPath(4,01)", "ACPI subtype without a row"},
      {N(3, 0x20, "0102030405"), false, "Msg(32,0102030405)", "messaging subtype without a row"},
      {N(3, 0x07, ""), false, "Msg(7)", "messaging subtype 7"},
      {N(4, 0x0A, "FF"), false, "MediaPath(10,FF)", "media subtype without a row"},
      {N(5, 0x02, "00"), false, "BbsPath(2,00)", "BBS subtype without a row"},
      {N(0x00, 0x00, ""), false, "Path(0,0)", "type 0"},
      {N(0x06, 0x01, "1234"), false, "Path(6,1,1234)", "type without a family keyword"},
      {N(0xFF, 0xFF, "00"), false, "Path(255,255,00)", "type 255"},
      {N(0x7F, 0x02, ""), false, "Path(127,2)", "end type, unknown subtype"},
      {N(1, 0x01, "02"), false, "HardwarePath(1,02)", "Pci one byte short"},
      {N(3, 0x0C, Zeros(14)), false, "Msg(12," + Zeros(14) + ")", "IPv4 of Length 18"},
      {N(3, 0x0D, Zeros(38)), false, "Msg(13," + Zeros(38) + ")", "IPv6 of Length 42"},
      {N(2, 0x03, "010203"), false, "AcpiPath(3,010203)", "AcpiAdr of Length 7"},
      {N(3, 0x0A, UartFlow + "0000"), true, "Msg(10," + UartFlow + "0000)", "flow control node short of its word"},
      {N(3, 0x0A, SasGuid + Zeros(23)), true, "Msg(10," + SasGuid + Zeros(23) + ")", "SAS node one byte short"},
      {N(4, 4, "41004200"), false, "MediaPath(4,41004200)", "file path without NUL"},
      {N(0x10, 0x01, Long), false, "Path(16,1," + Long + ")", "longest node"},
  };
  for (const GenericCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Bytes Node = HexBytes(Case.NodeHex);
    const std::optional<std::string> Text = NodeText(Node, false, Case.Shortcuts);
    ASSERT_TRUE(Text.has_value());
    EXPECT_EQ(*Text, Case.Expected);
    // The text goes through the host's from-text tables, so each family keyword and Path itself
    // must be accepted there and rebuild the header as well as the data.
    const std::optional<Bytes> Back = ReadBack(*Text);
    ASSERT_TRUE(Back.has_value()) << "the generic keyword refused the text";
    // Comparing inside EXPECT_TRUE keeps gtest from printing both vectors on a mismatch. With the
    // longest node that would be 65,535 bytes, so only the first 200 hex digits are shown.
    EXPECT_TRUE(*Back == Node) << HexString(*Back).substr(0, 200);
  }
}

// The text block is reserved up front; a path whose text needs more than the
// reserve (many nodes with long texts) grows it, and a path long enough that
// the reserve would pass the text buffer's printing limit still converts.
TEST(DevicePathToText, LongPathsConvertWholeWhetherTheBlockGrowsOrNot) {
  // Each of these nodes takes 11 bytes and prints as 36 characters. Two hundred of them are 2,200
  // bytes of input but 200 * 36 + 199 = 7,399 characters of text.
  std::string UsbClass = N(3, 0x0F, "3412" "7856" "FE" "04" "02");
  std::string Hex;
  std::string Expected;
  for (int I = 0; I < 200; I++) {
    Hex += UsbClass;
    Expected += std::string(I ? "/" : "") + "UsbClass(0x1234,0x5678,0xFE,0x4,0x2)";
  }
  EXPECT_EQ(PathText(Hex + End), Expected);

  // Eight vendor nodes of 65,535 bytes: half a megabyte of input, about a
  // million characters of text.
  const std::string Data(2 * (65535 - 20), 'C');
  // The header is written by hand with Length FFFF, which fits because 4 header bytes, 16 GUID
  // bytes and 65,515 data bytes add up to 65,535.
  const std::string Vendor = "0104FFFF" + Vt100 + Data;
  std::string Big;
  for (int I = 0; I < 8; I++) {
    Big += Vendor;
  }
  const std::optional<std::string> Text = PathText(Big + End);
  ASSERT_TRUE(Text.has_value());
  const std::string One = "VenHw(DFA66065-B419-11D3-9A2D-0090273FC14D," + Data + ")";
  // Eight node texts are joined by seven slashes. One text is 131,074 characters, so the whole is
  // 1,048,599.
  EXPECT_EQ(Text->size(), 8 * One.size() + 7);
  EXPECT_EQ(Text->substr(0, One.size() + 1), One + "/");
}

struct MemoryCase {
  std::string Hex;
  Mode Which;
  const char *What;
};

// Failing the k-th allocation for every k: each failure is a clean refusal
// (out of memory, nothing left allocated), and once k passes the allocations
// the conversion needs the text is the normal one.
TEST(DevicePathToText, OutOfMemoryAtEachAllocationIsACleanRefusal) {
  // Forty nodes are 440 bytes of input and 40 * 36 + 39 = 1,479 characters of text, enough to
  // outgrow the first block.
  std::string ManyUsbClass;
  for (int I = 0; I < 40; I++) {
    ManyUsbClass += N(3, 0x0F, "3412" "7856" "FE" "04" "02");
  }
  const std::vector<MemoryCase> Cases = {
      {PciRoot0 + Pci1F2 + End, Mode::Path, "a short path: the reserve only"},
      {ManyUsbClass + End, Mode::Path, "a path whose text grows the block"},
      {PciRoot0 + N(3, 0x10, "0000" "3412" "7856" "41004200") + End, Mode::Path,
       "UsbWwid makes a temporary copy"},
      {N(3, 0x10, "0000" "3412" "7856" "4100420043"), Mode::Node, "one UsbWwid node"},
      {End, Mode::Path, "the empty path"},
      {N(1, 0x55, Zeros(300)), Mode::Node, "a generic node"},
  };
  for (const MemoryCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Bytes Input = HexBytes(Case.Hex);
    // The reference text comes from a run in which no allocation fails. Walk's pool is gone again
    // before the loop below creates its own.
    const std::optional<std::string> Normal = Walk(Input, Case.Which).Text;
    ASSERT_TRUE(Normal.has_value());
    bool Succeeded = false;
    // The upper limit only keeps the loop finite. Reaching it without success is reported by the
    // check after the loop.
    for (std::size_t K = 1; K < 200 && !Succeeded; K++) {
      SCOPED_TRACE("allocation " + std::to_string(K) + " fails");
      HostPool Pool;
      Pool.FailAllocationsFrom(K);
      DevicePathErrorInfo Info = {};
      UINTN Length = 0;
      CHAR16 *Text = Case.Which == Mode::Path
                         ? DevicePathToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE,
                                            &Length, &Info)
                         : DeviceNodeToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE,
                                            &Length, &Info);
      if (Text == nullptr) {
        EXPECT_EQ(Info.Error, DevicePathOutOfMemory);
        // The offset must name a node inside the input, unlike DevicePathNoEnd, where it equals
        // the input size.
        EXPECT_LT(Info.ByteOffset, Input.size());
      } else {
        // A temporary copy may fail without losing text (the handler falls
        // back); the text must still be whole.
        EXPECT_EQ(Narrow(std::u16string(Text, Length)), *Normal);
        PoolFree(Text);
        // A text alone does not end the loop, because it may have been produced in spite of a
        // failed temporary copy. The loop stops once the run used fewer than K allocations, so
        // none was made to fail: a conversion that needs two stops at K = 3.
        Succeeded = Pool.Allocations() < K;
      }
      EXPECT_EQ(Pool.LiveBlocks(), 0u);
      EXPECT_EQ(Pool.BadFrees(), 0u);
    }
    EXPECT_TRUE(Succeeded);
  }
}

// A chain that breaks after the node whose text could not be kept is refused
// for the break, as it is with memory to spare, and nothing is left allocated.
TEST(DevicePathToText, ABrokenChainIsRefusedForTheBreakWhenMemoryRunsOut) {
  std::string ManyUsbClass;
  for (int I = 0; I < 40; I++) {
    ManyUsbClass += N(3, 0x0F, "3412" "7856" "FE" "04" "02");
  }
  // RefusalCase is reused only for what it expects. Its own Hex is left empty, and the input is
  // the Hex of this struct.
  struct Case {
    std::string Hex;
    std::size_t FailFrom;
    RefusalCase Expected;
  };
  // FailFrom 1 makes the reserve fail and 2 the first growth. The walker has to go on checking the
  // chain after losing a text, because the break comes later: forty nodes of 11 bytes put it at
  // index 40, offset 440. In the third row Length 10 swallows the end node, which leads to index
  // 41, offset 450.
  const std::vector<Case> Cases = {
      {PciRoot0 + "01010200" + End, 1, {"", DevicePathLengthTooShort, 1, 12, "the reserve fails"}},
      {ManyUsbClass + "01010200" + End, 2, {"", DevicePathLengthTooShort, 40, 440, "a growth fails"}},
      {ManyUsbClass + "01010A00021F" + End, 2, {"", DevicePathNoEnd, 41, 450, "a growth fails, no end"}},
      {ManyUsbClass + End, 2, {"", DevicePathOutOfMemory, 0, 0, "a growth fails, the chain is sound"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Expected.What);
    const Bytes Input = HexBytes(C.Hex);
    HostPool Pool;
    Pool.FailAllocationsFrom(C.FailFrom);
    DevicePathErrorInfo Info = {};
    EXPECT_EQ(DevicePathToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE, nullptr, &Info),
              nullptr);
    EXPECT_EQ(Info.Error, C.Expected.Error);
    // The zeros in the out-of-memory row are not expectations. Which node loses its text depends
    // on how much the reserve holds, and the next test checks how index and offset fit together.
    if (C.Expected.Error != DevicePathOutOfMemory) {
      EXPECT_EQ(Info.NodeIndex, C.Expected.Index);
      EXPECT_EQ(Info.ByteOffset, C.Expected.Offset);
    }
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

TEST(DevicePathToText, OutOfMemoryNamesTheNodeWhoseTextWasLost) {
  std::string Hex = PciRoot0 + Pci1F2;  // offsets 0 and 12
  for (int I = 0; I < 40; I++) {
    Hex += N(3, 0x0F, "3412" "7856" "FE" "04" "02");  // 11 bytes each, from offset 18
  }
  const Bytes Input = HexBytes(Hex + End);
  HostPool Pool;
  Pool.FailAllocationsFrom(2);  // the reserve succeeds, the first growth fails
  DevicePathErrorInfo Info = {};
  EXPECT_EQ(DevicePathToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE, nullptr, &Info),
            nullptr);
  EXPECT_EQ(Info.Error, DevicePathOutOfMemory);
  // The index is not fixed, only required to lie among the repeated nodes. Stopping here also
  // protects the next line, where an index below 2 would wrap the unsigned subtraction.
  ASSERT_GE(Info.NodeIndex, 2u);
  // The offset must agree with whatever index was reported: node 2 starts at 18, node 5 at 18 + 11
  // * 3 = 51.
  EXPECT_EQ(Info.ByteOffset, 18 + 11 * (Info.NodeIndex - 2));
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

// An IPv6 node whose text (159 characters) outruns the characters the walker
// keeps in reserve for its 60 bytes, behind prefixes of every length, so that
// the handler itself must grow the block somewhere: failing each allocation in
// turn is a clean refusal naming a node at or before the one being written,
// never a cut text.
TEST(DevicePathToText, OutOfMemoryInsideAHandlerIsACleanRefusal) {
  // The body is two 16-byte addresses, two ports, the protocol, the origin byte 02, the prefix
  // length and a 16-byte gateway: 32 + 4 + 2 + 1 + 1 + 16 = 56, so Length is 60. The F digits make
  // each number print at full width.
  const std::string WideIpv6 =
      N(3, 0x0D, std::string(64, 'F') + "FFFF" "FFFF" "FFFF" "02" "FF" + std::string(32, 'F'));
  const std::string WideText =
      "IPv6(FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF,0xFFFF,StatefulAutoConfigure,"
      "FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF,0xFF,FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF)";
  // If the full text were already wrong, every comparison in the sweep would fail, so the test
  // stops here first.
  ASSERT_EQ(NodeText(HexBytes(WideIpv6)), WideText);
  // A Sata node takes 10 bytes and prints as 17 characters plus a slash. Each further prefix node
  // thus moves the point where the IPv6 text begins and also changes the input size.
  const std::string Sata = N(3, 0x12, "0000" "0000" "0000");
  // Counts the refusals that name one of the two wide nodes, at index Prefix or Prefix + 1.
  std::size_t HandlerFailures = 0;
  for (int Prefix = 0; Prefix <= 24; Prefix++) {
    std::string Hex;
    for (int I = 0; I < Prefix; I++) Hex += Sata;
    const Bytes Input = HexBytes(Hex + WideIpv6 + WideIpv6 + End);
    for (Mode Which : {Mode::Path, Mode::Node}) {
      // The single node does not depend on the prefix, so it is run only in the first round.
      if (Which == Mode::Node && Prefix > 0) continue;
      SCOPED_TRACE(std::to_string(Prefix) + " prefix nodes" + (Which == Mode::Node ? ", one node" : ""));
      const Bytes Subject = Which == Mode::Node ? HexBytes(WideIpv6) : Input;
      for (std::size_t K = 1; K < 8; K++) {
        HostPool Pool;
        Pool.FailAllocationsFrom(K);
        DevicePathErrorInfo Info = {};
        UINTN Length = 0;
        CHAR16 *Text = Which == Mode::Path
                           ? DevicePathToText(&HostToTextTables, Subject.data(), Subject.size(), FALSE,
                                              FALSE, &Length, &Info)
                           : DeviceNodeToText(&HostToTextTables, Subject.data(), Subject.size(), FALSE,
                                              FALSE, &Length, &Info);
        if (Text == nullptr) {
          EXPECT_EQ(Info.Error, DevicePathOutOfMemory);
          // The second wide node, at Prefix + 1, is the last one with a text to lose. A higher
          // index would name the end node or nothing at all.
          EXPECT_LE(Info.NodeIndex, static_cast<UINTN>(Prefix + 1));
          HandlerFailures += Info.NodeIndex >= static_cast<UINTN>(Prefix) ? 1 : 0;
        } else {
          // When a text does come back it must be complete, including both wide nodes in path
          // mode, so a cut text cannot pass for a success.
          std::string Expected;
          for (int I = 0; I < Prefix; I++) Expected += "Sata(0x0,0x0,0x0)/";
          Expected += Which == Mode::Node ? WideText : WideText + "/" + WideText;
          EXPECT_EQ(Narrow(std::u16string(Text, Length)), Expected);
          PoolFree(Text);
        }
        EXPECT_EQ(Pool.LiveBlocks(), 0u);
        EXPECT_EQ(Pool.BadFrees(), 0u);
      }
    }
  }
  // Without this the sweep would pass even if no refusal had ever named a wide node.
  EXPECT_GT(HandlerFailures, 0u);
}

// An End-type node is an instance break only with sub-type 0x01 and the end of
// the path only with 0xFF; any other sub-type is an ordinary node in mid-path,
// joined with '/' and written in the generic form, which reads back.
TEST(DevicePathToText, EndTypeNodesOfOtherSubTypesAreOrdinaryNodes) {
  // The subtype is printed in decimal, so FE becomes 254. The neighbours show the difference: 7F
  // FE is joined by a slash, while the 7F 01 after it gives a comma. In the last row Length 5
  // leaves one data byte, 0A.
  const std::vector<PathCase> Cases = {
      {Pci1F2 + "7F020400" + Pci10 + End, false, false, "Pci(0x1F,0x2)/Path(127,2)/Pci(0x1,0x0)"},
      {"7F000400" + End, false, false, "Path(127,0)"},
      {Pci1F2 + "7FFE0400" + EndInstance + Pci10 + End, false, false,
       "Pci(0x1F,0x2)/Path(127,254),Pci(0x1,0x0)"},
      {Pci1F2 + "7F0205000A" + End, false, false, "Pci(0x1F,0x2)/Path(127,2,0A)"},
  };
  for (const PathCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected);
    EXPECT_EQ(PathText(Case.Hex), Case.Expected);
  }
  const std::optional<Bytes> Back = ReadBack("Path(127,2,0A)");
  ASSERT_TRUE(Back.has_value());
  EXPECT_EQ(HexString(*Back), "7F0205000A");
}

// A table that lacks a kind writes that kind's nodes in the generic form, with
// the family keyword when the family table names it and Path(...) otherwise;
// a copy of the host table (another address) gives the host's texts.
TEST(DevicePathToText, TablesLackingAKindFallBackToTheGenericForm) {
  // The handler table ends at the row whose Handler is null, which is how the copying loop below
  // finds its end. The family table here is just its closing row, so it names no family.
  const NodeToTextEntry PciOnly[] = {{1, 1, HandlerFor(1, 1)}, {0, 0, nullptr}};
  const NodeTypeNameEntry NoFamilies[] = {{0, nullptr}};
  std::vector<NodeToTextEntry> HostCopy;
  for (const NodeToTextEntry *Row = NodeToTextTable; Row->Handler != nullptr; Row++) HostCopy.push_back(*Row);
  // The loop stops before the closing row, so it has to be added again. This is also the last
  // push_back before data() is taken for the cases, which matters because growth could move the
  // rows and leave that pointer dangling.
  HostCopy.push_back({0, 0, nullptr});
  const NodeToTextEntry Empty[] = {{0, 0, nullptr}};
  struct Case {
    const char *What;
    // Holds pointers to the arrays above, so they must outlive the cases.
    ToTextTables Tables;
    std::string Expected;
  };
  const Case Cases[] = {
      {"handler only for Pci", {PciOnly, NodeTypeNameTable}, "AcpiPath(1,D041030A00000000)/Pci(0x1F,0x2)/Msg(5,0300)"},
      {"no families either", {PciOnly, NoFamilies}, "Path(2,1,D041030A00000000)/Pci(0x1F,0x2)/Path(3,5,0300)"},
      {"no handlers", {Empty, NodeTypeNameTable}, "AcpiPath(1,D041030A00000000)/HardwarePath(1,021F)/Msg(5,0300)"},
      {"a copy of the host table", {HostCopy.data(), NodeTypeNameTable}, "PciRoot(0x0)/Pci(0x1F,0x2)/USB(0x3,0x0)"},
  };
  const Bytes Input = HexBytes(PciRoot0 + Pci1F2 + Usb30 + End);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    HostPool Pool;
    UINTN Length = 0;
    CHAR16 *Text = DevicePathToText(&C.Tables, Input.data(), Input.size(), FALSE, FALSE, &Length, nullptr);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Narrow(std::u16string(Text, Length)), C.Expected);
    PoolFree(Text);
    // The same tables are then tried on a single node. PciRoot0 is the first node of the path, so
    // its text must equal the expected path text up to the first slash.
    const Bytes Node = HexBytes(PciRoot0);
    Text = DeviceNodeToText(&C.Tables, Node.data(), Node.size(), FALSE, FALSE, &Length, nullptr);
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Narrow(std::u16string(Text, Length)), C.Expected.substr(0, C.Expected.find('/')));
    PoolFree(Text);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

// Info and TextLength are optional on success and on every kind of failure.
TEST(DevicePathToText, OptionalOutputsMayBeNull) {
  struct Case {
    std::string Hex;
    Mode Which;
    // 0 leaves every allocation working, as the rows that convert need. 1 makes the very first one
    // fail.
    std::size_t FailFrom;
    bool Converts;
    const char *What;
  };
  // The rows cover both entry points in three situations: success, a broken input, and no memory.
  // In each the walker has to skip writing the outputs, because both pointers are null.
  const Case Cases[] = {
      {PciRoot0 + Pci1F2 + End, Mode::Path, 0, true, "a path"},
      {Pci1F2, Mode::Node, 0, true, "a node"},
      {Pci1F2, Mode::Path, 0, false, "no end node"},
      {"0101", Mode::Node, 0, false, "a short header"},
      {PciRoot0 + End, Mode::Path, 1, false, "no memory for the text"},
      {Pci1F2, Mode::Node, 1, false, "no memory for a node's text"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    const Bytes Input = HexBytes(C.Hex);
    HostPool Pool;
    Pool.FailAllocationsFrom(C.FailFrom);
    CHAR16 *Text = C.Which == Mode::Path
                       ? DevicePathToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE, nullptr, nullptr)
                       : DeviceNodeToText(&HostToTextTables, Input.data(), Input.size(), FALSE, FALSE, nullptr, nullptr);
    EXPECT_EQ(Text != nullptr, C.Converts);
    // Text is null in the four rows that refuse, so PoolFree is called with null there as well.
    PoolFree(Text);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

TEST(DevicePathErrorText, NamesEveryError) {
  struct Case {
    DevicePathError Error;
    const char *Text;
  };
  const Case Cases[] = {
      {DevicePathOk, "no error"},
      {DevicePathHeaderPastEnd, "node header runs past the end of the input"},
      {DevicePathLengthTooShort, "node length is below 4"},
      {DevicePathLengthPastEnd, "node length runs past the end of the input"},
      {DevicePathNoEnd, "path has no end-of-path node"},
      {DevicePathOutOfMemory, "out of memory"},
      {static_cast<DevicePathError>(99), "unknown error"},
  };
  for (const Case &C : Cases) {
    // EXPECT_STREQ compares the characters. EXPECT_EQ on two char pointers would compare
    // addresses.
    EXPECT_STREQ(DevicePathErrorText(C.Error), C.Text);
  }
}

}  // namespace
