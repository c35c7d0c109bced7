#include <gtest/gtest.h>

#include <string>

#include "tests/from_text/cases.h"

namespace {

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C as stored.
#define TEST_GUID_BYTES "61DFE48B CA93 D211 AA0D00E098032B8C"
#define TEST_GUID "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"

const FromTextCase GenericNodeFromTextBuildsRawNodes[] = {
    {"Path", "1,1,0A0B", "01 01 0600 0A0B"},   // data bytes in text order
    {"Path", "1", "01 00 0400"},               // type only: subtype 0, no data
    {"Path", "", "00 00 0400"},
    {"Path", "0x7F,0xFF", "7F FF 0400"},
    {"Path", "0x101,0x102,AB", "01 02 0500 AB"},  // type and subtype keep 8 bits
    {"Path", "3,10,ab,CD", "03 0A 0500 AB"},      // lower case; a third comma ends the data
    {"HardwarePath", "1,ABCDE", "01 01 0600 ABCD"},  // odd digit count drops the last
    {"HardwarePath", "2,A", "01 02 0400"},
    {"HardwarePath", "0x10,00FF", "01 10 0600 00FF"},
    {"AcpiPath", "5,DEADBEEF", "02 05 0800 DEADBEEF"},
    {"Msg", "0x1F,01", "03 1F 0500 01"},
    {"MediaPath", "4,", "04 04 0400"},
    {"BbsPath", "1,FF", "05 01 0500 FF"},
};

TEST(GenericNodeFromText, BuildsRawNodes) {
  ExpectNodes(GenericNodeFromTextBuildsRawNodes);
}

const FromTextCase GenericNodeFromTextMalformedDataKeepsTheLengthWithZeroBytes[] = {
    {"HardwarePath", "2,0x12", "01 02 0600 0000"},    // a 0x prefix is a bad digit
    {"HardwarePath", "2,12G4", "01 02 0600 0000"},    // G is not a hex digit
    {"Msg", "1, AB", "03 01 0500 00"},                // a leading blank is a bad digit
    {"MediaPath", "1,AB-CD", "04 01 0600 0000"},      // - is a bad digit
};

TEST(GenericNodeFromText, MalformedDataKeepsTheLengthWithZeroBytes) {
  ExpectNodes(GenericNodeFromTextMalformedDataKeepsTheLengthWithZeroBytes);
}

const FromTextCase VendorNodeFromTextBuildsVendorNodes[] = {
    {"VenHw", TEST_GUID, "01 04 1400" TEST_GUID_BYTES},  // GUID only: no data
    {"VenHw", TEST_GUID ",0102", "01 04 1600" TEST_GUID_BYTES "0102"},
    {"VenHw", "8be4df61-93ca-11d2-aa0d-00e098032b8c,ff", "01 04 1500" TEST_GUID_BYTES "FF"},
    {"VenMsg", TEST_GUID ",A0B1C2", "03 0A 1700" TEST_GUID_BYTES "A0B1C2"},
    // "VenMsg" treats the SAS GUID like any other.
    {"VenMsg", "D487DDB4-008B-11D9-AFDC-001083FFCA4D,01",
     "03 0A 1500 B4DD87D4 8B00 D911 AFDC001083FFCA4D 01"},
    {"VenMedia", TEST_GUID ",00", "04 03 1500" TEST_GUID_BYTES "00"},
    {"VenHw", "", "01 04 1400 00000000000000000000000000000000"},
    {"VenHw", TEST_GUID ",0102,0304", "01 04 1600" TEST_GUID_BYTES "0102"},  // extra ignored
};

TEST(VendorNodeFromText, BuildsVendorNodes) {
  ExpectNodes(VendorNodeFromTextBuildsVendorNodes);
}

const FromTextCase VendorNodeFromTextMalformedTextLeavesItsFieldZero[] = {
    // Bad GUID: zero GUID, the data is still converted.
    {"VenHw", "XYZ,0102", "01 04 1600 00000000000000000000000000000000 0102"},
    {"VenHw", "{" TEST_GUID "},01", "01 04 1500 00000000000000000000000000000000 01"},
    // Odd digit count: a byte for the last digit, but all data stays zero.
    {"VenHw", TEST_GUID ",012", "01 04 1600" TEST_GUID_BYTES "0000"},
    {"VenMedia", TEST_GUID ",1", "04 03 1500" TEST_GUID_BYTES "00"},
    // 0x prefix counts as bad digits.
    {"VenMsg", TEST_GUID ",0x12", "03 0A 1600" TEST_GUID_BYTES "0000"},
    // G is not a hex digit: full length, all data zero.
    {"VenHw", TEST_GUID ",01G2", "01 04 1600" TEST_GUID_BYTES "0000"},
};

TEST(VendorNodeFromText, MalformedTextLeavesItsFieldZero) {
  ExpectNodes(VendorNodeFromTextMalformedTextLeavesItsFieldZero);
}

TEST(GenericAndVendorNodes, GiveNoneWhenThePoolIsExhausted) {
  const FromTextCase Cases[] = {
      {"Path", "1,1,00", ""},      {"HardwarePath", "1,00", ""}, {"AcpiPath", "1", ""},
      {"Msg", "1", ""},            {"MediaPath", "1", ""},       {"BbsPath", "1", ""},
      {"VenHw", TEST_GUID, ""},    {"VenMsg", TEST_GUID, ""},    {"VenMedia", TEST_GUID, ""},
  };
  ExpectNoNodeWithoutPool(Cases);
}

// Data that would push Length past 65,535 gives no node instead of a
// truncated one.
TEST(GenericAndVendorNodes, RefuseNodesLongerThan65535Bytes) {
  const struct {
    const char *Keyword;
    const char *Prefix;  // parameters before the data
    std::size_t Digits;
    std::size_t Length;  // 0: no node
  } Cases[] = {
      {"Path", "1,2,", 131062, 65535},
      {"Path", "1,2,", 131063, 65535},  // the odd digit is dropped
      {"Path", "1,2,", 131064, 0},
      {"HardwarePath", "1,", 131062, 65535},
      {"HardwarePath", "1,", 131064, 0},
      {"AcpiPath", "1,", 131062, 65535},
      {"AcpiPath", "1,", 131064, 0},
      {"Msg", "1,", 131062, 65535},
      {"Msg", "1,", 131064, 0},
      {"MediaPath", "1,", 131062, 65535},
      {"MediaPath", "1,", 131064, 0},
      {"BbsPath", "1,", 131062, 65535},
      {"BbsPath", "1,", 131064, 0},
      {"BbsPath", "1,", 3000000, 0},  // far beyond any node, and beyond the text limit
      {"VenHw", TEST_GUID ",", 131030, 65535},
      {"VenHw", TEST_GUID ",", 131029, 65535},  // odd: rounds up to the same length
      {"VenHw", TEST_GUID ",", 131031, 0},
      {"VenHw", TEST_GUID ",", 131032, 0},
      {"VenMsg", TEST_GUID ",", 131030, 65535},
      {"VenMsg", TEST_GUID ",", 131031, 0},
      {"VenMedia", TEST_GUID ",", 131030, 65535},
      {"VenMedia", TEST_GUID ",", 131032, 0},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Keyword) + " with " + std::to_string(Case.Digits) + " digits");
    ExpectLength(Utf16(Case.Keyword), Utf16(Case.Prefix) + std::u16string(Case.Digits, u'A'),
                 Case.Length);
  }
}

TEST(GenericAndVendorNodes, TheLongestNodeKeepsAllItsData) {
  ParseOutcome Out = ParseExact(u"Msg", u"7," + std::u16string(131062, u'5'));
  ASSERT_TRUE(Out.Node.has_value());
  ASSERT_EQ(Out.Node->size(), 65535u);
  EXPECT_EQ(HexString(Bytes(Out.Node->begin(), Out.Node->begin() + 4)), "0307FFFF");
  EXPECT_EQ(Bytes(Out.Node->begin() + 4, Out.Node->end()), Bytes(65531, 0x55));
}

}  // namespace

std::vector<FromTextCase> GenericVendorFromTextCases() {
  std::vector<FromTextCase> All;
  AppendCases(All, GenericNodeFromTextBuildsRawNodes);
  AppendCases(All, GenericNodeFromTextMalformedDataKeepsTheLengthWithZeroBytes);
  AppendCases(All, VendorNodeFromTextBuildsVendorNodes);
  AppendCases(All, VendorNodeFromTextMalformedTextLeavesItsFieldZero);
  return All;
}
