// The strict reading beside the lenient one: for each text, the binary the
// lenient walker makes of it today (where the zeros, truncations and drops
// show), and whether the strict reading refuses it, at which node and
// character, and why.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/strict/readings.h"

namespace {

// One row of the tables below. Rows are plain brace lists without field names, so the order of
// these fields is the order of the columns. NodeIndex and Offset share a type: swapping them here,
// or in a row, still compiles and then compares the wrong numbers.
struct StrictCase {
  // Used only in the trace of a failing row, so rewording it changes no result. It must not be
  // null, because a std::string is built from it.
  const char *What;
  // Read as a C string, so a row cannot carry a NUL inside its text. Backslashes are doubled only
  // for the literal: "\\EFI" is four characters, and Offset counts them that way. Letters outside
  // ASCII are written directly, as in the Łódź row.
  const char *Text;  // UTF-8
  // Selects the same form for both readings, and so decides how the expected bytes end. A Path row
  // closes with the end-of-path node 7FFF0400, while a Node row stops after its one node:
  // Pci(0x1FF,0) as a node is just 0101060000FF.
  TextForm Form;
  // Upper-case hex without separators, compared as a string, so a lower-case digit fails the row.
  // Each node starts with its type, its subtype and a little-endian 16-bit length that counts
  // these four bytes too. Pci(0x1F, 0x2) gives 01 01 0600, a length of 6, then function 02 and
  // device 1F. A row whose text grows by a stored byte therefore needs a new length as well as the
  // new byte.
  std::optional<std::string> Lenient;  // nullopt: the lenient reading refuses it too
  // The strict verdict. When it is false the next three columns are not compared, and the rows
  // fill them with 0, 0 and "".
  bool Refused;
  // Counts from 0 over the whole text, and the comma between two instances counts as a node while
  // a slash does not. In PciRoot(0x0),PciRoot(0x1)/Pci(0x1FF,0) the roots are 0 and 2, the comma
  // is 1 and the refused Pci is 3.
  std::size_t NodeIndex;
  // Counted from the start of the whole text, not of the node, to the first character of what is
  // refused. For a parameter that is the place after its parenthesis or comma, 4 in
  // Pci(0x1FF,0x2). For an empty parameter it is where the next comma stands, 9 in
  // HD(1,GPT,,0x800,0x1000). For a node refused as a whole it is the start of the node, 13 in
  // PciRoot(0x0)/EFI.
  std::size_t Offset;   // UTF-16 code units
  // Looked for anywhere in the message, so the real sentence may be longer. An empty string would
  // be found in every message, which is why refused rows must spell out their text. The refused
  // piece is quoted as UTF-8, with the tab of the Pci(\t0x10,0) row shown as a question mark.
  const char *Message;  // a part of the refusal's sentence
};

// Runs both readings on every row and checks each against its own columns. The two verdicts are
// not compared with each other, so a row has to be consistent by itself: a text with nullopt for
// Lenient must also be marked as refused. The checks are EXPECT and not ASSERT, so one failing row
// hides neither its own later checks nor the rows after it.
void ExpectCases(const std::vector<StrictCase> &Cases) {
  for (const StrictCase &Case : Cases) {
    // Every failure below is reported at a line of this helper, so only the trace tells which row
    // it came from. It lasts for one pass of the loop. The first operand has to be a std::string,
    // since two char pointers cannot be joined with +.
    SCOPED_TRACE(std::string(Case.What) + ": " + Case.Text);
    // Converted once so that both readings get the same code units, which are also the units of
    // Offset. The 😀 in the last refused row takes four bytes in UTF-8 but two units here; counting
    // bytes would give 80 where the row expects 78.
    const std::u16string Text = Wide(Case.Text);
    // Compares optionals, so a refusal matches only nullopt and not an empty string of digits. It
    // runs for refused rows as well, and this is what pins the damage the strict reading warns
    // about: the 0x1FF of Pci(0x1FF,0x2) must still come out as the byte FF.
    EXPECT_EQ(LenientHex(Text, Case.Form), Case.Lenient);
    const devpath_api::StrictFinding Finding = Strict(Text, Case.Form);
    // The message is added to the failure because, when a row that should pass is refused, it
    // names the parameter and the reason.
    EXPECT_EQ(Finding.Refused, Case.Refused) << Finding.Message;
    // Both conditions are needed. Without the first, accepted rows would have their placeholder
    // columns compared. Without the second, a text that was wrongly accepted, already reported by
    // the line above, would add failures from a finding that holds no refusal.
    if (Case.Refused && Finding.Refused) {
      EXPECT_EQ(Finding.NodeIndex, Case.NodeIndex);
      // The node index alone cannot tell parameters apart. Pci(0x1FF,0x2) and Pci(0x1,0x2,0x3) are
      // both refused at node 0, but at 4 for the first parameter and at 12 for the third.
      EXPECT_EQ(Finding.TextOffset, Case.Offset);
      // find returns npos when the expected part is missing. The full message is printed then, so
      // a reworded sentence can be compared with the row.
      EXPECT_NE(Finding.Message.find(Case.Message), std::string::npos) << Finding.Message;
    }
  }
}

// Columns: what the row shows; the text; path or node text; the lenient
// binary; refused?, node index, offset, message.
// clang-format off
TEST(StrictReading, AcceptsWhatTheLenientReadingKeepsWhole) {
  // These rows mark how far the strict reading may go: a text can be short, oddly spaced or
  // unusual as long as no given value is lost. Uart(115200) leaves out three parameters, and
  // 115200, which is 0x1C200, is stored whole as 00C2010000000000. I1394(0123456789ABCDEF0) has 17
  // digits, but the first is 0, so the value still fits 64 bits. Some rows sit exactly on a limit
  // and have a partner just past it in the next table, such as Vlan(65535) with Vlan(65536), and
  // the SSID of 32 characters with the one of 33.
  ExpectCases({
      {"the README's path", "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)", TextForm::Path, "02010C00D041030A0000000001010600021F03120A000000FFFF00007FFF0400", false, 0, 0, ""},
      {"a boot entry's partition and loader", "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\debian\\shimx64.efi", TextForm::Path, "04012A00010000000008000000000000000010000000000061DFE48BCA93D211AA0D00E098032B8C0202040434005C004500460049005C00640065006200690061006E005C007300680069006D007800360034002E0065006600690000007FFF0400", false, 0, 0, ""},
      {"omitted parameters take the parser's defaults", "Uart(115200)", TextForm::Path, "030E13000000000000C20100000000000000007FFF0400", false, 0, 0, ""},
      {"blanks before a number are read past", "Pci(0x1F, 0x2)", TextForm::Path, "01010600021F7FFF0400", false, 0, 0, ""},
      {"an empty number in the middle has the parser's default (0xFFFF)", "Sata(0x0,,0x0)", TextForm::Path, "03120A000000FFFF00007FFF0400", false, 0, 0, ""},
      {"a 0 where the format word leaves the signature unread", "HD(1,0,0,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000000000000000000000000000000000000000007FFF0400", false, 0, 0, ""},
      {"zeros where no topology leaves the location unread", "SAS(0x1,0x2,0x3,NoTopology,0,0,0,0x0)", TextForm::Path, "030A2C00B4DD87D48B00D911AFDC001083FFCA4D0000000001000000000000000200000000000000000003007FFF0400", false, 0, 0, ""},
      {"the display-only form", "IPv4(192.168.0.1)", TextForm::Path, "030C1B0000000000C0A800010000000000000000000000000000007FFF0400", false, 0, 0, ""},
      {"prefix before gateway, both zero: nothing lost", "IPv6(::,TCP,Static,::,0x0,0000:0000:0000:0000:0000:0000:0000:0000)", TextForm::Path, "030D3C0000000000000000000000000000000000000000000000000000000000000000000000000006000000000000000000000000000000000000007FFF0400", false, 0, 0, ""},
      {"CID 0 means none", "AcpiExp(PNP0A03,0,abc)", TextForm::Path, "02021600D041030A00000000000000000061626300007FFF0400", false, 0, 0, ""},
      {"bare names after a media node are file paths", "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/EFI/debian/grubx64.efi", TextForm::Path, "04012A00010000000008000000000000000010000000000061DFE48BCA93D211AA0D00E098032B8C020204040C00450046004900000004041200640065006200690061006E00000004041C0067007200750062007800360034002E0065006600690000007FFF0400", false, 0, 0, ""},
      {"a trailing comma adds no parameter", "Pci(0x1F,0x2,)", TextForm::Path, "01010600021F7FFF0400", false, 0, 0, ""},
      {"two servers", "Dns(192.168.0.1,192.168.0.2)", TextForm::Path, "031F250000C0A80001000000000000000000000000C0A800020000000000000000000000007FFF0400", false, 0, 0, ""},
      {"two addresses", "AcpiAdr(0x80010100,0x80010200)", TextForm::Path, "02030C0000010180000201807FFF0400", false, 0, 0, ""},
      {"eight EUI-64 bytes", "NVMe(0x1,00-11-22-33-44-55-66-77)", TextForm::Path, "031710000100000077665544332211007FFF0400", false, 0, 0, ""},
      {"a file path alone", "\\EFI\\BOOT\\BOOTX64.EFI", TextForm::Path, "040430005C004500460049005C0042004F004F0054005C0042004F004F0054005800360034002E0045004600490000007FFF0400", false, 0, 0, ""},
      {"two instances", "PciRoot(0x0),PciRoot(0x1)", TextForm::Path, "02010C00D041030A000000007F01040002010C00D041030A010000007FFF0400", false, 0, 0, ""},
      {"one file path node", "\\EFI\\x.efi", TextForm::Node, "04041A005C004500460049005C0078002E006500660069000000", false, 0, 0, ""},
      {"the end-of-instance node alone", ",", TextForm::Node, "7F010400", false, 0, 0, ""},
      {"parity is decided by its first letter", "Uart(115200,8,Even,1)", TextForm::Path, "030E13000000000000C20100000000000802017FFF0400", false, 0, 0, ""},
      {"every parameter omitted", "UsbClass(,,,,)", TextForm::Path, "030F0B00FFFFFFFFFFFFFF7FFF0400", false, 0, 0, ""},
      {"gateway, then prefix length", "IPv6(::,TCP,Static,::,::,64)", TextForm::Path, "030D3C0000000000000000000000000000000000000000000000000000000000000000000000000006000040000000000000000000000000000000007FFF0400", false, 0, 0, ""},
      {"empty strings", "AcpiEx(PNP0A03,PNP0A08,0x0,,,)", TextForm::Path, "02021300D041030A00000000D041080A0000007FFF0400", false, 0, 0, ""},
      {"an SSID of 32 characters", "Wi-Fi(abcdefghijabcdefghijabcdefghijab)", TextForm::Path, "031C24006162636465666768696A6162636465666768696A6162636465666768696A61627FFF0400", false, 0, 0, ""},
      {"a GUID in lower case", "HD(1,GPT,8be4df61-93ca-11d2-aa0d-00e098032b8c,0x800,0x100000)", TextForm::Path, "04012A00010000000008000000000000000010000000000061DFE48BCA93D211AA0D00E098032B8C02027FFF0400", false, 0, 0, ""},
      {"a file path after a device node", "PciRoot(0x0)/\\EFI\\shell.efi", TextForm::Path, "02010C00D041030A00000000040422005C004500460049005C007300680065006C006C002E0065006600690000007FFF0400", false, 0, 0, ""},
      {"a leading zero leaves 64 bits", "I1394(0123456789ABCDEF0)", TextForm::Path, "0304100000000000F0DEBC9A785634127FFF0400", false, 0, 0, ""},
      {"the base address is hex without 0x", "BMC(0,1000)", TextForm::Path, "01060D000000100000000000007FFF0400", false, 0, 0, ""},
      {"a quoted serial number", "UsbWwid(0x1,0x2,0x3,\"serial\")", TextForm::Path, "03101600030001000200730065007200690061006C007FFF0400", false, 0, 0, ""},
      {"two IPv6 servers", "Dns(fe80::1,fe80::2)", TextForm::Path, "031F250001FE800000000000000000000000000001FE8000000000000000000000000000027FFF0400", false, 0, 0, ""},
      {"the largest VLAN id", "Vlan(65535)", TextForm::Path, "03140600FFFF7FFF0400", false, 0, 0, ""},
      {"a CID", "AcpiExp(PNP0A03,PNP0A08,x)", TextForm::Path, "02021400D041030A00000000D041080A007800007FFF0400", false, 0, 0, ""},
  });
}

// Every row here is refused by the strict reading, yet all but the misspelt keyword Pcx still have
// lenient bytes. Those bytes are expected results too, so a change that makes the lenient walker
// stricter, or makes it lose values differently, fails this test even when the strict check is
// untouched.
TEST(StrictReading, RefusesWhatTheLenientReadingZeroesTruncatesOrDrops) {
  // The loss takes several forms, so work out the bytes of a new row case by case. Pci(256,0)
  // keeps the low byte of 0x100, which is 00, and Ł, U+0141, keeps 41. A number past 64 bits
  // becomes all FF instead of wrapping, and 0x1G stops at the bad digit and gives 1. The limit for
  // DriveBay is 0x100, not 0xFF, because the byte holds the bay less one: 0x101 less one is 0x100,
  // which leaves 00.
  ExpectCases({
      {"device number too wide for its byte", "Pci(0x1FF,0x2)", TextForm::Path, "0101060002FF7FFF0400", true, 0, 4, "Pci: 0x1FF is out of range for Device (at most 0xFF)"},
      {"function number too wide, in the second node", "PciRoot(0x0)/Pci(0x1F,0x102)", TextForm::Path, "02010C00D041030A0000000001010600021F7FFF0400", true, 1, 22, "Pci: 0x102 is out of range for Function (at most 0xFF)"},
      {"the number stops at a bad digit", "Pci(0x1G,0x2)", TextForm::Path, "0101060002017FFF0400", true, 0, 4, "Pci: 0x1G is not a number for Device"},
      {"no number at all reads as 0", "Pci(abc)", TextForm::Path, "0101060000007FFF0400", true, 0, 4, "Pci: abc is not a number for Device"},
      {"a tab before 0x makes the number decimal 0", "Pci(\t0x10,0)", TextForm::Path, "0101060000007FFF0400", true, 0, 4, "Pci: ?0x10 is not a number for Device"},
      {"0x without digits", "Pci(0x,0)", TextForm::Path, "0101060000007FFF0400", true, 0, 4, "Pci: 0x is not a number for Device"},
      {"past 32 bits", "Ctrl(0x100000000)", TextForm::Path, "01050800000000007FFF0400", true, 0, 5, "Ctrl: 0x100000000 is out of range for ControllerNumber (at most 0xFFFFFFFF)"},
      {"past 64 bits", "MemoryMapped(0,0x10000000000000000)", TextForm::Path, "0103180000000000FFFFFFFFFFFFFFFF00000000000000007FFF0400", true, 0, 15, "MemoryMapped: 0x10000000000000000 is out of range for StartingAddress (at most 0xFFFFFFFFFFFFFFFF)"},
      {"a third parameter for a keyword of two", "Pci(0x1,0x2,0x3)", TextForm::Path, "0101060002017FFF0400", true, 0, 12, "Pci: 0x3 would be ignored: Pci takes 2 parameters"},
      {"a parameter for a keyword of none", "VenPcAnsi(1)", TextForm::Path, "030A14005347C1E0BEF9D2119A0C0090273FC14D7FFF0400", true, 0, 10, "VenPcAnsi: 1 would be ignored: VenPcAnsi takes no parameters"},
      {"a GUID one digit short", "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000000000000000000000000000000000000002027FFF0400", true, 0, 9, "HD: 8BE4DF61-93CA-11D2-AA0D-00E098032B8 is not a GUID for Signature"},
      {"an empty GUID before given parameters", "HD(1,GPT,,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000000000000000000000000000000000000002027FFF0400", true, 0, 9, "HD: the empty parameter is not a GUID for Signature"},
      {"an MBR signature past 32 bits", "HD(1,MBR,0x123456789,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000008967452300000000000000000000000001017FFF0400", true, 0, 9, "HD: 0x123456789 is out of range for Signature (at most 0xFFFFFFFF)"},
      {"a signature the format word leaves unread", "HD(1,0,0x1234,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000000000000000000000000000000000000000007FFF0400", true, 0, 7, "HD: 0x1234 would be ignored: a signature is read only for MBR and GPT"},
      {"format words are case-sensitive", "HD(1,mbr,0x1234,0x800,0x1000)", TextForm::Path, "04012A0001000000000800000000000000100000000000000000000000000000000000000000000000007FFF0400", true, 0, 5, "HD: mbr is not one of MBR, GPT or a number for Format"},
      {"an octet past 255", "IPv4(192.168.0.256)", TextForm::Path, "030C1B0000000000000000000000000000000000000000000000007FFF0400", true, 0, 5, "IPv4: 192.168.0.256 is not an IPv4 address for RemoteIp"},
      {"a prefix length the node does not store", "IPv4(192.168.0.1/24)", TextForm::Path, "030C1B0000000000C0A800010000000000000000000000000000007FFF0400", true, 0, 5, "IPv4: 192.168.0.1/24 is not an IPv4 address for RemoteIp"},
      {"a gateway without its mask", "IPv4(1.2.3.4,TCP,Static,5.6.7.8,9.9.9.9)", TextForm::Path, "030C1B0005060708010203040000000006000100000000000000007FFF0400", true, 0, 32, "IPv4: 9.9.9.9 would be ignored: the gateway and the subnet mask are stored only together"},
      {"two '::'", "IPv6(fe80::1::2)", TextForm::Path, "030D3C0000000000000000000000000000000000000000000000000000000000000000000000000000000200000000000000000000000000000000007FFF0400", true, 0, 5, "IPv6: fe80::1::2 is not an IPv6 address for RemoteIp"},
      {"prefix length written where the gateway goes", "IPv6(::,TCP,Static,::,0x40,::)", TextForm::Path, "030D3C0000000000000000000000000000000000000000000000000000000000000000000000000006000000000000000000000000000000000000007FFF0400", true, 0, 22, "IPv6: 0x40 is not an IPv6 address for Gateway (the gateway comes before the prefix length)"},
      {"an odd digit count zeroes vendor data", "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,ABC)", TextForm::Path, "0104160061DFE48BCA93D211AA0D00E098032B8C00007FFF0400", true, 0, 43, "VenHw: ABC has an odd number of hex digits for Data"},
      {"a 0x prefix on hex data", "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x12)", TextForm::Path, "0104160061DFE48BCA93D211AA0D00E098032B8C00007FFF0400", true, 0, 43, "VenHw: 0x12 is not hex digits for Data"},
      {"five bytes for an Ethernet address", "MAC(001122AABB,0x1)", TextForm::Path, "030B25000000000000000000000000000000000000000000000000000000000000000000017FFF0400", true, 0, 4, "MAC: 001122AABB is not 12 hex digits for MacAddress"},
      {"seven bytes for an Ethernet address", "MAC(001122AABBCCDD,0x1)", TextForm::Path, "030B2500001122AABBCC0000000000000000000000000000000000000000000000000000017FFF0400", true, 0, 4, "MAC: 001122AABBCCDD is not 12 hex digits for MacAddress"},
      {"a device address too short", "Bluetooth(0011223344)", TextForm::Path, "031B0A000000000000007FFF0400", true, 0, 10, "Bluetooth: 0011223344 is not 12 hex digits for BdAddr"},
      {"no parity letter", "Uart(115200,8,X,1)", TextForm::Path, "030E13000000000000C20100000000000800017FFF0400", true, 0, 14, "Uart: X does not begin with one of D, N, E, O, M, S and is not a number for Parity"},
      {"flow control has no numeric form", "UartFlowCtrl(2)", TextForm::Path, "030A18009D9A49372F54894CA02635DA142094E4000000007FFF0400", true, 0, 13, "UartFlowCtrl: 2 is not one of XonXoff, Hardware, None for FlowControl"},
      {"an unknown controller word", "Ata(Tertiary,Master,0)", TextForm::Path, "03010800000000007FFF0400", true, 0, 4, "Ata: Tertiary is not one of Primary, Secondary or a number for Controller"},
      {"a drive bay past the topology's byte", "SAS(0x1,0x2,0x3,SAS,External,Expanded,0x101,0x0)", TextForm::Path, "030A2C00B4DD87D48B00D911AFDC001083FFCA4D0000000001000000000000000200000000000000620003007FFF0400", true, 0, 38, "SAS: 0x101 is out of range for DriveBay (at most 0x100)"},
      {"a location that no topology leaves unread", "SAS(0x1,0x2,0x3,NoTopology,External,0,0,0)", TextForm::Path, "030A2C00B4DD87D48B00D911AFDC001083FFCA4D0000000001000000000000000200000000000000000003007FFF0400", true, 0, 27, "SAS: External would be ignored: location, connect and drive bay are read only for SAS and SATA"},
      {"a location past its one bit", "SAS(0x1,0x2,0x3,SAS,2,Direct,0,0)", TextForm::Path, "030A2C00B4DD87D48B00D911AFDC001083FFCA4D0000000001000000000000000200000000000000010003007FFF0400", true, 0, 20, "SAS: 2 is out of range for Location (at most 0x1)"},
      {"three EUI-64 pieces", "NVMe(0x1,00-11-22)", TextForm::Path, "031710000100000000000000002211007FFF0400", true, 0, 9, "NVMe: 00-11-22 is not eight '-'-separated hex bytes for EUI-64"},
      {"nine EUI-64 pieces", "NVMe(0x1,00-11-22-33-44-55-66-77-88)", TextForm::Path, "031710000100000077665544332211007FFF0400", true, 0, 9, "NVMe: 00-11-22-33-44-55-66-77-88 is not eight '-'-separated hex bytes for EUI-64"},
      {"text after the product number", "Acpi(PNP0A03x,0)", TextForm::Path, "02010C00D041030A000000007FFF0400", true, 0, 5, "Acpi: PNP0A03x is not three letters and a hex product number for HID"},
      {"a HID as a number, as the to-text side writes a non-PNP one", "Acpi(0x0A0341D0,0x0)", TextForm::Path, "02010C001043D041000000007FFF0400", true, 0, 5, "Acpi: 0x0A0341D0 is not three letters and a hex product number for HID"},
      {"a product number past 16 bits", "Acpi(PNP10A03,0)", TextForm::Path, "02010C00D041030A000000007FFF0400", true, 0, 5, "Acpi: PNP10A03 has a product number out of range for HID (at most 0xFFFF)"},
      {"CID 0 packs into a letter code in AcpiEx", "AcpiEx(PNP0A03,0,0x0,,,)", TextForm::Path, "02021300D041030A00000000004000000000007FFF0400", true, 0, 15, "AcpiEx: 0 is not three letters and a hex product number for CID"},
      {"a CID that begins with 0 is none", "AcpiExp(PNP0A03,0abc,x)", TextForm::Path, "02021400D041030A0000000000000000007800007FFF0400", true, 0, 16, "AcpiExp: 0abc would be read as no CID (it begins with 0)"},
      {"an address after the list's end", "AcpiAdr(0x1,,0x2)", TextForm::Path, "02030800010000007FFF0400", true, 0, 13, "AcpiAdr: 0x2 would be ignored: the list ends at the first empty parameter"},
      {"mixed families", "Dns(192.168.0.1,fe80::1)", TextForm::Path, "031F250000C0A80001000000000000000000000000000000000000000000000000000000007FFF0400", true, 0, 16, "Dns: fe80::1 is not an IPv4 address for Address (the first address makes every address IPv4)"},
      {"an empty server slot", "Dns(1.2.3.4,,5.6.7.8)", TextForm::Path, "031F3500000102030400000000000000000000000000000000000000000000000000000000050607080000000000000000000000007FFF0400", true, 0, 12, "Dns: the empty parameter is not an IPv4 address for Address"},
      {"an SSID of 33 characters", "Wi-Fi(abcdefghijabcdefghijabcdefghijabc)", TextForm::Path, "031C24006162636465666768696A6162636465666768696A6162636465666768696A61627FFF0400", true, 0, 6, "Wi-Fi: abcdefghijabcdefghijabcdefghijabc is longer than the 32 characters SSID can hold"},
      {"a description character past one byte", "BBS(HD,Łódź,0)", TextForm::Path, "05010D000200000041F3647A007FFF0400", true, 0, 7, "BBS: Łódź has a character that does not fit in a byte for Description"},
      {"an unknown digest word", "iSCSI(iqn,0x1,0x0,CRC32,None,None,TCP)", TextForm::Path, "03131600000000080000000000000000010069716E007FFF0400", true, 0, 18, "iSCSI: CRC32 is not one of None, CRC32C for HeaderDigest"},
      {"address type words are case-sensitive", "IPv4(1.2.3.4,TCP,dhcp)", TextForm::Path, "030C1B0000000000010203040000000006000000000000000000007FFF0400", true, 0, 17, "IPv4: dhcp is not one of Static, DHCP for Type"},
      {"a keyword without its parentheses", "PciRoot", TextForm::Path, "0404140050006300690052006F006F00740000007FFF0400", true, 0, 0, "PciRoot is a node keyword without its parameters in parentheses"},
      {"a misspelt keyword", "PciRoot(0x0)/Pcx(0)", TextForm::Path, std::nullopt, true, 1, 13, "Pcx is not a node keyword"},
      {"a blank before the parenthesis makes a file path", "Pci (0x1F,0x2)", TextForm::Path, "040422005000630069002000280030007800310046002C00300078003200290000007FFF0400", true, 0, 0, "Pci (0x1F,0x2) is not a node and would be read as a file path (a file path contains '\\' or '.', or follows a media node)"},
      {"a bare name after a device node", "PciRoot(0x0)/EFI", TextForm::Path, "02010C00D041030A0000000004040C0045004600490000007FFF0400", true, 1, 13, "EFI is not a node and would be read as a file path (a file path contains '\\' or '.', or follows a media node)"},
      {"a keyword alone even after a media node", "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/PciRoot", TextForm::Path, "04012A00010000000008000000000000000010000000000061DFE48BCA93D211AA0D00E098032B8C02020404140050006300690052006F006F00740000007FFF0400", true, 1, 62, "PciRoot is a node keyword without its parameters in parentheses"},
      {"an odd digit count drops the last digit", "Path(1,1,0102030)", TextForm::Path, "010107000102037FFF0400", true, 0, 9, "Path: 0102030 has an odd number of hex digits for Data"},
      {"a subtype past its byte", "Msg(0x1FF,00)", TextForm::Path, "03FF0500007FFF0400", true, 0, 4, "Msg: 0x1FF is out of range for SubType (at most 0xFF)"},
      {"a URI ends at the first comma", "Uri(http://a,b)", TextForm::Path, "03180C00687474703A2F2F617FFF0400", true, 0, 13, "Uri: b would be ignored: Uri takes 1 parameter"},
      {"node index counts the instance separator", "PciRoot(0x0),PciRoot(0x1)/Pci(0x1FF,0)", TextForm::Path, "02010C00D041030A000000007F01040002010C00D041030A010000000101060000FF7FFF0400", true, 3, 30, "Pci: 0x1FF is out of range for Device (at most 0xFF)"},
      {"one node", "Pci(0x1FF,0)", TextForm::Node, "0101060000FF", true, 0, 4, "Pci: 0x1FF is out of range for Device (at most 0xFF)"},
      {"one bare name", "EFI", TextForm::Node, "04040C004500460049000000", true, 0, 0, "EFI is not a node and would be read as a file path (a file path contains '\\' or '.', or follows a media node)"},
      {"a prefix length without a gateway", "IPv6(::,TCP,Static,::,,64)", TextForm::Path, "030D3C0000000000000000000000000000000000000000000000000000000000000000000000000006000000000000000000000000000000000000007FFF0400", true, 0, 23, "IPv6: 64 would be ignored: the gateway and the prefix length are stored only together"},
      {"a blank node", "PciRoot(0x0)/ /Pci(0x1F,0x2)", TextForm::Path, "02010C00D041030A00000000040408002000000001010600021F7FFF0400", true, 1, 13, "  is not a node and would be read as a file path (a file path contains '\\' or '.', or follows a media node)"},
      {"a decimal device number too wide", "Pci(256,0)", TextForm::Path, "0101060000007FFF0400", true, 0, 4, "Pci: 256 is out of range for Device (at most 0xFF)"},
      {"a malformed port GID", "Infiniband(0,not-a-guid,0,0,0)", TextForm::Path, "0309300000000000000000000000000000000000000000000000000000000000000000000000000000000000000000007FFF0400", true, 0, 13, "Infiniband: not-a-guid is not a GUID for PortGid"},
      {"one past the largest VLAN id", "Vlan(65536)", TextForm::Path, "0314060000007FFF0400", true, 0, 5, "Vlan: 65536 is out of range for VlanId (at most 0xFFFF)"},
      {"braces around a GUID", "HD(1,GPT,{8BE4DF61-93CA-11D2-AA0D-00E098032B8C},0x800,0x100000)", TextForm::Path, "04012A0001000000000800000000000000001000000000000000000000000000000000000000000002027FFF0400", true, 0, 9, "HD: {8BE4DF61-93CA-11D2-AA0D-00E098032B8C} is not a GUID for Signature"},
      {"offsets count UTF-16 code units", "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\😀.efi/Pci(0x1FF,0)", TextForm::Path, "04012A00010000000008000000000000000010000000000061DFE48BCA93D211AA0D00E098032B8C020204041C005C004500460049005C003DD800DE2E0065006600690000000101060000FF7FFF0400", true, 2, 78, "Pci: 0x1FF is out of range for Device (at most 0xFF)"},
  });
}
// clang-format on

}  // namespace
