// String fields whose characters the from-text side reads as structure: the
// to-text walker writes such a node in the generic form, which reads back into
// the same bytes, and every other node as its handler writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

std::string Le16(unsigned V) {
  return HexString({static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8)});
}

// A node's hex: header with Length = 4 + body, then the body.
std::string N(unsigned Type, unsigned SubType, const std::string &Body) {
  return HexString({static_cast<std::uint8_t>(Type), static_cast<std::uint8_t>(SubType)}) +
         Le16(static_cast<unsigned>(4 + HexBytes(Body).size())) + Body;
}

// Text as stored: ASCII bytes, or CHAR16 units little-endian.
std::string Ascii(const std::string &Text) { return HexString(Bytes(Text.begin(), Text.end())); }
std::string AsciiZ(const std::string &Text) { return Ascii(Text) + "00"; }
std::string Wide(const std::string &Text) {
  std::string Hex;
  for (unsigned char C : Text) Hex += Le16(C);
  return Hex;
}
std::string WideZ(const std::string &Text) { return Wide(Text) + "0000"; }

std::string Bbs(const std::string &Description) { return N(5, 1, "0200" "0000" + AsciiZ(Description)); }
std::string Iscsi(const std::string &Name) {
  return N(3, 0x13, "0000" "0000" "0000000000000000" "0100" + AsciiZ(Name));
}
std::string Uri(const std::string &Hex) { return N(3, 0x18, Hex); }
std::string Wifi(const std::string &Hex) { return N(3, 0x1C, Hex + std::string(64 - Hex.size(), '0')); }
std::string UsbWwid(const std::string &SerialHex) { return N(3, 0x10, "0000" "3412" "7856" + SerialHex); }
// Hid 0, Uid 0, Cid 0 and the three strings in stored order.
std::string AcpiEx(const std::string &Hid, const std::string &Uid, const std::string &Cid) {
  return N(2, 2, std::string(24, '0') + AsciiZ(Hid) + AsciiZ(Uid) + AsciiZ(Cid));
}
std::string FilePath(const std::string &Name) { return N(4, 4, WideZ(Name)); }

const std::string End = "7FFF0400";
const std::string EndInstance = "7F010400";
const std::string PciRoot0 = N(2, 1, "D041030A00000000");
const std::string Pci10 = N(1, 1, "0001");

struct Walked {
  std::optional<std::string> Text;
  std::optional<Bytes> Back;  // what the from-text walker makes of Text
};

// Converts Hex to text and the text back, both as a whole path or both as one
// node, leaving nothing allocated.
Walked WalkBothWays(const std::string &Hex, bool WholePath, bool DisplayOnly = false) {
  HostPool Pool;
  const Bytes Input = HexBytes(Hex);
  UINTN Length = 0;
  CHAR16 *Text = WholePath ? DevicePathToText(&HostToTextTables, Input.data(), Input.size(),
                                              DisplayOnly ? TRUE : FALSE, FALSE, &Length, nullptr)
                           : DeviceNodeToText(&HostToTextTables, Input.data(), Input.size(),
                                              DisplayOnly ? TRUE : FALSE, FALSE, &Length, nullptr);
  Walked Out;
  if (Text != nullptr) {
    Out.Text = Narrow(std::u16string(Text, Length));
    UINTN Size = 0;
    UINT8 *Back = WholePath ? DevicePathFromText(&HostFromTextTables, Text, &Size, nullptr)
                            : DeviceNodeFromText(&HostFromTextTables, Text, &Size, nullptr);
    if (Back != nullptr) {
      Out.Back = Bytes(Back, Back + Size);
      PoolFree(Back);
    }
    PoolFree(Text);
  }
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  EXPECT_EQ(Pool.BadFrees(), 0u);
  return Out;
}

struct StringTextCase {
  const char *What;
  std::string Path;  // hex of the whole path, end-of-path node included
  std::string Text;
};

// Every row reads back into its own bytes; a row whose text is not the
// generic form is one that already read back as its handler writes it.
void ExpectPathTexts(const std::vector<StringTextCase> &Cases) {
  for (const StringTextCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Walked First = WalkBothWays(Case.Path, true);
    ASSERT_TRUE(First.Text.has_value());
    EXPECT_EQ(*First.Text, Case.Text);
    ASSERT_TRUE(First.Back.has_value()) << "text not read back";
    EXPECT_EQ(HexString(*First.Back), HexString(HexBytes(Case.Path)));
    EXPECT_EQ(WalkBothWays(HexString(*First.Back), true).Text, Case.Text);
  }
}

TEST(StringFieldText, BbsDescription) {
  ExpectPathTexts({
      {"a virtual machine's Boot0002: commas in the description",
       "05011D0002000000566972745363736928302C332C3029204469736B00" + End,
       "BbsPath(1,02000000566972745363736928302C332C3029204469736B00)"},
      {"balanced parentheses without a comma", Bbs("Disk (SCSI 0)") + End, "BBS(HD,Disk (SCSI 0),0x0)"},
      {"a '/' inside the node's parentheses", Bbs("a/b") + End, "BBS(HD,a/b,0x0)"},
      // Narrow shows a character above 0x7F as '?'; the bytes read back show it whole.
      {"a byte above 0x7F comes back as its low byte", N(5, 1, "0200" "0000" "E900") + End, "BBS(HD,?,0x0)"},
      {"one comma", Bbs("a,b") + End, "BbsPath(1,02000000612C6200)"},
      {"an unclosed '('", Bbs("a(b") + End, "BbsPath(1,0200000061286200)"},
      {"a ')' that would close the node", Bbs("a)b") + End, "BbsPath(1,0200000061296200)"},
      {"')' before '(': balanced in count only", Bbs(")(") + End, "BbsPath(1,02000000292800)"},
      {"only the node with the comma changes",
       PciRoot0 + Pci10 + Bbs("a,b") + Pci10 + End,
       "PciRoot(0x0)/Pci(0x1,0x0)/BbsPath(1,02000000612C6200)/Pci(0x1,0x0)"},
  });
}

TEST(StringFieldText, DisplayFormsOfStringsThatWouldCutTheText) {
  // A display form drops fields anyway, but a comma or parenthesis in it would
  // still change how the rest of the text is read.
  const Walked Display = WalkBothWays(Bbs("a,b") + Pci10 + End, true, true);
  EXPECT_EQ(Display.Text, "BbsPath(1,02000000612C6200)/Pci(0x1,0x0)");
  EXPECT_EQ(WalkBothWays(Bbs("ab") + End, true, true).Text, "BBS(HD,ab)");

  // The full AcpiEx form writes all three strings, whose parentheses balance
  // across them; the display form leaves out HidStr (Hid is not 0), so its
  // ')' would close the node early.
  const std::string CrossBalanced = N(2, 2, "D0410105" "00000000" "00000000" + AsciiZ("(") + AsciiZ(")") + AsciiZ(""));
  EXPECT_EQ(WalkBothWays(CrossBalanced + End, true).Text, "AcpiEx(PNP0501,@@@0000,0x0,(,,))");
  EXPECT_EQ(WalkBothWays(CrossBalanced + Pci10 + End, true, true).Text,
            "AcpiPath(2,D041010500000000000000002800290000)/Pci(0x1,0x0)");
  // Strings that each balance keep the display form.
  const std::string EachBalanced = N(2, 2, "D0410105" "00000000" "00000000" + AsciiZ("(a)") + AsciiZ("b()") + AsciiZ(""));
  EXPECT_EQ(WalkBothWays(EachBalanced + End, true, true).Text, "AcpiEx(PNP0501,,b())");
}

TEST(StringFieldText, IscsiTargetName) {
  ExpectPathTexts({
      {"a name with a comma", Iscsi("iqn.2001-04.org.example:a,b") + End,
       "Msg(19,000000000000000000000000010069716E2E323030312D30342E6F72672E6578616D706C653A612C6200)"},
      {"a name with balanced parentheses", Iscsi("iqn:disk(1)") + End,
       "iSCSI(iqn:disk(1),0x1,0x0000000000000000,None,None,CHAP_BI,TCP)"},
      {"a name with an unclosed '('", Iscsi("a(") + End, "Msg(19,00000000000000000000000001006128" "00)"},
  });
}

TEST(StringFieldText, Uri) {
  ExpectPathTexts({
      {"a comma ends the URI when read", Uri("612C62") + End, "Msg(24,612C62)"},
      {"a comma in a real URI", Uri(Ascii("http://192.0.2.1/boot,x.efi")) + End,
       "Msg(24,687474703A2F2F3139322E302E322E312F626F6F742C782E656669)"},
      {"a zero byte inside ends the text shown", Uri("610062") + End, "Msg(24,610062)"},
      {"a zero byte last", Uri("6100") + End, "Msg(24,6100)"},
      {"a ')' first", Uri("2961") + End, "Msg(24,2961)"},
      {"slashes and balanced parentheses", Uri(Ascii("http://h/a(b)/c")) + End, "Uri(http://h/a(b)/c)"},
      {"an empty URI", Uri("") + End, "Uri()"},
  });
}

TEST(StringFieldText, WifiSsid) {
  ExpectPathTexts({
      {"a comma", Wifi(Ascii("Cafe, Guest")) + End, "Msg(28,436166652C204775657374" + std::string(42, '0') + ")"},
      {"bytes after the first zero", Wifi("6100" "62") + End, "Msg(28,610062" + std::string(58, '0') + ")"},
      {"balanced parentheses", Wifi(Ascii("Net (5G)")) + End, "Wi-Fi(Net (5G))"},
      {"32 characters, no terminator", Wifi(Ascii(std::string(32, 'x'))) + End,
       "Wi-Fi(" + std::string(32, 'x') + ")"},
      {"an unclosed '(' as the 32nd character", Wifi(Ascii(std::string(31, 'x') + "(")) + End,
       "Msg(28," + Ascii(std::string(31, 'x') + "(") + ")"},
  });
}

TEST(StringFieldText, UsbWwidSerial) {
  ExpectPathTexts({
      {"a comma", UsbWwid(Wide("A,B")) + End, "Msg(16,00003412785641002C004200)"},
      {"an unclosed '('", UsbWwid(Wide("A(")) + End, "Msg(16,000034127856410028" "00)"},
      {"a zero unit inside ends the text shown", UsbWwid(Wide("AB") + "0000") + End,
       "Msg(16,000034127856410042000000)"},
      {"quotes inside: only the outer pair comes off", UsbWwid(Wide("\"x\"")) + End,
       "UsbWwid(0x1234,0x5678,0x0,\"\"x\"\")"},
      {"balanced parentheses and a slash", UsbWwid(Wide("(1/2)")) + End, "UsbWwid(0x1234,0x5678,0x0,\"(1/2)\")"},
      {"a unit above 0xFF", UsbWwid("2C01") + End, "UsbWwid(0x1234,0x5678,0x0,\"?\")"},
  });
}

TEST(StringFieldText, AcpiExStrings) {
  ExpectPathTexts({
      {"a comma in HidStr", AcpiEx("A,B", "", "") + End,
       "AcpiPath(2," + std::string(24, '0') + "412C42000000)"},
      {"a comma in CidStr", AcpiEx("", "U", ",") + End, "AcpiPath(2," + std::string(24, '0') + "0055002C00)"},
      {"'(' in HidStr closed by UidStr, written between them", AcpiEx("(", ")", "") + End,
       "AcpiEx(@@@0000,@@@0000,0x0,(,,))"},
      {"')' in CidStr, written before the '(' of UidStr", AcpiEx("", "(", ")") + End,
       "AcpiPath(2," + std::string(24, '0') + "0028002900)"},
      {"AcpiExp form: a comma in UidStr", AcpiEx("", "a,b", "") + End,
       "AcpiPath(2," + std::string(24, '0') + "00612C620000)"},
      {"AcpiExp form: balanced parentheses", AcpiEx("", "a(b)", "") + End,
       "AcpiExp(@@@0000,0,a(b))"},
  });
}

TEST(StringFieldText, FilePathInAPath) {
  ExpectPathTexts({
      {"a comma: legal on FAT, read as two instances", FilePath("\\EFI\\a,b.efi") + End,
       "MediaPath(4," + WideZ("\\EFI\\a,b.efi") + ")"},
      {"a slash: read as two file path nodes", FilePath("a/b") + End, "MediaPath(4," + WideZ("a/b") + ")"},
      {"the empty path: an empty segment, skipped", FilePath("") + End, "MediaPath(4,0000)"},
      {"a comma alone", FilePath(",") + End, "MediaPath(4," + WideZ(",") + ")"},
      {"a keyword and its parameters", FilePath("Pci(1,2)") + End, "MediaPath(4," + WideZ("Pci(1,2)") + ")"},
      {"keyword characters and '(' at the start", FilePath("foo(1).txt") + End,
       "MediaPath(4," + WideZ("foo(1).txt") + ")"},
      {"an unclosed '('", FilePath("\\a(b") + End, "MediaPath(4," + WideZ("\\a(b") + ")"},
      {"a ')' first", FilePath(")a") + End, "MediaPath(4," + WideZ(")a") + ")"},
      {"a blank before '(': not a keyword", FilePath("foo (1).txt") + End, "foo (1).txt"},
      {"a comma and a slash inside parentheses", FilePath("\\a(b,c/d)") + End, "\\a(b,c/d)"},
      {"a leading '('", FilePath("(x)") + End, "(x)"},
      {"keyword characters only", FilePath("x-y_z0") + End, "x-y_z0"},
      // Long names are read eight characters at a time; a character that
      // matters is found in such a run and in the last, shorter one.
      {"a comma deep in a long name", FilePath("\\EFI\\BOOT\\BOOTX6,.EFI") + End,
       "MediaPath(4," + WideZ("\\EFI\\BOOT\\BOOTX6,.EFI") + ")"},
      {"a slash deep in a long name", FilePath("\\EFI\\BOOT\\BOOTX64/EFI") + End,
       "MediaPath(4," + WideZ("\\EFI\\BOOT\\BOOTX64/EFI") + ")"},
      {"a ')' deep in a long name", FilePath("\\EFI\\BOOT\\BOOTX64.E)I") + End,
       "MediaPath(4," + WideZ("\\EFI\\BOOT\\BOOTX64.E)I") + ")"},
      {"a '(' left open in a long name", FilePath("\\EFI\\BOOT\\BOOTX64.EF(") + End,
       "MediaPath(4," + WideZ("\\EFI\\BOOT\\BOOTX64.EF(") + ")"},
      {"parentheses closed in the next run", FilePath("\\EFI\\BOOT(\\BOOTX64).EFI") + End,
       "\\EFI\\BOOT(\\BOOTX64).EFI"},
      {"an ordinary boot path", PciRoot0 + FilePath("\\EFI\\BOOT\\BOOTX64.EFI") + End,
       "PciRoot(0x0)/\\EFI\\BOOT\\BOOTX64.EFI"},
      {"only the file path node with the comma changes",
       PciRoot0 + FilePath("\\EFI") + FilePath("a,b") + EndInstance + FilePath("\\c") + End,
       "PciRoot(0x0)/\\EFI/MediaPath(4," + WideZ("a,b") + "),\\c"},
  });
}

// The characters that cut or unbalance a path, at every place of names of
// every length up to five runs of eight: the node takes the generic form. '.'
// around them is an ordinary character (it lies among the syntax characters).
// A name whose NUL is missing, or is half a unit at the node's end, takes the
// generic form at every length too.
TEST(StringFieldText, FilePathStopsAtEveryPlace) {
  std::vector<StringTextCase> Cases;
  for (std::size_t Size = 1; Size <= 40; Size++) {
    const std::string Plain(Size, '.');
    Cases.push_back({"no stop", FilePath(Plain) + End, Plain});
    Cases.push_back({"no NUL", N(4, 4, Wide(Plain)) + End, "MediaPath(4," + Wide(Plain) + ")"});
    Cases.push_back({"half a NUL", N(4, 4, Wide(Plain) + "00") + End, "MediaPath(4," + Wide(Plain) + "00)"});
    for (std::size_t At = 0; At < Size; At++) {
      for (char Stop : {',', '/', ')', '('}) {
        std::string Name = Plain;
        Name[At] = Stop;
        Cases.push_back({"a stop", FilePath(Name) + End, "MediaPath(4," + WideZ(Name) + ")"});
      }
      std::string Closed = Plain;
      Closed[At] = '(';
      Closed += ')';
      Cases.push_back({"a closed pair", FilePath(Closed) + End, Closed});
    }
  }
  ExpectPathTexts(Cases);
}

// A single node's text is read back on its own, where '/' and ',' do not cut
// and an empty text is the empty path: such names keep their own text there.
TEST(StringFieldText, FilePathAlone) {
  struct NodeCase {
    const char *What;
    std::string Node;
    std::string Text;
  };
  const std::vector<NodeCase> Cases = {
      {"a comma", FilePath("\\EFI\\a,b.efi"), "\\EFI\\a,b.efi"},
      {"a slash", FilePath("a/b"), "a/b"},
      {"the empty path", FilePath(""), ""},
      {"a comma alone: the end-of-instance node's text", FilePath(","), "MediaPath(4," + WideZ(",") + ")"},
      {"a keyword and its parameters", FilePath("Pci(1,2)"), "MediaPath(4," + WideZ("Pci(1,2)") + ")"},
      {"an unclosed '('", FilePath("a/(b"), "MediaPath(4," + WideZ("a/(b") + ")"},
  };
  for (const NodeCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Walked Node = WalkBothWays(Case.Node, false);
    EXPECT_EQ(Node.Text, Case.Text);
    ASSERT_TRUE(Node.Back.has_value());
    EXPECT_EQ(HexString(*Node.Back), HexString(HexBytes(Case.Node)));
  }
}

// The text of one file path node holding a comma and that of a two-instance
// path used to be the same.
TEST(StringFieldText, ACommaInANameAndTwoInstancesDiffer) {
  const Walked OneNode = WalkBothWays(FilePath("\\EFI\\a,b.efi") + End, true);
  const Walked TwoInstances = WalkBothWays(FilePath("\\EFI\\a") + EndInstance + FilePath("b.efi") + End, true);
  ASSERT_TRUE(OneNode.Text.has_value());
  ASSERT_TRUE(TwoInstances.Text.has_value());
  EXPECT_EQ(*TwoInstances.Text, "\\EFI\\a,b.efi");
  EXPECT_NE(*OneNode.Text, *TwoInstances.Text);
  ASSERT_TRUE(TwoInstances.Back.has_value());
  EXPECT_EQ(HexString(*TwoInstances.Back),
            HexString(HexBytes(FilePath("\\EFI\\a") + EndInstance + FilePath("b.efi") + End)));
}

}  // namespace
