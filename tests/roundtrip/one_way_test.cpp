// Text forms that do not read back into the node they were written from: the
// text each node gets, and what the from-text walker makes of that text.
#include <gtest/gtest.h>

#include <string>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

// The byte blocks are macros, not constants, because the table joins them to their neighbours as
// adjacent string literals, which works only with literals. This one is 32 digits, so 16 bytes. An
// IPv6 node uses it for each zero address: 4 header bytes, two addresses, 2+2+2+1+1 bytes of
// fields and a gateway make 60, the 0x3C in its length field.
#define ZERO16 "00000000000000000000000000000000"
// 16 bytes in the order they have in the node. In the VenPcAnsi case the header and these bytes
// make 20 (0x14), the length read back, and the four bytes of vendor data make the 24 (0x18) of
// the node written.
#define PC_ANSI "5347C1E0BEF9D2119A0C0090273FC14D"
// Also 16 bytes in node order. The SAS node adds 4+8+8+2+2 bytes after it, which with the header
// gives 44, the 0x2C in its length field.
#define SAS_GUID "B4DD87D48B00D911AFDC001083FFCA4D"
// The text counterpart of ZERO16: the expected texts spell out all eight groups with four digits
// each and do not shorten runs of zeros. It belongs in Text only, never in Node or Back, which are
// parsed as hex.
#define IPV6_ZERO "0000:0000:0000:0000:0000:0000:0000:0000"

// One row of the table, run in both directions. The third and fourth bytes of Node and Back hold
// the node's length, low byte first and header included, so they have to be recounted when a row's
// bytes change: 030E1300 is 0x13 = 19 bytes, 4 of header and 4+8+1+1+1 of fields. DisplayOnly and
// Shortcuts steer only the to-text call, as the from-text call takes no flags. A Back that is not
// null must differ from Node, or the last comparison of the loop fails.
struct OneWayCase {
  const char *Why;
  const char *Node;  // hex; the end-of-path node is added
  bool DisplayOnly;
  bool Shortcuts;
  const char *Text;  // the to-text walker's text of the node
  const char *Back;  // hex of the path read from Text, end node excluded; null: refused
};

// clang-format off
const OneWayCase Cases[] = {
    {"Uart: a baud rate and data bits of 0 show as DEFAULT, read as 115200 and 8",
     "030E1300 00000000 0000000000000000 00 01 01", false, false,
     "Uart(DEFAULT,DEFAULT,N,1)",
     "030E1300 00000000 00C2010000000000 08 01 01"},
    {"Uart: parity and stop bits without a letter show as x, read as 0",
     "030E1300 00000000 00C2010000000000 08 09 04", false, false,
     "Uart(115200,8,x,x)",
     "030E1300 00000000 00C2010000000000 08 00 00"},
    {"Uart: a baud rate of 2^63 or more prints signed, and a sign reads as 0",
     "030E1300 00000000 0000000000000080 08 01 01", false, false,
     "Uart(-9223372036854775808,8,N,1)",
     "030E1300 00000000 0000000000000000 08 01 01"},
    {"Acpi: a non-PNP identifier prints as a number, read as letters and digits",
     "02010C00 78563412 02000000", false, false,
     "Acpi(0x12345678,0x2)",
     "02010C00 11437856 02000000"},
    {"AcpiEx: bit 15 of an identifier has no place in its text",
     "02021300 D0C1030A 00000000 00000000 000000", false, false,
     "AcpiEx(PNP0A03,@@@0000,0x0,,,)",
     "02021300 D041030A 00000000 00000000 000000"},
    {"AcpiExp: the numeric UID is not shown when the UID string is",
     "02021600 D041030A 05000000 00000000 00 58595A00 00", false, false,
     "AcpiExp(PNP0A03,0,XYZ)",
     "02021600 D041030A 00000000 00000000 00 58595A00 00"},
    {"AcpiEx display form: PciRoot with a string UID reads as a numeric UID",
     "02021600 D041030A 00000000 00000000 00 58595A00 00", true, false,
     "PciRoot(XYZ)",
     "02010C00 D041030A 00000000"},
    {"IPv6: the prefix length is written before the gateway, read the other way round",
     "030D3C00" ZERO16 ZERO16 "0000 0000 0600 00 40 FE800000000000000000000000000001", false, false,
     "IPv6(" IPV6_ZERO ",TCP,Static," IPV6_ZERO ",0x40,FE80:0000:0000:0000:0000:0000:0000:0001)",
     "030D3C00" ZERO16 ZERO16 "0000 0000 0600 00 00" ZERO16},
    {"IPv6: a gateway that begins with decimal digits gives the prefix length those digits",
     "030D3C00" ZERO16 ZERO16 "0000 0000 1100 01 30 20010DB8000000000000000000000001", false, false,
     "IPv6(" IPV6_ZERO ",UDP,StatelessAutoConfigure," IPV6_ZERO
     ",0x30,2001:0DB8:0000:0000:0000:0000:0000:0001)",
     "030D3C00" ZERO16 ZERO16 "0000 0000 1100 01 D1" ZERO16},
    {"IPv6: an origin above 2 shows as StatefulAutoConfigure, read as 2",
     "030D3C00" ZERO16 ZERO16 "0000 0000 0600 07 00" ZERO16, false, false,
     "IPv6(" IPV6_ZERO ",TCP,StatefulAutoConfigure," IPV6_ZERO ",0x0," IPV6_ZERO ")",
     "030D3C00" ZERO16 ZERO16 "0000 0000 0600 02 00" ZERO16},
    {"IPv4: any non-zero StaticIpAddress shows as Static, read as 1",
     "030C1B00 0A000001 0A000002 0000 0000 0600 05 00000000 00000000", false, false,
     "IPv4(10.0.0.2,TCP,Static,10.0.0.1,0.0.0.0,0.0.0.0)",
     "030C1B00 0A000001 0A000002 0000 0000 0600 01 00000000 00000000"},
    {"IPv4 display form: the remote address alone",
     "030C1B00 0A000001 0A000002 0000 0000 0600 01 0A0000FE FFFFFF00", true, false,
     "IPv4(10.0.0.2)",
     "030C1B00 00000000 0A000002 0000 0000 0000 00 00000000 00000000"},
    {"IPv6 display form: the remote address alone",
     "030D3C00 FE800000000000000000000000000001 FE800000000000000000000000000002 0000 0000 0600 00 00" ZERO16,
     true, false,
     "IPv6(FE80:0000:0000:0000:0000:0000:0000:0002)",
     "030D3C00" ZERO16 "FE800000000000000000000000000002 0000 0000 0000 02 00" ZERO16},
    {"AcpiEx display form: one text per identifier, the string where the number is 0",
     "02021B00 00000000 05000000 00000000 4142434430303031 00 00 00", true, false,
     "AcpiEx(ABCD0001,,0x5)",
     "02021300 43040100 05000000 00000000 000000"},
    {"Ata: a channel other than 1 shows as Primary, read as 0",
     "03010800 02 07 0100", false, false,
     "Ata(Primary,Master,0x1)",
     "03010800 00 00 0100"},
    {"Ata display form: the LUN alone, read as the channel",
     "03010800 01 01 0300", true, false,
     "Ata(0x3)",
     "03010800 03 00 0000"},
    {"HD: a partition number of 2^31 or more prints signed, and a sign reads as 0",
     "04012A00 FFFFFFFF 0008000000000000 0000100000000000 78563412 000000000000000000000000 01 01",
     false, false,
     "HD(-1,MBR,0x12345678,0x800,0x100000)",
     "04012A00 00000000 0008000000000000 0000100000000000 78563412 000000000000000000000000 01 01"},
    {"HD: an MBR signature keeps only its first 4 bytes",
     "04012A00 01000000 0008000000000000 0000100000000000 78563412 AABBCCDD0000000000000000 01 01",
     false, false,
     "HD(1,MBR,0x12345678,0x800,0x100000)",
     "04012A00 01000000 0008000000000000 0000100000000000 78563412 000000000000000000000000 01 01"},
    {"CDROM display form: the boot entry alone",
     "04021800 01000000 2000000000000000 0004000000000000", true, false,
     "CDROM(0x1)",
     "04021800 01000000 0000000000000000 0000000000000000"},
    {"BBS display form: no status flag",
     "05011100 0200 0100 426F6F744469736B00", true, false,
     "BBS(HD,BootDisk)",
     "05011100 0200 0000 426F6F744469736B00"},
    {"UartFlowCtrl: only bits 0 and 1 of the map are shown",
     "030A1800 9D9A49372F54894CA02635DA142094E4 12000000", false, true,
     "UartFlowCtrl(XonXoff)",
     "030A1800 9D9A49372F54894CA02635DA142094E4 02000000"},
    {"VenPcAnsi: the short form drops vendor data",
     "030A1800" PC_ANSI "01020304", false, true,
     "VenPcAnsi()",
     "030A1400" PC_ANSI},
    {"SAS: a device-only topology drops the bay bits",
     "030A2C00" SAS_GUID "00000000 5A00000000000000 0000000000000000 1107 0100", false, true,
     "SAS(0x5A,0x0,0x1,SATA,Internal,Direct,0,0x0)",
     "030A2C00" SAS_GUID "00000000 5A00000000000000 0000000000000000 1100 0100"},
    {"SasEx: no topology drops the SATA, location and connection bits",
     "03161800 1122334455667788 0000000000000000 7000 0100", false, false,
     "SasEx(0x1122334455667788,0x0000000000000000,0x1,NoTopology,0,0,0)",
     "03161800 1122334455667788 0000000000000000 0000 0100"},
    {"iSCSI: with both authentication bits set, None wins",
     "03131400 0000 0018 0000000000000000 0100 6100", false, false,
     "iSCSI(a,0x1,0x0000000000000000,None,None,None,TCP)",
     "03131400 0000 0008 0000000000000000 0100 6100"},
    {"iSCSI: any network protocol but 0 shows as reserved, read as 1",
     "03131400 0200 0000 0000000000000000 0100 6100", false, false,
     "iSCSI(a,0x1,0x0000000000000000,None,None,CHAP_BI,reserved)",
     "03131400 0100 0000 0000000000000000 0100 6100"},
    {"MAC: interface types 0 and 1 show 6 address bytes only",
     "030B2500 001122AABBCC FFFF000000000000000000000000000000000000000000000000 01", false, false,
     "MAC(001122AABBCC,0x1)",
     "030B2500 001122AABBCC 0000000000000000000000000000000000000000000000000000 01"},
    {"Dns: any non-zero IsIpv6 reads back as 1",
     "031F1500 07 FE800000000000000000000000000001", false, false,
     "Dns(FE80:0000:0000:0000:0000:0000:0000:0001)",
     "031F1500 01 FE800000000000000000000000000001"},
    {"Dns: a node without servers has a text that builds nothing",
     "031F0500 00", false, false,
     "Dns()",
     nullptr},
    {"File path: bytes after the path's terminator lie past the record and are not shown",
     "04040C00 61000000 5A5A5A5A", false, false,
     "a",
     "04040800 61000000"},
    {"BBS: bytes after the description's terminator are not shown",
     "05010C00 0200 0000 6100 5A5A", false, false,
     "BBS(HD,a,0x0)",
     "05010A00 0200 0000 6100"},
    {"AcpiEx: bytes after the third string's terminator are not shown",
     "02021400 00000000 00000000 00000000 000000 5A", false, false,
     "AcpiEx(@@@0000,@@@0000,0x0,,,)",
     "02021300 00000000 00000000 00000000 000000"},
    {"UsbWwid: an odd last byte is no part of the serial number",
     "03100B00 0000 3412 7856 41", false, false,
     "UsbWwid(0x1234,0x5678,0x0,\"\")",
     "03100A00 0000 3412 7856"},
    {"AcpiAdr: bytes after the last whole address are not shown",
     "02030A00 01000000 0203", false, false,
     "AcpiAdr(0x1)",
     "02030800 01000000"},
    {"Dns: bytes after the last whole server slot are not shown",
     "031F0900 00 0A000001", false, false,
     "Dns()",
     nullptr},
    {"A node longer than its record: the bytes past the record are not shown",
     "01010800 0201 AABB", false, false,
     "Pci(0x1,0x2)",
     "01010600 0201"},
    {"Wi-Fi: a node longer than its 36-byte record",
     "031C2500 61" "00000000000000000000000000000000000000000000000000000000000000" "5A", false, false,
     "Wi-Fi(a)",
     "031C2400 61" "00000000000000000000000000000000000000000000000000000000000000"},
};
// clang-format on

TEST(OneWayForms, TextAndWhatItReadsBackAs) {
  // One pool spans the whole table, so the counts checked after the loop are totals over all the
  // cases. A failure there carries no case name, because the trace set inside the loop has ended
  // by then.
  HostPool Pool;
  for (const OneWayCase &Case : Cases) {
    // Adds the row's description to every failure reported in this iteration; without it a message
    // would not tell which row it came from.
    SCOPED_TRACE(Case.Why);
    // The walker gets a whole path, so the node is closed with the 4-byte end node, and
    // Path.size() counts it: the 8-byte Pci row goes in as 12 bytes.
    Bytes Path = HexBytes(std::string(Case.Node) + "7FFF0400");
    UINTN Length = 0;
    // The text comes back in a pool block that this test has to free. Length receives its size in
    // characters.
    CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data(), Path.size(),
                                    Case.DisplayOnly ? TRUE : FALSE, Case.Shortcuts ? TRUE : FALSE,
                                    &Length, nullptr);
    // Fatal, since the lines below read through Text. It leaves the test function, so the
    // remaining rows are not run either.
    ASSERT_NE(Text, nullptr);
    // Not fatal, so the way back is still checked when the text differs. Building the string from
    // Length tests the reported length along with the characters.
    EXPECT_EQ(Narrow(std::u16string(Text, Length)), Case.Text);

    UINTN Size = 0;
    TextPathErrorInfo Info = {};
    // Reads the text the walker has just written, not Case.Text, so both directions are tested as
    // a chain. No length is passed, so the text has to end in a zero character. For the first row,
    // DEFAULT becomes 115200, which is 0x1C200 and appears in Back as 00C20100.
    UINT8 *Back = DevicePathFromText(&HostFromTextTables, Text, &Size, &Info);
    // Rows such as "Dns()" expect no path at all. The error code is compared too, so that a
    // failure for some other reason does not pass as the expected refusal.
    if (Case.Back == nullptr) {
      EXPECT_EQ(Back, nullptr);
      EXPECT_EQ(Info.Error, TextPathNodeRefused);
    } else {
      // Fatal because Back is read next; the message gives the walker's own reason for returning
      // nothing.
      ASSERT_NE(Back, nullptr) << TextPathErrorText(Info.Error);
      // Both sides go through HexString, which removes the spacing used in the table from the
      // comparison and makes a failure show the bytes. The end node is added to the expected side
      // because Size covers it, so a wrong total length fails here as well.
      EXPECT_EQ(HexString(Bytes(Back, Back + Size)),
                HexString(HexBytes(std::string(Case.Back) + "7FFF0400")));
      // Not the node it came from: that is what makes the form one-way.
      EXPECT_NE(HexString(Bytes(Back, Back + Size)), HexString(Path));
      // Freed only in this branch, the one where a path is expected.
      PoolFree(Back);
    }
    // Freed after the from-text call, which reads from this block, and for refused rows too.
    PoolFree(Text);
  }
  // Holds only if the walkers also released the blocks they took for themselves, including on the
  // refused rows, where no path is handed back for the test to free.
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  EXPECT_EQ(Pool.BadFrees(), 0u);
}

}  // namespace
