/*
 * Checks the bytes built from the text of hard drive, CD-ROM, GUID-only media, offset, RAM disk
 * and BBS boot nodes. A row gives a keyword, its parameter text and the whole expected node in
 * hex: type, subtype, 16-bit little-endian Length, then the fields. The tables serve twice, once
 * through ExpectNodes in the tests here and once through the collector at the end, which hands
 * them to the image test. Wide characters, size limits and an exhausted pool have tests of their
 * own outside those tables.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/from_text/cases.h"

namespace {

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C and the RAM disk kinds as stored.
#define ANY_GUID "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"
// The first three GUID fields are little-endian and the last eight bytes keep their text order:
// 8BE4DF61 becomes 61DFE48B, 93CA becomes CA93, 11D2 becomes D211. The macros are string literals,
// so they join the neighbouring hex text of a row.
#define ANY_GUID_BYTES "61DFE48B CA93 D211 AA0D00E098032B8C"
#define VIRTUAL_DISK_BYTES "5A53AB77 FC45 4B62 5560F7B281D1F96E"
// One RamDisk row spells this GUID out as 3D5ABD30-4175-87CE-6D64-D2ADE523C4BB and must match the
// VirtualCD node, which ties the stored order to the text order.
#define VIRTUAL_CD_BYTES "30BD5A3D 7541 CE87 6D64D2ADE523C4BB"
#define PERSISTENT_DISK_BYTES "C902EA5C 074D D369 269F4496FBE096F9"
#define PERSISTENT_CD_BYTES "88810108 CD42 48BB 100F5387D53DED3D"
// Sixteen zero bytes. In the HD rows it fills the 16-byte signature field, of which an MBR
// signature takes four bytes and a GUID all sixteen.
#define ZERO_GUID "00000000000000000000000000000000"

// PartitionNumber, PartitionStart, PartitionSize, Signature, MbrType,
// SignatureType.
const FromTextCase HdNodeFromTextFormatWordDecidesTheSignature[] = {
    {"HD", "1,MBR,0x12345678,0x800,0x100000",
     "04 01 2A00 01000000 0008000000000000 0000100000000000 78563412 000000000000000000000000 01 01"},
    {"HD", "2,GPT," ANY_GUID ",34,1000",
     "04 01 2A00 02000000 2200000000000000 E803000000000000" ANY_GUID_BYTES "02 02"},
    {"HD", "1,MBR,0x123456789A,0,0",  // the signature keeps its low 32 bits
     "04 01 2A00 01000000 0000000000000000 0000000000000000 9A785634 000000000000000000000000 01 01"},
    {"HD", "1,2," ANY_GUID ",0,0",  // a number: signature type only, signature not read
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "00 02"},
    {"HD", "1,0x101,0x12345678,0,0",
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "00 01"},
    {"HD", "0x100000003,0,0x12345678,18446744073709551615,0xFFFFFFFFFFFFFFFF",
     "04 01 2A00 03000000 FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF" ZERO_GUID "00 00"},
    {"HD", "", "04 01 2A00 00000000 0000000000000000 0000000000000000" ZERO_GUID "00 00"},
};

// Only the words MBR and GPT make the parser read the signature and set MbrType. A number goes by
// its low byte into SignatureType alone, so 0x101 gives 01 with MbrType 00. The partition number
// keeps its low 32 bits: 0x100000003 is stored as 3. Start and size are full 64-bit values.
TEST(HdNodeFromText, FormatWordDecidesTheSignature) {
  ExpectNodes(HdNodeFromTextFormatWordDecidesTheSignature);
}

// A bad signature never costs the node, which stays 0x2A bytes long. A recognised word still sets
// both type bytes when its signature is unreadable, whereas a near miss such as "mbr" or "GPT " is
// taken as a number and gives 0 for both.
const FromTextCase HdNodeFromTextMalformedSignaturesAndWords[] = {
    {"HD", "1,GPT,not-a-guid,0,0",  // bad GUID: zero signature, types still set
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "02 02"},
    {"HD", "1,MBR,xyz,0,0",  // no number: signature 0
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "01 01"},
    {"HD", "1,mbr,0x12345678,0,0",  // lower case is no word: signature type 0
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "00 00"},
    {"HD", "1,GPT ," ANY_GUID ",0,0",  // trailing blank
     "04 01 2A00 01000000 0000000000000000 0000000000000000" ZERO_GUID "00 00"},
};

TEST(HdNodeFromText, MalformedSignaturesAndWords) {
  ExpectNodes(HdNodeFromTextMalformedSignaturesAndWords);
}

// Missing parameters become zero instead of refusing the node. The CDROM partition number keeps
// its low 32 bits, so 0x100000002 is stored as 2. Offset has four zero bytes between the header
// and its two 64-bit values, and GUID digits may be in either case.
const FromTextCase MediaNodesFromTextNumbersAndGuids[] = {
    {"CDROM", "1,0x10,0x20", "04 02 1800 01000000 1000000000000000 2000000000000000"},
    {"CDROM", "0x100000002,16", "04 02 1800 02000000 1000000000000000 0000000000000000"},
    {"CDROM", "", "04 02 1800 00000000 0000000000000000 0000000000000000"},
    {"Media", ANY_GUID, "04 05 1400" ANY_GUID_BYTES},
    {"Media", "8be4df61-93ca-11d2-aa0d-00e098032b8c,1", "04 05 1400" ANY_GUID_BYTES},
    {"Fv", ANY_GUID, "04 07 1400" ANY_GUID_BYTES},
    {"FvFile", ANY_GUID, "04 06 1400" ANY_GUID_BYTES},
    {"Offset", "0x1000,0x1FFF", "04 08 1800 00000000 0010000000000000 FF1F000000000000"},
    {"Offset", "0x1000", "04 08 1800 00000000 0010000000000000 0000000000000000"},
    {"Offset", "", "04 08 1800 00000000 0000000000000000 0000000000000000"},
};

TEST(MediaNodesFromText, NumbersAndGuids) {
  ExpectNodes(MediaNodesFromTextNumbersAndGuids);
}

// A GUID is taken whole or not at all: one missing digit leaves sixteen zero bytes, not a partly
// filled field, and Length stays 0x14.
const FromTextCase MediaNodesFromTextMalformedGuidsStayZero[] = {
    {"Media", "", "04 05 1400" ZERO_GUID},
    {"Media", "{" ANY_GUID "}", "04 05 1400" ZERO_GUID},                     // braces
    {"Fv", "8BE4DF61-93CA-11D2-AA0D-00E098032B8", "04 07 1400" ZERO_GUID},    // one digit short
    {"FvFile", "8BE4DF61+93CA-11D2-AA0D-00E098032B8C", "04 06 1400" ZERO_GUID},  // '+' for '-'
};

TEST(MediaNodesFromText, MalformedGuidsStayZero) {
  ExpectNodes(MediaNodesFromTextMalformedGuidsStayZero);
}

// StartingAddress, EndingAddress, TypeGuid, Instance.
const FromTextCase RamDiskNodesFromTextKindsCarryTheirGuid[] = {
    {"RamDisk", "0x1000,0x1FFF,0,3D5ABD30-4175-87CE-6D64-D2ADE523C4BB",
     "04 09 2600 0010000000000000 FF1F000000000000" VIRTUAL_CD_BYTES "0000"},
    {"VirtualCD", "0x1000,0x1FFF,0",
     "04 09 2600 0010000000000000 FF1F000000000000" VIRTUAL_CD_BYTES "0000"},
    {"VirtualDisk", "0x100000000,0x1FFFFFFFF,1",
     "04 09 2600 0000000001000000 FFFFFFFF01000000" VIRTUAL_DISK_BYTES "0100"},
    {"PersistentVirtualDisk", "1,2,3", "04 09 2600 0100000000000000 0200000000000000" PERSISTENT_DISK_BYTES "0300"},
    {"PersistentVirtualCD", "1,2,0x10002",  // instance keeps its low 16 bits
     "04 09 2600 0100000000000000 0200000000000000" PERSISTENT_CD_BYTES "0200"},
    {"VirtualDisk", "1,2,3," ANY_GUID,  // a fourth parameter is ignored
     "04 09 2600 0100000000000000 0200000000000000" VIRTUAL_DISK_BYTES "0300"},
    {"RamDisk", "1,2,3," ANY_GUID, "04 09 2600 0100000000000000 0200000000000000" ANY_GUID_BYTES "0300"},
    {"RamDisk", "1,2,3,not-a-guid", "04 09 2600 0100000000000000 0200000000000000" ZERO_GUID "0300"},
    {"RamDisk", "", "04 09 2600 0000000000000000 0000000000000000" ZERO_GUID "0000"},
    {"VirtualCD", "", "04 09 2600 0000000000000000 0000000000000000" VIRTUAL_CD_BYTES "0000"},
};

// Length is 0x26: header 4, two addresses of 8, GUID 16, instance 2. RamDisk takes its GUID from
// the fourth parameter, while the four named kinds supply their own. That is why empty text gives
// a zero GUID for RamDisk but the usual one for VirtualCD.
TEST(RamDiskNodesFromText, KindsCarryTheirGuid) {
  ExpectNodes(RamDiskNodesFromTextKindsCarryTheirGuid);
}

// DeviceType, StatusFlag, Description and its NUL.
const FromTextCase BbsNodeFromTextDeviceTypeWordsAndNumbers[] = {
    {"BBS", "Floppy,A,1", "05 01 0A00 0100 0100 41 00"},
    {"BBS", "HD,Disk,0", "05 01 0D00 0200 0000 4469736B 00"},
    {"BBS", "CDROM,CD,0", "05 01 0B00 0300 0000 4344 00"},
    {"BBS", "PCMCIA,P,0", "05 01 0A00 0400 0000 50 00"},
    {"BBS", "USB,Boot Stick,0x10001", "05 01 1300 0500 0100 426F6F7420537469636B 00"},
    {"BBS", "Network,PXE,0", "05 01 0C00 0600 0000 505845 00"},
    {"BBS", "0x80,X,0", "05 01 0A00 8000 0000 58 00"},
    {"BBS", "network,X,0", "05 01 0A00 0000 0000 58 00"},  // lower case: no word, no number
    {"BBS", "Network,,0", "05 01 0900 0600 0000 00"},     // empty description: just the NUL
    {"BBS", "", "05 01 0900 0000 0000 00"},
};

// Length is 8 + characters + 1, so "Boot Stick" gives 8 + 10 + 1 = 0x13. The words Floppy to
// Network store 1 to 6 and must match in case. The status keeps its low 16 bits: 0x10001 is stored
// as 1.
TEST(BbsNodeFromText, DeviceTypeWordsAndNumbers) {
  ExpectNodes(BbsNodeFromTextDeviceTypeWordsAndNumbers);
}

// U+00C4 becomes C4 and U+0142 becomes 42, one byte a character, so Length is 8 + 2 + 1 = 0x0B.
TEST(BbsNodeFromText, DescriptionTakesTheLowByteOfEachCharacter) {
  ParseOutcome Out = ParseExact(u"BBS", std::u16string(u"USB,\u00C4\u0142,0"));
  ASSERT_TRUE(Out.Node.has_value());
  EXPECT_EQ(HexString(*Out.Node), HexString(HexBytes("05 01 0B00 0500 0000 C442 00")));
}

// 8 + 65526 + 1 is exactly 65535, the largest value the 16-bit Length holds. One character more
// must give no node, neither a shortened description nor a wrapped Length.
TEST(BbsNodeFromText, RefusesNodesLongerThan65535Bytes) {
  const struct {
    std::size_t Characters;
    std::size_t Length;  // 0: no node
  } Cases[] = {
      {65526, 65535},
      {65527, 0},
      {3000000, 0},  // far beyond any node, and beyond the text limit
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Characters) + " description characters");
    ExpectLength(u"BBS", u"USB," + std::u16string(Case.Characters, u'd') + u",1", Case.Length);
  }
}

// The status comes after the long description in the text, so finding 0x22 in the node shows that
// reading went on correctly past all 65526 characters.
TEST(BbsNodeFromText, TheLongestNodeKeepsItsDescription) {
  ParseOutcome Out = ParseExact(u"BBS", u"Network," + std::u16string(65526, u'd') + u",0x22");
  ASSERT_TRUE(Out.Node.has_value());
  ASSERT_EQ(Out.Node->size(), 65535u);
  EXPECT_EQ(HexString(Bytes(Out.Node->begin(), Out.Node->begin() + 8)), "0501FFFF06002200");
  // Leaves out the 8 leading bytes and the final NUL, so exactly 65526 description bytes are
  // compared.
  EXPECT_EQ(Bytes(Out.Node->begin() + 8, Out.Node->end() - 1), Bytes(65526, 'd'));
  EXPECT_EQ(Out.Node->back(), 0);
}

// The texts are well formed, so the empty pool is the only reason for getting no node, and
// Expected stays empty. Each keyword of the tables above appears once; a new keyword needs a row
// here too.
TEST(MediaAndBbsNodes, GiveNoneWhenThePoolIsExhausted) {
  const FromTextCase Cases[] = {
      {"HD", "1,MBR,1,0,0", ""},  {"CDROM", "1,2,3", ""},     {"Media", ANY_GUID, ""},
      {"Fv", ANY_GUID, ""},       {"FvFile", ANY_GUID, ""},   {"Offset", "1,2", ""},
      {"RamDisk", "1,2,3", ""},   {"VirtualDisk", "1,2,3", ""}, {"VirtualCD", "1,2,3", ""},
      {"PersistentVirtualDisk", "1,2,3", ""}, {"PersistentVirtualCD", "1,2,3", ""},
      {"BBS", "Network,PXE,0", ""},
  };
  ExpectNoNodeWithoutPool(Cases);
}

}  // namespace

// Defined outside the unnamed namespace so that other test files can link to it, while the tables
// themselves are visible only here. A new table must be appended as well as tested above, or the
// image's parsers are never run on its rows.
std::vector<FromTextCase> MediaBbsFromTextCases() {
  std::vector<FromTextCase> All;
  AppendCases(All, HdNodeFromTextFormatWordDecidesTheSignature);
  AppendCases(All, HdNodeFromTextMalformedSignaturesAndWords);
  AppendCases(All, MediaNodesFromTextNumbersAndGuids);
  AppendCases(All, MediaNodesFromTextMalformedGuidsStayZero);
  AppendCases(All, RamDiskNodesFromTextKindsCarryTheirGuid);
  AppendCases(All, BbsNodeFromTextDeviceTypeWordsAndNumbers);
  return All;
}
