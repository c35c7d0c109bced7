// Messaging storage and bus nodes to text, from hand-built nodes; then the
// texts read back where the parsers accept them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devpath/to_text/handlers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "tests/to_text/flag_text_case.h"

namespace {

// Checks the text that to-text handlers give for messaging nodes of type 0x03, built byte by byte
// from hex bodies. Small builders lay out the bodies that recur, and each table row pairs a node
// and two flags, display only and then allow shortcuts, with the exact text expected. One test
// calls a handler directly on a failing pool to reach its fallback path. The last test takes a
// subset of the nodes and expects their texts to parse back into the same bytes.
Bytes Node(std::uint8_t SubType, const std::string &BodyHex) { return MakeNode(0x03, SubType, HexBytes(BodyHex)); }

// Low byte first, as node fields are stored: 0x1234 becomes the bytes 34 12.
std::string U16(std::uint16_t V) {
  return HexString(Bytes{static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8)});
}

// CHAR16 units, little-endian, no terminator added.
std::string Wide(const std::u16string &Text) {
  std::string Out;
  // The loop follows the string's length, not a terminator, so zero units inside a serial reach
  // the node. "AB" becomes 41 00 42 00.
  for (char16_t C : Text) {
    Out += U16(C);
  }
  return Out;
}

// Interface number, vendor id, product id, then the serial units.
Bytes UsbWwid(std::uint16_t Interface, const std::u16string &Serial, const std::string &Tail = "") {
  // The three ids take 6 bytes after the 4-byte header, so an empty serial gives Length 10. Tail
  // is raw hex; "42" adds half a unit and makes the Length odd.
  return Node(0x10, U16(Interface) + U16(0x1234) + U16(0x5678) + Wide(Serial) + Tail);
}

// Vendor id, product id, class, subclass, protocol.
Bytes UsbClass(std::uint8_t Class, std::uint8_t SubClass) {
  // The protocol is fixed at 2, which is why every expected text of this builder ends in 0x2.
  return Node(0x0F, U16(0x1234) + U16(0x5678) + HexString(Bytes{Class, SubClass, 0x02}));
}

// Hex for eight bytes in stored order. SasEx prints them in that same order, so the text reads
// 0x1122334455667788.
const std::string Address = "1122334455667788";
const std::string ZeroLun = "0000000000000000";

// The port is stored after the topology word but printed before it, so the fixed port 1 shows up
// as the 0x1 that ends the common prefix.
Bytes SasEx(std::uint16_t Topology) { return Node(0x16, Address + ZeroLun + U16(Topology) + U16(1)); }

TO_TEXT_CASES_TEST(MessagingStorageNodeToText, FixedFormsPrintTheirFields) {
  // Numbers are little-endian: Fibre's bytes 08 07 .. 01 print as 0x102030405060708 without a
  // leading zero. Its first four bytes do not reach the text, so FFFFFFFF there changes nothing.
  // NVMe prints its last eight bytes from last to first, and I1394 pads to sixteen digits. Rows
  // with both flags set show that these forms ignore them.
  ExpectFlagTexts({
      {Node(0x02, "0100" "0200"), false, false, "Scsi(0x1,0x2)"},
      {Node(0x02, "FFFF" "FFFF"), true, true, "Scsi(0xFFFF,0xFFFF)"},
      {Node(0x03, "00000000" "0807060504030201" "0100000000000000"), false, false,
       "Fibre(0x102030405060708,0x1)"},
      {Node(0x03, "FFFFFFFF" "FFFFFFFFFFFFFFFF" "0000000000000000"), false, false, "Fibre(0xFFFFFFFFFFFFFFFF,0x0)"},
      {Node(0x17, "01000000" "0102030405060708"), false, false, "NVMe(0x1,08-07-06-05-04-03-02-01)"},
      {Node(0x17, "FFFFFFFF" "000A0B0C0D0E0FF0"), true, true, "NVMe(0xFFFFFFFF,F0-0F-0E-0D-0C-0B-0A-00)"},
      {Node(0x19, "0102"), false, false, "UFS(0x1,0x2)"},
      {Node(0x1A, "05"), false, false, "SD(0x5)"},
      {Node(0x1D, "FF"), false, false, "eMMC(0xFF)"},
      {Node(0x04, "00000000" "CDAB341200000000"), false, false, "I1394(000000001234ABCD)"},
      {Node(0x04, "00000000" "FFFFFFFFFFFFFFFF"), false, false, "I1394(FFFFFFFFFFFFFFFF)"},
      {Node(0x04, "00000000" "0000000000000000"), false, false, "I1394(0000000000000000)"},
      {Node(0x05, "0102"), false, false, "USB(0x1,0x2)"},
      {Node(0x11, "05"), false, false, "Unit(0x5)"},
      {Node(0x12, "0000" "FFFF" "0000"), false, false, "Sata(0x0,0xFFFF,0x0)"},
      {Node(0x12, "0100" "0200" "0300"), true, true, "Sata(0x1,0x2,0x3)"},
      {Node(0x06, "78563412"), false, false, "I2O(0x12345678)"},
  });
}

TO_TEXT_CASES_TEST(AtaNodeToText, WordsForChannelAndDriveUnlessDisplayOnly) {
  // Display only drops both words and leaves just the final number. Allow shortcuts alone keeps
  // them, as the false, true row shows.
  ExpectFlagTexts({
      {Node(0x01, "01" "00" "0000"), false, false, "Ata(Secondary,Master,0x0)"},
      {Node(0x01, "01" "00" "0000"), true, false, "Ata(0x0)"},
      {Node(0x01, "02" "00" "0000"), false, false, "Ata(Primary,Master,0x0)"},  // not 1: Primary
      {Node(0x01, "00" "01" "3412"), false, false, "Ata(Primary,Slave,0x1234)"},
      {Node(0x01, "01" "02" "FFFF"), false, true, "Ata(Secondary,Master,0xFFFF)"},  // not 1: Master
      {Node(0x01, "01" "01" "FFFF"), true, true, "Ata(0xFFFF)"},
  });
}

TO_TEXT_CASES_TEST(FibreExNodeToText, StoredBytesAsSixteenDigitsEach) {
  // Unlike Fibre, the bytes are not reversed and leading zeros stay. The first four bytes are
  // again left out of the text.
  ExpectFlagTexts({
      {Node(0x15, "00000000" "102030405060 7A8B" + ZeroLun), false, false,
       "FibreEx(0x1020304050607A8B,0x0000000000000000)"},
      {Node(0x15, "FFFFFFFF" "0000000000000001" "FF00000000000000"), false, false,
       "FibreEx(0x0000000000000001,0xFF00000000000000)"},
  });
}

TO_TEXT_CASES_TEST(SasExNodeToText, DecodesTheTopologyWordWithoutAReservedWord) {
  const std::string Pre = "SasEx(0x1122334455667788,0x0000000000000000,0x1,";
  // The low four bits give the kind, bit 4 SATA or SAS, bit 5 External or Internal, bit 6 Expanded
  // or Direct. Kind 2 also prints the high byte plus one as the bay: 0x0352 has low byte 0x52, so
  // SATA, Internal, Expanded, and bay 3 + 1 = 0x4. With high byte 0xFF the sum is 0x100, so it
  // must not wrap in a byte. Bit 7 or a kind above 2 prints the whole word raw, followed by zeros.
  ExpectFlagTexts({
      {SasEx(0x0000), false, false, Pre + "NoTopology,0,0,0)"},
      {SasEx(0x1100), false, false, Pre + "NoTopology,0,0,0)"},  // bay bits alone
      {SasEx(0x0352), false, false, Pre + "SATA,Internal,Expanded,0x4)"},
      {SasEx(0x0711), false, false, Pre + "SATA,Internal,Direct,0)"},  // kind 1: no bay
      {SasEx(0x0022), false, false, Pre + "SAS,External,Direct,0x1)"},
      {SasEx(0xFF72), false, false, Pre + "SATA,External,Expanded,0x100)"},
      {SasEx(0x0083), false, false, Pre + "0x83,0,0,0)"},  // bit 7: raw
      {SasEx(0x0080), false, false, Pre + "0x80,0,0,0)"},
      {SasEx(0x0003), false, false, Pre + "0x3,0,0,0)"},  // kind above 2
      {SasEx(0x7FFE), true, true, Pre + "0x7FFE,0,0,0)"},
      {Node(0x16, "0102030405060708" "A1A2A3A4A5A6A7A8" + U16(0x0001) + U16(0xFFFF)), false, false,
       "SasEx(0x0102030405060708,0xA1A2A3A4A5A6A7A8,0xFFFF,SAS,Internal,Direct,0)"},
  });
}

TO_TEXT_CASES_TEST(UsbWwidNodeToText, SerialBetweenQuotesUpToItsFirstZeroUnit) {
  const std::u16string Long(70, u'S');
  // Serials with a zero unit pass an explicit count, because building the string from the bare
  // literal would stop at the zero and the node would lose the units after it.
  ExpectFlagTexts({
      {UsbWwid(0, u"AB12"), false, false, "UsbWwid(0x1234,0x5678,0x0,\"AB12\")"},  // no terminator
      {UsbWwid(0, u""), false, false, "UsbWwid(0x1234,0x5678,0x0,\"\")"},  // Length 10
      {UsbWwid(0x0102, std::u16string(u"AB\0", 3)), false, false, "UsbWwid(0x1234,0x5678,0x102,\"AB\")"},
      {UsbWwid(0, std::u16string(u"A\0B", 3)), false, false, "UsbWwid(0x1234,0x5678,0x0,\"A\")"},
      {UsbWwid(0, std::u16string(u"\0", 1)), true, true, "UsbWwid(0x1234,0x5678,0x0,\"\")"},
      {UsbWwid(0, u"A", "42"), false, false, "UsbWwid(0x1234,0x5678,0x0,\"A\")"},  // odd Length: stray byte
      {UsbWwid(0, u"", "42"), false, false, "UsbWwid(0x1234,0x5678,0x0,\"\")"},  // Length 11: no unit
      {UsbWwid(0xFFFF, u"%s%d"), false, false, "UsbWwid(0x1234,0x5678,0xFFFF,\"%s%d\")"},  // '%' is data
      {UsbWwid(0, Long), false, false, "UsbWwid(0x1234,0x5678,0x0,\"" + Narrow(Long) + "\")"},
  });
}

// Without the pool copy of the serial the same text comes from local pieces.
// The buffer is grown first, so only the copy's allocation fails.
TEST(UsbWwidNodeToText, SameTextWhenTheSerialCopyCannotBeAllocated) {
  const std::u16string Chunk32(32, u'C');
  // Serial goes into the node; Shown is what must stand between the quotes. Pieces hold 32 units,
  // so 70 units split into 32, 32 and 6, while 64 fill two pieces exactly.
  const struct {
    std::u16string Serial;
    std::string Shown;
  } Cases[] = {
      {u"AB12", "AB12"},
      {std::u16string(70, u'L'), std::string(70, 'L')},  // several pieces
      {Chunk32 + Chunk32, Narrow(Chunk32 + Chunk32)},  // ends on a piece boundary
      {Chunk32 + std::u16string(u"\0XYZ", 4), Narrow(Chunk32)},  // zero right after a full piece
      {std::u16string(u"AB\0CD", 5), "AB"},
      {std::u16string(u"\0ABC", 4), ""},
  };
  const std::u16string Prefix(200, u'p');
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Shown);
    const Bytes Node = UsbWwid(7, Case.Serial);
    HostPool Pool;
    TextBuffer Buffer = {};
    ASSERT_NE(TextBufferAppend(&Buffer, u"%s", Prefix.c_str()), nullptr);
    // Counted after the prefix has been appended, so growing the buffer is not included in the
    // check below.
    const std::size_t Before = Pool.Allocations();
    Pool.FailAllocationsFrom(1);
    UsbWwidNodeToText(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node.data()), FALSE, FALSE);
    // Exactly one more attempt: none would mean the fallback was not reached, and a second would
    // mean the text itself had to grow. The buffer therefore needs room for the whole node text
    // after the 200-unit prefix.
    EXPECT_EQ(Pool.Allocations(), Before + 1);  // the copy was tried
    ASSERT_NE(Buffer.Text, nullptr);
    // Built from Length rather than up to a terminator, so a stray zero unit inside the text would
    // fail the comparison. The prefix must also survive, since the handler appends.
    EXPECT_EQ(Narrow(std::u16string(Buffer.Text, Buffer.Length)),
              Narrow(Prefix) + "UsbWwid(0x1234,0x5678,0x7,\"" + Case.Shown + "\")");
    // The one block left is the text. It is freed before the bad-free check so that this release
    // is covered too.
    EXPECT_EQ(Pool.LiveBlocks(), 1u);
    PoolFree(Buffer.Text);
    EXPECT_EQ(Pool.BadFrees(), 0u);
  }
}

TO_TEXT_CASES_TEST(UsbClassNodeToText, ClassKeywordsThenApplicationSubclassesThenTheGeneralForm) {
  const std::string Ids = "(0x1234,0x5678,";
  // A class keyword replaces the class number, leaving subclass and protocol. Class 254 with
  // subclass 1 to 3 has a keyword for the pair, so only the protocol is left. Anything else prints
  // all three: class 254, subclass 4 gives 0xFE,0x4,0x2.
  ExpectFlagTexts({
      {UsbClass(1, 1), false, false, "UsbAudio" + Ids + "0x1,0x2)"},
      {UsbClass(2, 1), false, false, "UsbCDCControl" + Ids + "0x1,0x2)"},
      {UsbClass(3, 1), false, false, "UsbHID" + Ids + "0x1,0x2)"},
      {UsbClass(6, 1), false, false, "UsbImage" + Ids + "0x1,0x2)"},
      {UsbClass(7, 1), false, false, "UsbPrinter" + Ids + "0x1,0x2)"},
      {UsbClass(8, 1), false, false, "UsbMassStorage" + Ids + "0x1,0x2)"},
      {UsbClass(9, 1), false, false, "UsbHub" + Ids + "0x1,0x2)"},
      {UsbClass(10, 1), false, false, "UsbCDCData" + Ids + "0x1,0x2)"},
      {UsbClass(11, 1), false, false, "UsbSmartCard" + Ids + "0x1,0x2)"},
      {UsbClass(14, 1), false, false, "UsbVideo" + Ids + "0x1,0x2)"},
      {UsbClass(220, 1), false, false, "UsbDiagnostic" + Ids + "0x1,0x2)"},
      {UsbClass(224, 0xFF), true, true, "UsbWireless" + Ids + "0xFF,0x2)"},
      {UsbClass(254, 1), false, false, "UsbDeviceFirmwareUpdate" + Ids + "0x2)"},
      {UsbClass(254, 2), false, false, "UsbIrdaBridge" + Ids + "0x2)"},
      {UsbClass(254, 3), false, false, "UsbTestAndMeasurement" + Ids + "0x2)"},
      {UsbClass(254, 4), false, false, "UsbClass" + Ids + "0xFE,0x4,0x2)"},
      {UsbClass(254, 0), false, false, "UsbClass" + Ids + "0xFE,0x0,0x2)"},
      {UsbClass(0, 1), false, false, "UsbClass" + Ids + "0x0,0x1,0x2)"},
      {UsbClass(4, 1), false, false, "UsbClass" + Ids + "0x4,0x1,0x2)"},  // gap in the class words
      {UsbClass(255, 3), false, false, "UsbClass" + Ids + "0xFF,0x3,0x2)"},
  });
}

// Only nodes whose text carries all their bytes can return unchanged. SasEx(0x1100), for example,
// prints the same text as SasEx(0x0000), so it cannot be listed here; the same goes for nonzero
// leading bytes in Fibre and for serial units after a zero.
TEST(MessagingStorageNodeToText, TextsReadBackIntoTheSameNode) {
  ExpectTextsReadBack({
      {Node(0x01, "01" "00" "0000"), false},
      {Node(0x01, "00" "01" "3412"), false},
      {Node(0x02, "FFFF" "0200"), false},
      {Node(0x03, "00000000" "0807060504030201" "0100000000000000"), false},
      {Node(0x15, "00000000" "1020304050607A8B" "0000000000000001"), false},
      {SasEx(0x0000), false},
      {SasEx(0x0352), false},
      {SasEx(0x0022), false},
      {Node(0x17, "01000000" "0102030405060708"), false},
      {Node(0x19, "0102"), false},
      {Node(0x1A, "05"), false},
      {Node(0x1D, "FF"), false},
      {Node(0x04, "00000000" "CDAB341200000000"), false},
      {Node(0x05, "0102"), false},
      {UsbWwid(0x0102, u"AB12"), false},
      {UsbWwid(0, u""), false},
      {Node(0x11, "05"), false},
      {UsbClass(3, 1), false},
      {UsbClass(254, 1), false},
      {UsbClass(254, 4), false},
      {UsbClass(0, 1), false},
      {Node(0x12, "0100" "0200" "0300"), false},
      {Node(0x06, "78563412"), false},
  });
}

}  // namespace
