/*
 * Runs the text parsers of storage and USB device-path nodes and compares every resulting node,
 * header included, with expected hex. The tables sit at namespace scope because they are used
 * twice: the tests here pass them to ExpectNodes, and MessagingStorageFromTextCases gathers them
 * for the suite that reruns the parsers after the entry point has returned. Each expected string
 * starts with type, subtype and a little-endian 16-bit length that counts the four header bytes.
 * Limits and pool failure are tested with tables local to their tests, which stay out of the
 * gathered list.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/from_text/cases.h"

namespace {

// D487DDB4-008B-11D9-AFDC-001083FFCA4D as stored.
#define SAS_GUID_BYTES "B4DD87D4 8B00 D911 AFDC001083FFCA4D"
// Header, GUID and zero reserved word of a SAS node.
#define SAS_HEAD "03 0A 2C00" SAS_GUID_BYTES

// Numbers are stored little-endian and cut to their field: 0x1234 becomes 34 12, and eMMC keeps 01
// of 0x101. FibreEx is the exception, as the text that Fibre stores as 08..01 appears there as
// 01..08. A word that matches no known spelling is read as a number, so "secondary" gives 0 where
// "Secondary" gives 1. In a GUID the first three groups are byte-swapped and the last eight bytes
// are not: 8BE4DF61 is stored as 61DFE48B.
const FromTextCase StorageNodesFromTextBuildTheirRecords[] = {
    {"Ata", "Secondary,Slave,3", "03 01 0800 01 01 0300"},
    {"Ata", "Primary,Master,0x1234", "03 01 0800 00 00 3412"},
    {"Ata", "2,1,0", "03 01 0800 02 01 0000"},             // numbers in place of words
    {"Ata", "secondary,slave,0", "03 01 0800 00 00 0000"},  // words are case-sensitive
    {"Ata", "Secondary ,Slave,0", "03 01 0800 00 01 0000"},  // and not trimmed
    {"Scsi", "1,0x102", "03 02 0800 0100 0201"},
    {"Fibre", "0x0102030405060708,1", "03 03 1800 00000000 0807060504030201 0100000000000000"},
    {"FibreEx", "0x0102030405060708,1", "03 15 1800 00000000 0102030405060708 0000000000000001"},
    {"I1394", "0102030405060708", "03 04 1000 00000000 0807060504030201"},  // hex without 0x
    {"I1394", "0x10", "03 04 1000 00000000 1000000000000000"},
    {"USB", "3,0x101", "03 05 0600 03 01"},
    {"I2O", "0x12345678", "03 06 0800 78563412"},
    {"Infiniband", "1,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,2,3,4",
     "03 09 3000 01000000 61DFE48BCA93D211AA0D00E098032B8C"
     "0200000000000000 0300000000000000 0400000000000000"},
    {"Infiniband", "0x10,not-a-guid,0xFFFFFFFFFFFFFFFF,,",  // malformed GID stays zero
     "03 09 3000 10000000 00000000000000000000000000000000"
     "FFFFFFFFFFFFFFFF 0000000000000000 0000000000000000"},
    {"UFS", "1,0x102", "03 19 0600 01 02"},
    {"SD", "5", "03 1A 0500 05"},
    {"eMMC", "0x101", "03 1D 0500 01"},
    {"Unit", "7", "03 11 0500 07"},
    {"Sata", "1,,2", "03 12 0A00 0100 FFFF 0200"},  // empty port multiplier port
    {"Sata", "1,0,2", "03 12 0A00 0100 0000 0200"},
    {"Sata", "1, ,2", "03 12 0A00 0100 0000 0200"},  // a blank is not empty: number 0
    {"Sata", "", "03 12 0A00 0000 FFFF 0000"},
};

TEST(StorageNodesFromText, BuildTheirRecords) {
  // ExpectNodes also requires the node to be one pool block of exactly its own length and nothing
  // to stay allocated after it is freed. A row that gives no node ends the loop, so the rows after
  // it are not run.
  ExpectNodes(StorageNodesFromTextBuildTheirRecords);
}

// Missing parameters read as empty ones, and for these keywords an empty one is stored as 0. Sata
// and UsbClass do not fit here, since their empty text puts FFFF into some fields; their rows are
// in the tables before and after. SAS_HEAD ends with the GUID, so each SAS row spells out the
// four-byte reserved word itself: 4 + 16 + 4 + 8 + 8 + 2 + 2 = 44, the 2C00 in the header.
const FromTextCase StorageNodesFromTextEmptyTextGivesZeroFields[] = {
    {"Ata", "", "03 01 0800 00 00 0000"},
    {"Scsi", "", "03 02 0800 0000 0000"},
    {"Fibre", "", "03 03 1800 00000000 0000000000000000 0000000000000000"},
    {"FibreEx", "", "03 15 1800 00000000 0000000000000000 0000000000000000"},
    {"I1394", "", "03 04 1000 00000000 0000000000000000"},
    {"USB", "", "03 05 0600 00 00"},
    {"I2O", "", "03 06 0800 00000000"},
    {"NVMe", "", "03 17 1000 00000000 0000000000000000"},
    {"UFS", "", "03 19 0600 00 00"},
    {"SD", "", "03 1A 0500 00"},
    {"eMMC", "", "03 1D 0500 00"},
    {"Unit", "", "03 11 0500 00"},
    {"SAS", "", SAS_HEAD "00000000 0000000000000000 0000000000000000 0000 0000"},
    {"SasEx", "", "03 16 1800 0000000000000000 0000000000000000 0000 0000"},
};

TEST(StorageNodesFromText, EmptyTextGivesZeroFields) {
  ExpectNodes(StorageNodesFromTextEmptyTextGivesZeroFields);
}

// The topology word is built from bits when the type is SAS or SATA. The low four bits are 1
// without a bay and 2 with one, SATA adds 0x10, External 0x20, Expanded 0x40, and the high byte is
// the bay minus 1. So SAS,External,Expanded,3 gives 2 + 0x20 + 0x40 = 0x62 and a high byte of 2,
// stored as 62 02. Numeric location 3 keeps one bit and connect 7 keeps two: 1 + 0x20 + 0xC0 =
// 0xE1. SasEx stores address and LUN big-endian, but this word and the port little-endian.
const FromTextCase StorageNodesFromTextSasTopologyWords[] = {
    // address, LUN, relative target port, type, location, connect, bay, reserved
    {"SAS", "0x1234,5,6,NoTopology,,,,7",  // no topology: reserved still stored
     SAS_HEAD "07000000 3412000000000000 0500000000000000 0000 0600"},
    {"SAS", "0,0,0,NoTopology,External,Expanded,9,0",  // the rest is not read
     SAS_HEAD "00000000 0000000000000000 0000000000000000 0000 0000"},
    {"SAS", "0,0,0,SATA,Internal,Direct,0,0",
     SAS_HEAD "00000000 0000000000000000 0000000000000000 1100 0000"},
    {"SAS", "0,0,0,SAS,External,Expanded,3,0",
     SAS_HEAD "00000000 0000000000000000 0000000000000000 6202 0000"},
    {"SAS", "0,0,0,SAS,Internal,Direct,256,0",  // the highest bay
     SAS_HEAD "00000000 0000000000000000 0000000000000000 02FF 0000"},
    {"SAS", "0,0,0,SAS,Internal,Direct,0x10001,0",  // bay keeps 16 bits
     SAS_HEAD "00000000 0000000000000000 0000000000000000 0200 0000"},
    {"SAS", "0,0,0,SAS,3,7,0,0",  // numeric location and connect are masked
     SAS_HEAD "00000000 0000000000000000 0000000000000000 E100 0000"},
    {"SAS", "0,0,0,0x88,External,Expanded,3,0",  // numeric type: the raw word
     SAS_HEAD "00000000 0000000000000000 0000000000000000 8800 0000"},
    {"SAS", "0,0,0,0x12345,,,,0",  // raw word keeps 16 bits
     SAS_HEAD "00000000 0000000000000000 0000000000000000 4523 0000"},
    {"SAS", "0,0,0,sata,Internal,Direct,0,0",  // wrong case: a number, 0
     SAS_HEAD "00000000 0000000000000000 0000000000000000 0000 0000"},
    {"SAS", "0,0,0,SAS,external,expanded,0,0",  // wrong case: numbers, 0
     SAS_HEAD "00000000 0000000000000000 0000000000000000 0100 0000"},
    {"SAS", "0x0102030405060708,0xFFFFFFFFFFFFFFFF,0x10002,SAS,Internal,Direct,0,0xAABBCCDD",
     SAS_HEAD "DDCCBBAA 0807060504030201 FFFFFFFFFFFFFFFF 0100 0200"},
    {"SasEx", "0x0102030405060708,0x1112131415161718,2,SAS,External,Direct,1",
     "03 16 1800 0102030405060708 1112131415161718 2200 0200"},
    {"SasEx", "1,2,3,SATA,Internal,Expanded,2,99",  // no reserved parameter
     "03 16 1800 0000000000000001 0000000000000002 5201 0300"},
    {"SasEx", "0,0,0,NoTopology", "03 16 1800 0000000000000000 0000000000000000 0000 0000"},
};

TEST(StorageNodesFromText, SasTopologyWords) {
  ExpectNodes(StorageNodesFromTextSasTopologyWords);
}

// The first piece goes into the last byte of the eight-byte field and each later one into the byte
// before it, so 01-02-03 ends the node with 03 02 01 and leaves the five bytes ahead of them zero.
// Once eight pieces are stored the field is full and a ninth is ignored.
const FromTextCase StorageNodesFromTextNvmeEuiPiecesFillTheFieldFromItsEnd[] = {
    {"NVMe", "1,00-01-02-03-04-05-06-07", "03 17 1000 01000000 0706050403020100"},
    {"NVMe", "0x10,01-02-03", "03 17 1000 10000000 0000000000 030201"},  // three pieces
    {"NVMe", "1,FF-1FF", "03 17 1000 01000000 000000000000 FFFF"},  // pieces keep their low byte
    {"NVMe", "1,0xAB--CD", "03 17 1000 01000000 0000000000 CD00AB"},  // empty piece is 0
    {"NVMe", "1,00-01-02-03-04-05-06-07-08", "03 17 1000 01000000 0706050403020100"},
    {"NVMe", "1,zz-01", "03 17 1000 01000000 000000000000 0100"},  // not hex: 0
};

TEST(StorageNodesFromText, NvmeEuiPiecesFillTheFieldFromItsEnd) {
  ExpectNodes(StorageNodesFromTextNvmeEuiPiecesFillTheFieldFromItsEnd);
}

// The named keywords fix the class byte, so their third and fourth parameters are subclass and
// protocol: UsbAudio(1,2,3,4) ends in 01 03 04. The three keywords with class FE fix the subclass
// too and take only a protocol. Fixed bytes stay as they are on empty text, while the open fields
// turn to all ones, as in FE 03 FF.
const FromTextCase UsbClassNodesFromTextPresetsAndDefaults[] = {
    {"UsbClass", ",,,,", "03 0F 0B00 FFFF FFFF FF FF FF"},  // empty: all ones
    {"UsbClass", "", "03 0F 0B00 FFFF FFFF FF FF FF"},
    {"UsbClass", "0x1234,0x5678,3,1,2", "03 0F 0B00 3412 7856 03 01 02"},
    {"UsbClass", "0,0,0,0,0", "03 0F 0B00 0000 0000 00 00 00"},  // 0 is not empty
    {"UsbClass", "0x12345,1,0x1FF,2,3", "03 0F 0B00 4523 0100 FF 02 03"},
    {"UsbAudio", "1,2,3,4", "03 0F 0B00 0100 0200 01 03 04"},
    {"UsbCDCControl", "1,2,3,4", "03 0F 0B00 0100 0200 02 03 04"},
    {"UsbHID", "1,2", "03 0F 0B00 0100 0200 03 FF FF"},
    {"UsbImage", "1,2,3,4", "03 0F 0B00 0100 0200 06 03 04"},
    {"UsbPrinter", "1,2,3,4", "03 0F 0B00 0100 0200 07 03 04"},
    {"UsbMassStorage", "1,2,3,4", "03 0F 0B00 0100 0200 08 03 04"},
    {"UsbHub", "1,2,3,4", "03 0F 0B00 0100 0200 09 03 04"},
    {"UsbCDCData", "1,2,3,4", "03 0F 0B00 0100 0200 0A 03 04"},
    {"UsbSmartCard", "1,2,3,4", "03 0F 0B00 0100 0200 0B 03 04"},
    {"UsbVideo", "1,2,3,4", "03 0F 0B00 0100 0200 0E 03 04"},
    {"UsbDiagnostic", "1,2,3,4", "03 0F 0B00 0100 0200 DC 03 04"},
    {"UsbWireless", "1,2,3,4", "03 0F 0B00 0100 0200 E0 03 04"},
    {"UsbDeviceFirmwareUpdate", "1,2,3", "03 0F 0B00 0100 0200 FE 01 03"},
    {"UsbIrdaBridge", "1,2,3", "03 0F 0B00 0100 0200 FE 02 03"},  // third is the protocol
    {"UsbTestAndMeasurement", "1,2,3", "03 0F 0B00 0100 0200 FE 03 03"},
    {"UsbTestAndMeasurement", "", "03 0F 0B00 FFFF FFFF FE 03 FF"},
};

TEST(UsbClassNodesFromText, PresetsAndDefaults) {
  ExpectNodes(UsbClassNodesFromTextPresetsAndDefaults);
}

// The serial is stored without a terminator, so the length is 10 + 2N: AB gives 14, or 0E00.
// Quotes are dropped only as a pair, when the serial has at least two characters and both the
// first and the last are quotes. A lone quote is first and last at once, so the length has to be
// checked as well, or that one character would be removed twice.
const FromTextCase UsbWwidNodeFromTextSerialNumbers[] = {
    // vendor, product, interface, serial; the node holds interface first
    {"UsbWwid", "0x1234,0x5678,2,\"AB\"", "03 10 0E00 0200 3412 7856 4100 4200"},  // quotes dropped
    {"UsbWwid", "1,2,3,AB", "03 10 0E00 0300 0100 0200 4100 4200"},
    {"UsbWwid", "1,2,3,AB,CD", "03 10 0E00 0300 0100 0200 4100 4200"},  // ends at a comma
    {"UsbWwid", "1,2,3,\"", "03 10 0C00 0300 0100 0200 2200"},   // one quote: kept
    {"UsbWwid", "1,2,3,\"\"", "03 10 0A00 0300 0100 0200"},       // empty in quotes
    {"UsbWwid", "1,2,3,\"AB", "03 10 1000 0300 0100 0200 2200 4100 4200"},  // unclosed: kept
    {"UsbWwid", "1,2,3,A\"", "03 10 0E00 0300 0100 0200 4100 2200"},
    {"UsbWwid", "1,2,3,\"\"\"", "03 10 0C00 0300 0100 0200 2200"},  // one pair dropped
    {"UsbWwid", "", "03 10 0A00 0000 0000 0000"},
};

TEST(UsbWwidNodeFromText, SerialNumbers) {
  ExpectNodes(UsbWwidNodeFromTextSerialNumbers);
}

// Both characters have a nonzero high byte, so a parser that narrowed them would be caught: U+20AC
// must be stored as AC 20 and U+0141 as 41 01.
TEST(UsbWwidNodeFromText, StoresWideCharactersWhole) {
  ParseOutcome Out = ParseExact(u"UsbWwid", std::u16string(u"1,2,3,\u20AC\u0141"));
  // This has to be an ASSERT, because the next line dereferences the optional, which is undefined
  // when it is empty.
  ASSERT_TRUE(Out.Node.has_value());
  // The literal is not passed through HexBytes as the table rows are, so it must be written just
  // as HexString prints it, with no spaces.
  EXPECT_EQ(HexString(*Out.Node), "03100E00030001000200AC204101");
}

// The quotes are dropped before the length is checked. 10 + 2N is even, so
// 65,534 is the longest node.
TEST(UsbWwidNodeFromText, RefusesNodesLongerThan65535Bytes) {
  // 32,763 characters would need 65,536 bytes, which wraps to 0 in the 16-bit length field. The
  // 1,500,000 character rows would need 3,000,010 bytes, which wraps to 50,890, a length that
  // looks valid, so the check must use the full size before it is narrowed. The quoted 32,762 row
  // would come to 65,538 bytes if its quotes were counted.
  const struct {
    const char *What;
    std::u16string Serial;
    std::size_t Length;  // 0: no node
  } Cases[] = {
      {"32762 characters", std::u16string(32762, u'S'), 65534},
      {"32763 characters", std::u16string(32763, u'S'), 0},
      {"32762 in quotes", std::u16string(u"\"").append(32762, u'S').append(u"\""), 65534},
      {"32763 in quotes", std::u16string(u"\"").append(32763, u'S').append(u"\""), 0},
      {"far too long", std::u16string(1500000, u'S'), 0},
      {"far too long in quotes", u"\"" + std::u16string(1500000, u'S') + u"\"", 0},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    // For a refused serial ExpectLength also checks that no block stays live, so a parser that
    // allocates before it refuses must free the block again.
    ExpectLength(u"UsbWwid", u"1,2,3," + Case.Serial, Case.Length);
  }
}

TEST(StorageNodes, GiveNoneWhenThePoolIsExhausted) {
  // Expected is left blank because ExpectNoNodeWithoutPool does not read it. These rows must stay
  // out of the gathered list, where a blank would be compared with a real node and counted as a
  // mismatch. UsbWwid is given a serial so that the allocation that fails is one sized from the
  // text.
  const FromTextCase Cases[] = {
      {"Ata", "", ""},        {"Scsi", "", ""},          {"Fibre", "", ""},
      {"FibreEx", "", ""},    {"I1394", "", ""},         {"USB", "", ""},
      {"I2O", "", ""},        {"Infiniband", "", ""},    {"SAS", "", ""},
      {"SasEx", "", ""},      {"NVMe", "", ""},          {"UFS", "", ""},
      {"SD", "", ""},         {"eMMC", "", ""},          {"Sata", "", ""},
      {"Unit", "", ""},       {"UsbWwid", "1,2,3,AB", ""},
      {"UsbClass", "", ""},   {"UsbAudio", "", ""},      {"UsbCDCControl", "", ""},
      {"UsbHID", "", ""},     {"UsbImage", "", ""},      {"UsbPrinter", "", ""},
      {"UsbMassStorage", "", ""}, {"UsbHub", "", ""},    {"UsbCDCData", "", ""},
      {"UsbSmartCard", "", ""},   {"UsbVideo", "", ""},  {"UsbDiagnostic", "", ""},
      {"UsbWireless", "", ""},    {"UsbDeviceFirmwareUpdate", "", ""},
      {"UsbIrdaBridge", "", ""},  {"UsbTestAndMeasurement", "", ""},
  };
  ExpectNoNodeWithoutPool(Cases);
}

}  // namespace

// Defined outside the unnamed namespace so that other test sources can link to it. A new table at
// namespace scope has to be appended here too, or its rows run only in this file's own tests.
std::vector<FromTextCase> MessagingStorageFromTextCases() {
  std::vector<FromTextCase> All;
  // This table is the only one gathered here with rows for Infiniband and Sata, and the suite that
  // uses the list expects a case for every keyword in the module's table.
  AppendCases(All, StorageNodesFromTextBuildTheirRecords);
  AppendCases(All, StorageNodesFromTextEmptyTextGivesZeroFields);
  AppendCases(All, StorageNodesFromTextSasTopologyWords);
  AppendCases(All, StorageNodesFromTextNvmeEuiPiecesFillTheFieldFromItsEnd);
  AppendCases(All, UsbClassNodesFromTextPresetsAndDefaults);
  AppendCases(All, UsbWwidNodeFromTextSerialNumbers);
  // The rows hold pointers to string literals, which live as long as the program, so the vector
  // can be copied and kept freely.
  return All;
}
