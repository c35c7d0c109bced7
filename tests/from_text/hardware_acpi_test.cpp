/*
 * Checks the device path nodes that the hardware and ACPI keywords build from their text
 * parameters. Most tests hand a table of keyword, parameters and expected node bytes to
 * ExpectNodes; the others call ParseExact or ExpectLength for what a table row shows badly, such
 * as failed allocations, very long texts and reads at the end of a text. The tables are private to
 * this file, and the function at the end joins them into one vector so that other test files can
 * run the same rows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/from_text/cases.h"

namespace {

// The expected bytes start with type, subtype and a little-endian length that counts this 4-byte
// header too. For MemoryMapped, 4 + 4 + 8 + 8 = 24, hence 1800. Values wider than their field keep
// the low bytes, so 0x100000001 becomes 01000000 in the 4-byte first field.
const FromTextCase HardwareNodesFromTextBuildTheirRecords[] = {
    {"Pci", "0x1F,2", "01 01 0600 02 1F"},  // device first in text, function first in node
    {"Pci", "0x120,0", "01 01 0600 00 20"},  // device keeps its low byte
    {"Pci", "31,7", "01 01 0600 07 1F"},
    {"PcCard", "5", "01 02 0500 05"},
    {"MemoryMapped", "11,0x1000,0x1FFF",
     "01 03 1800 0B000000 0010000000000000 FF1F000000000000"},
    {"MemoryMapped", "0x100000001,0xFFFFFFFFFFFFFFFF,18446744073709551615",
     "01 03 1800 01000000 FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"},
    {"Ctrl", "0x12345678", "01 05 0800 78563412"},
    {"BMC", "1,1000", "01 06 0D00 01 0010000000000000"},  // hex without a prefix
    {"BMC", "2,0x1000", "01 06 0D00 02 0010000000000000"},
    {"BMC", "0x101,FEDCBA9876543210", "01 06 0D00 01 1032547698BADCFE"},
};

TEST(HardwareNodesFromText, BuildTheirRecords) {
  ExpectNodes(HardwareNodesFromTextBuildTheirRecords);
}

// A missing parameter counts as 0 and never shortens the node: these lengths equal those of the
// filled rows above.
const FromTextCase HardwareNodesFromTextEmptyTextGivesZeroFields[] = {
    {"Pci", "", "01 01 0600 00 00"},
    {"PcCard", "", "01 02 0500 00"},
    {"MemoryMapped", "", "01 03 1800 00000000 0000000000000000 0000000000000000"},
    {"Ctrl", "", "01 05 0800 00000000"},
    {"BMC", "", "01 06 0D00 00 0000000000000000"},
};

TEST(HardwareNodesFromText, EmptyTextGivesZeroFields) {
  ExpectNodes(HardwareNodesFromTextEmptyTextGivesZeroFields);
}

// The ID packs three letters into the low 16 bits, 5 bits each with A as 1, and the product number
// into the high 16. PNP is 16 << 10 | 14 << 5 | 16 = 0x41D0, stored as D0 41, and product 0A03
// follows as 03 0A. From PciRoot on, the keyword itself supplies the ID and the text gives only
// the last field.
const FromTextCase AcpiNodesFromTextBuildTheirRecords[] = {
    {"Acpi", "PNP0A03,0", "02 01 0C00 D041030A 00000000"},
    {"Acpi", "pnp0a03,1", "02 01 0C00 D041030A 01000000"},   // lower case packs the same
    {"Acpi", "PNP10A03,0x10", "02 01 0C00 D041030A 10000000"},  // five digits: low four count
    {"Acpi", "PNP0x0A03,0", "02 01 0C00 D041030A 00000000"},  // 0x prefix on the product
    {"Acpi", "PNP1FFFFFFFFFFFFFFFF,0", "02 01 0C00 D041FFFF 00000000"},  // overflow: all ones
    {"Acpi", "PNP", "02 01 0C00 D0410000 00000000"},           // no product number
    {"Acpi", "@@@1234,0", "02 01 0C00 00003412 00000000"},     // 0x40 packs to 0
    {"Acpi", "ABC0001,", "02 01 0C00 43040100 00000000"},
    {"PciRoot", "0", "02 01 0C00 D041030A 00000000"},
    {"PciRoot", "0x12345678", "02 01 0C00 D041030A 78563412"},
    {"PcieRoot", "1", "02 01 0C00 D041080A 01000000"},
    {"Floppy", "", "02 01 0C00 D0410406 00000000"},
    {"Keyboard", "2", "02 01 0C00 D0410103 02000000"},
    {"Serial", "3", "02 01 0C00 D0410105 03000000"},
    {"ParallelPort", "4,5", "02 01 0C00 D0410104 04000000"},  // one parameter only
};

TEST(AcpiNodesFromText, BuildTheirRecords) {
  ExpectNodes(AcpiNodesFromTextBuildTheirRecords);
}

// An ID text shorter than three characters packs what it has; missing letters
// and the product number count as 0.
const FromTextCase AcpiNodesFromTextShortIdTextsPackWhatTheyHave[] = {
    {"Acpi", "", "02 01 0C00 00000000 00000000"},
    {"Acpi", "P", "02 01 0C00 00400000 00000000"},
    {"Acpi", "PN", "02 01 0C00 C0410000 00000000"},
    {"Acpi", "PN,7", "02 01 0C00 C0410000 07000000"},
    {"Acpi", "PNPxyz", "02 01 0C00 D0410000 00000000"},  // no hex digits: product 0
    {"AcpiExp", "PN,P,", "02 02 1300 C0410000 00000000 00400000 000000"},
};

// Each letter keeps its own bit position however short the text is. A lone P still goes to the top
// group, 16 << 10 = 0x4000, stored as 00 40, and PN adds 14 << 5 to give 0x41C0, stored as C0 41.
TEST(AcpiNodesFromText, ShortIdTextsPackWhatTheyHave) {
  ExpectNodes(AcpiNodesFromTextShortIdTextsPackWhatTheyHave);
}

// The header and three 4-byte numbers take 16 bytes, and three NUL-terminated strings follow, so
// even an empty text gives 16 + 3 = 19 (0x13) bytes. The numbers are reordered like the strings:
// the text has CID before UID, the node UID before CID. The CID "0" packs to 0x4000 because the
// low five bits of the character 0 are 16, the same as those of P.
const FromTextCase AcpiNodesFromTextAcpiExStoresStringsHidUidCid[] = {
    {"AcpiEx", "", "02 02 1300 00000000 00000000 00000000 000000"},
    {"AcpiEx", ",,,,,", "02 02 1300 00000000 00000000 00000000 000000"},
    // Text order HID, CID, UID, HIDSTR, CIDSTR, UIDSTR; node order of the
    // strings HID, UID, CID.
    {"AcpiEx", "PNP0A03,PNP0A08,5,HID,CID,UID",
     "02 02 1C00 D041030A 05000000 D041080A 48494400 55494400 43494400"},
    // A CID of "0" is an ID text like any other here.
    {"AcpiEx", "PNP0A03,0,0,,,ABC", "02 02 1600 D041030A 00000000 00400000 00 41424300 00"},
    {"AcpiEx", "PNP0A03,,,H,,", "02 02 1400 D041030A 00000000 00000000 4800 00 00"},
};

TEST(AcpiNodesFromText, AcpiExStoresStringsHidUidCid) {
  ExpectNodes(AcpiNodesFromTextAcpiExStoresStringsHidUidCid);
}

// U+0141 and U+2042 are stored as 41 and 42, their high bytes dropped. The length is therefore 19
// + 2 = 21 (0x15), one byte for each character and not two.
TEST(AcpiNodesFromText, AcpiExStoresTheLowByteOfEachCharacter) {
  ParseOutcome Out = ParseExact(u"AcpiEx", std::u16string(u",,,\u0141\u2042,,"));
  ASSERT_TRUE(Out.Node.has_value());
  EXPECT_EQ(HexString(*Out.Node), "02021500" "000000000000000000000000" "41420000" "00");
}

// The text order is HID, CID, UID string. The numeric UID stays 0, and the empty HID and CID
// strings still take one NUL each, before and after the UID string. Unlike in AcpiEx, the CID
// texts "0" and "0PNP" both give a CID of 0 here instead of being packed as letters.
const FromTextCase AcpiNodesFromTextAcpiExpStoresOnlyTheUidString[] = {
    {"AcpiExp", "PNP0A03,0,UID1", "02 02 1700 D041030A 00000000 00000000 00 55494431 00 00"},
    {"AcpiExp", "PNP0A03,PNP0A08,X", "02 02 1400 D041030A 00000000 D041080A 00 5800 00"},
    {"AcpiExp", "PNP0A03,,abc", "02 02 1600 D041030A 00000000 00000000 00 61626300 00"},
    {"AcpiExp", "PNP0A03,0PNP,abc", "02 02 1600 D041030A 00000000 00000000 00 61626300 00"},
    {"AcpiExp", "", "02 02 1300 00000000 00000000 00000000 000000"},
};

TEST(AcpiNodesFromText, AcpiExpStoresOnlyTheUidString) {
  ExpectNodes(AcpiNodesFromTextAcpiExpStoresOnlyTheUidString);
}

// The length is 4 + 4 for each address, so three addresses give 16 (0x10). The node holds at least
// one address: when the first is empty, a zero takes its place and the length is 8.
const FromTextCase AcpiNodesFromTextAcpiAdrTakesAddressesUpToTheFirstEmptyOne[] = {
    {"AcpiAdr", "1,2,3", "02 03 1000 01000000 02000000 03000000"},
    {"AcpiAdr", "0x80010100", "02 03 0800 00010180"},
    {"AcpiAdr", "0x1FFFFFFFF", "02 03 0800 FFFFFFFF"},  // keeps 32 bits
    {"AcpiAdr", "1,,3", "02 03 0800 01000000"},         // stops at the empty second
    {"AcpiAdr", ",5", "02 03 0800 00000000"},           // empty first: no address
    {"AcpiAdr", "", "02 03 0800 00000000"},
    {"AcpiAdr", "7,8,", "02 03 0C00 07000000 08000000"},
};

TEST(AcpiNodesFromText, AcpiAdrTakesAddressesUpToTheFirstEmptyOne) {
  ExpectNodes(AcpiNodesFromTextAcpiAdrTakesAddressesUpToTheFirstEmptyOne);
}

TEST(HardwareAndAcpiNodes, GiveNoneWhenThePoolIsExhausted) {
  // One row for each keyword used in the tables above. The node text is empty because no node is
  // expected.
  const FromTextCase Cases[] = {
      {"Pci", "1,2", ""},       {"PcCard", "1", ""},         {"MemoryMapped", "1,2,3", ""},
      {"Ctrl", "1", ""},        {"BMC", "1,2", ""},          {"Acpi", "PNP0A03,0", ""},
      {"PciRoot", "0", ""},     {"PcieRoot", "0", ""},       {"Floppy", "0", ""},
      {"Keyboard", "0", ""},    {"Serial", "0", ""},         {"ParallelPort", "0", ""},
      {"AcpiEx", "A,B,1,C,D,E", ""}, {"AcpiExp", "A,B,C", ""}, {"AcpiAdr", "1,2", ""},
  };
  ExpectNoNodeWithoutPool(Cases);
}

// The first allocation is the node, each later one a growth step; whichever
// fails, the node built so far is released.
TEST(AcpiNodesFromText, AcpiAdrReleasesTheNodeWhenAGrowthFails) {
  // The text "1,2,3" needs one node and two growth steps, so 2 and 3 make each growth fail in
  // turn. Failure of the first allocation is covered by the pool test above.
  for (std::size_t FailFrom = 2; FailFrom <= 3; FailFrom++) {
    SCOPED_TRACE(FailFrom);
    ParseOutcome Out = ParseExact(u"AcpiAdr", std::string("1,2,3"), FailFrom);
    EXPECT_FALSE(Out.Node.has_value());
    // A missing node alone does not show what became of its block, so the pool counts must be zero
    // as well.
    EXPECT_EQ(Out.LeakedBlocks, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
  }
}

// With the piece "1,", the result ends in a comma. The empty parameter after it ends the address
// list and adds no address, so Count is exactly the number of addresses.
std::u16string Repeat(const char16_t *Piece, std::size_t Count) {
  std::u16string Out;
  for (std::size_t I = 0; I < Count; I++) {
    Out += Piece;
  }
  return Out;
}

// The growing ACPI nodes give no node once Length would pass 65,535. AcpiAdr
// grows in steps of 4, so 65,532 is its longest node.
TEST(AcpiNodesFromText, RefuseNodesLongerThan65535Bytes) {
  // Both string nodes have 19 fixed bytes, the three NULs included, which leaves 65,535 - 19 =
  // 65,516 characters for all strings together, as in 30,000 + 30,000 + 5,516. One more gives no
  // node. For AcpiAdr, 4 + 4 * 16,382 = 65,532 fits, while one more address makes 65,536.
  const struct {
    const char *What;
    const char16_t *Keyword;
    std::u16string Text;
    std::size_t Length;  // 0: no node
  } Cases[] = {
      {"AcpiEx HIDSTR", u"AcpiEx", u",,,," + std::u16string(65516, u'H'), 65535},
      {"AcpiEx HIDSTR", u"AcpiEx", u",,,," + std::u16string(65517, u'H'), 0},
      {"AcpiEx three strings", u"AcpiEx",
       u",,," + std::u16string(30000, u'H') + u"," + std::u16string(30000, u'C') + u"," +
           std::u16string(5516, u'U'),
       65535},
      {"AcpiEx three strings", u"AcpiEx",
       u",,," + std::u16string(30000, u'H') + u"," + std::u16string(30000, u'C') + u"," +
           std::u16string(5517, u'U'),
       0},
      {"AcpiEx huge strings", u"AcpiEx",
       u",,," + std::u16string(2000000, u'H') + u"," + std::u16string(2000000, u'C') + u"," +
           std::u16string(2000000, u'U'),
       0},
      {"AcpiExp UIDSTR", u"AcpiExp", u",," + std::u16string(65516, u'U'), 65535},
      {"AcpiExp UIDSTR", u"AcpiExp", u",," + std::u16string(65517, u'U'), 0},
      {"AcpiAdr 16382 addresses", u"AcpiAdr", Repeat(u"1,", 16382), 65532},
      {"AcpiAdr 16383 addresses", u"AcpiAdr", Repeat(u"1,", 16383), 0},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ExpectLength(Case.Keyword, Case.Text, Case.Length);
  }
}

TEST(AcpiNodesFromText, TheLongestAcpiExNodeKeepsItsStringsInNodeOrder) {
  // 1 + 65,514 + 1 characters fill the node exactly. HIDSTR and UIDSTR with their NULs take
  // offsets 16 to 19, so the long CIDSTR, though before UIDSTR in the text, runs from 20 to 65,533
  // with its NUL at 65,534.
  ParseOutcome Out = ParseExact(u"AcpiEx", u",,,H," + std::u16string(65514, u'C') + u",U");
  ASSERT_TRUE(Out.Node.has_value());
  const Bytes &Node = *Out.Node;
  // This must stop the test on a wrong size, since the checks below index up to the last byte.
  ASSERT_EQ(Node.size(), 65535u);
  EXPECT_EQ(HexString(Bytes(Node.begin() + 16, Node.begin() + 20)), "48005500");
  EXPECT_EQ(Node[20], 'C');
  EXPECT_EQ(Node[65533], 'C');
  EXPECT_EQ(Node[65534], 0);
}

// The ID text lies at the very end of an exact-size block, so AddressSanitizer
// reports any read past its NUL.
TEST(AcpiNodesFromText, ShortIdTextIsNotReadPastItsEnd) {
  // The texts end before each of the three letters in turn and, with PNP, right where the product
  // number would start. No comma follows, so the NUL is the last character of the block.
  for (const char16_t *Text : {u"", u"P", u"PN", u"PNP"}) {
    SCOPED_TRACE(Narrow(Text));
    for (const char16_t *Keyword : {u"Acpi", u"AcpiEx", u"AcpiExp"}) {
      ParseOutcome Out = ParseExact(Keyword, std::u16string(Text));
      EXPECT_TRUE(Out.Node.has_value());
    }
  }
}

}  // namespace

// Defined outside the unnamed namespace to match the declaration in cases.h. A new table of nodes
// must be appended here too, or the callers of this function will not run it. The tables inside
// the tests stay out, because they expect no node or only a length.
std::vector<FromTextCase> HardwareAcpiFromTextCases() {
  std::vector<FromTextCase> All;
  AppendCases(All, HardwareNodesFromTextBuildTheirRecords);
  AppendCases(All, HardwareNodesFromTextEmptyTextGivesZeroFields);
  AppendCases(All, AcpiNodesFromTextBuildTheirRecords);
  AppendCases(All, AcpiNodesFromTextShortIdTextsPackWhatTheyHave);
  AppendCases(All, AcpiNodesFromTextAcpiExStoresStringsHidUidCid);
  AppendCases(All, AcpiNodesFromTextAcpiExpStoresOnlyTheUidString);
  AppendCases(All, AcpiNodesFromTextAcpiAdrTakesAddressesUpToTheFirstEmptyOne);
  return All;
}
