// Media and BBS nodes to text, from hand-built nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "tests/to_text/flag_text_case.h"
#include "tests/to_text/node_text_case.h"

namespace {

// Checks the exact text of disk, CD, file path, GUID, offset, RAM disk and BBS nodes. Builders
// assemble each body from hex fields already in stored byte order and fix or default the fields
// that few cases vary. The tables then give ExpectNodeTexts a node, the display flag and the
// expected text. The shortcut flag is tried separately, on a RAM disk node, and the last test
// parses texts back into bytes.
constexpr std::uint8_t Media = 0x04;
constexpr std::uint8_t Bbs = 0x05;

// BodyHex starts after the node header, so it holds neither type, subtype nor length.
Bytes MediaNode(std::uint8_t SubType, const std::string &BodyHex) {
  return MakeNode(Media, SubType, HexBytes(BodyHex));
}

// Count is in bytes, two digits each: Zeros(12) is 24 digits.
std::string Zeros(std::size_t Count) { return std::string(2 * Count, '0'); }

// Adds no terminator; BbsNode appends its own 00.
std::string AsciiHex(const std::string &Text) { return HexString(Bytes(Text.begin(), Text.end())); }

// A GUID in its 8-4-4-4-12 text form to its 16 stored bytes (the first three
// fields little-endian), as hex.
std::string GuidHex(const std::string &Text) {
  // Without the hyphens there are 32 digits, and the groups start at digits 0, 8, 12 and 16.
  // Inside this namespace the function hides the GuidHex of flag_text_case.h.
  std::string Digits;
  for (char C : Text) {
    if (C != '-') {
      Digits += C;
    }
  }
  // At counts digits but Count counts bytes: Reversed(8, 2) on the digits of SampleGuid turns 93CA
  // into CA93.
  auto Reversed = [&](std::size_t At, std::size_t Count) {
    std::string Out;
    // Testing before the decrement lets the unsigned index run from Count - 1 down to 0 without
    // the body seeing a wrapped value.
    for (std::size_t I = Count; I-- > 0;) {
      Out += Digits.substr(At + 2 * I, 2);
    }
    return Out;
  };
  // SampleGuid becomes 61DFE48BCA93D211AA0D00E098032B8C; the last eight bytes keep their text
  // order.
  return Reversed(0, 4) + Reversed(8, 2) + Reversed(12, 2) + Digits.substr(16);
}

// Upper case on purpose, since expected texts join it in unchanged and GUIDs print in upper case.
const std::string SampleGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C";

// Body: partition number, start, size, signature, MBR type, signature type.
Bytes Hd(const std::string &Number, const std::string &Signature, const std::string &MbrType,
         const std::string &SignatureType, const std::string &Start = "0008000000000000") {
  // The size is fixed at 0x100000 and the start defaults to 0x800. Signature must fill all 16
  // bytes, or the two type bytes after it shift.
  return MediaNode(0x01, Number + Start + "0000100000000000" + Signature + MbrType + SignatureType);
}

// Signature type 1 prints the first four bytes as an eight-digit number and type 2 prints a GUID.
// Any other type prints its own decimal value and 0 for the signature. The partition number is
// shown as signed, hence -1 for FFFFFFFF.
TO_TEXT_CASES_TEST(HdNodeToText, ShowsTheSignatureByItsType) {
  // An MBR signature uses four bytes, read as 0x12345678; the zeros pad it to the 16-byte field.
  const std::string Mbr = "78563412" + Zeros(12);
  ExpectNodeTexts({
      {Hd("01000000", Mbr, "01", "01"), false, "HD(1,MBR,0x12345678,0x800,0x100000)"},
      {Hd("01000000", "12000000" + Zeros(12), "01", "01"), false, "HD(1,MBR,0x00000012,0x800,0x100000)"},
      {Hd("02000000", GuidHex(SampleGuid), "02", "02"), false, "HD(2,GPT," + SampleGuid + ",0x800,0x100000)"},
      {Hd("01000000", Mbr, "00", "00"), false, "HD(1,0,0,0x800,0x100000)"},
      {Hd("01000000", Mbr, "00", "03"), false, "HD(1,3,0,0x800,0x100000)"},
      {Hd("01000000", Mbr, "00", "FF"), false, "HD(1,255,0,0x800,0x100000)"},
      // The MBR type is never shown, even when it disagrees with the signature.
      {Hd("01000000", Mbr, "02", "01"), false, "HD(1,MBR,0x12345678,0x800,0x100000)"},
      {Hd("FFFFFFFF", Mbr, "01", "01"), false, "HD(-1,MBR,0x12345678,0x800,0x100000)"},
      {Hd("01000000", Mbr, "01", "01", "0100000001000000"), false, "HD(1,MBR,0x12345678,0x100000001,0x100000)"},
      {Hd("01000000", Mbr, "01", "01"), true, "HD(1,MBR,0x12345678,0x800,0x100000)"},  // flag ignored
  });
}

TO_TEXT_CASES_TEST(CdromNodeToText, ShortensToTheBootEntryForDisplay) {
  // Boot entry 1 in four bytes, then start 0x20 and size 0x400 in eight bytes each.
  const Bytes Cdrom = MediaNode(0x02, "01000000" "2000000000000000" "0004000000000000");
  ExpectNodeTexts({
      {Cdrom, false, "CDROM(0x1,0x20,0x400)"},
      {Cdrom, true, "CDROM(0x1)"},
      {MediaNode(0x02, "FFFFFFFF" "FFFFFFFFFFFFFFFF" + Zeros(8)), false, "CDROM(0xFFFFFFFF,0xFFFFFFFFFFFFFFFF,0x0)"},
  });
}

// UTF-16LE units of Text, then the NUL.
std::string WideHex(const std::u16string &Text) {
  std::string Out;
  for (char16_t C : Text) {
    // The low byte goes first, so U+263A is stored as 3A26.
    Out += HexString({static_cast<std::uint8_t>(C), static_cast<std::uint8_t>(C >> 8)});
  }
  // The terminator is added even to empty text, so an empty path still has a two-byte body.
  return Out + "0000";
}

TO_TEXT_CASES_TEST(FilePathNodeToText, ShowsThePathItselfUpToItsNul) {
  std::string Long;
  // The length is tested before each append, so the text ends at 302 characters: ten pieces of
  // five and 42 of six.
  for (int I = 0; Long.size() < 300; I++) {
    Long += "\\dir" + std::to_string(I);
  }
  const std::string Exactly128(128, 'a');
  // One character longer than its neighbour and ending in a different letter, so a lost last
  // character changes the text.
  const std::string Exactly129 = Exactly128 + "b";
  ExpectNodeTexts({
      {MediaNode(0x04, WideHex(u"\\EFI\\BOOT")), false, "\\EFI\\BOOT"},
      {MediaNode(0x04, WideHex(u"\\EFI\\BOOT\\BOOTX64.EFI")), true, "\\EFI\\BOOT\\BOOTX64.EFI"},
      {MediaNode(0x04, WideHex(u"50%d%s.txt")), false, "50%d%s.txt"},  // a value, never a format
      {MediaNode(0x04, WideHex(u"")), false, ""},
      {MediaNode(0x04, WideHex(u"a\u263Ab")), false, "a?b"},  // the whole unit, not its low byte ':'
      {MediaNode(0x04, WideHex(u"ab") + WideHex(u"cd")), false, "ab"},  // bytes after the NUL
      {MediaNode(0x04, WideHex(Utf16(Long))), false, Long},
      {MediaNode(0x04, WideHex(Utf16(Exactly128))), false, Exactly128},
      {MediaNode(0x04, WideHex(Utf16(Exactly129))), false, Exactly129},
  });
}

TO_TEXT_CASES_TEST(GuidNodesToText, ShowTheGuidUpperCase) {
  // GuidHex keeps the digits as written, so upper case in the result has to come from the
  // conversion.
  const std::string Lower = "0a0b0c0d-0e0f-1011-aabb-ccddeeff0011";
  ExpectNodeTexts({
      {MediaNode(0x05, GuidHex(SampleGuid)), false, "Media(" + SampleGuid + ")"},
      {MediaNode(0x07, GuidHex(SampleGuid)), false, "Fv(" + SampleGuid + ")"},
      {MediaNode(0x06, GuidHex(SampleGuid)), false, "FvFile(" + SampleGuid + ")"},
      {MediaNode(0x06, GuidHex(Lower)), false, "FvFile(0A0B0C0D-0E0F-1011-AABB-CCDDEEFF0011)"},
  });
}

// The second row fills the reserved word with ones, so reading it as part of the start would
// change the text.
TO_TEXT_CASES_TEST(OffsetNodeToText, ShowsBothEnds) {
  ExpectNodeTexts({
      {MediaNode(0x08, Zeros(4) + Zeros(8) + "FF01000000000000"), false, "Offset(0x0,0x1FF)"},
      // The reserved word is not shown.
      {MediaNode(0x08, "FFFFFFFF" "0000000001000000" "FFFFFFFFFFFFFFFF"), false,
       "Offset(0x100000000,0xFFFFFFFFFFFFFFFF)"},
  });
}

// Body: starting and ending address, type GUID, instance.
Bytes RamDisk(const std::string &Guid, const std::string &Instance = "0000",
              const std::string &Start = "0000001000000000") {
  // The end is fixed at 0x10FFFFFF and the start defaults to 0x10000000. Instance is two bytes,
  // low byte first.
  return MediaNode(0x09, Start + "FFFFFF1000000000" + GuidHex(Guid) + Instance);
}

// A known type GUID selects the keyword and is left out of the text; any other GUID is printed
// last. The last row starts above its end address, and both are still printed as stored.
TO_TEXT_CASES_TEST(RamDiskNodeToText, ShortensTheFourKnownKindsAndShowsAnyOtherGuid) {
  ExpectNodeTexts({
      {RamDisk("77AB535A-45FC-624B-5560-F7B281D1F96E"), false, "VirtualDisk(0x10000000,0x10FFFFFF,0)"},
      {RamDisk("3D5ABD30-4175-87CE-6D64-D2ADE523C4BB"), false, "VirtualCD(0x10000000,0x10FFFFFF,0)"},
      {RamDisk("5CEA02C9-4D07-69D3-269F-4496FBE096F9"), false, "PersistentVirtualDisk(0x10000000,0x10FFFFFF,0)"},
      {RamDisk("08018188-42CD-BB48-100F-5387D53DED3D"), false, "PersistentVirtualCD(0x10000000,0x10FFFFFF,0)"},
      {RamDisk(SampleGuid), false, "RamDisk(0x10000000,0x10FFFFFF,0," + SampleGuid + ")"},
      // One byte away from the virtual disk GUID: the general form.
      {RamDisk("77AB535A-45FC-624B-5560-F7B281D1F96F"), false,
       "RamDisk(0x10000000,0x10FFFFFF,0,77AB535A-45FC-624B-5560-F7B281D1F96F)"},
      {RamDisk("77AB535A-45FC-624B-5560-F7B281D1F96E", "FFFF", "0000000001000000"), false,
       "VirtualDisk(0x100000000,0x10FFFFFF,65535)"},
  });
}

// Calls NodeToText directly because the ExpectNodeTexts rows carry one flag only, with no column
// for shortcuts.
TEST(RamDiskNodeToText, UsesTheShortFormWhateverTheShortcutFlag) {
  const Bytes Node = RamDisk("3D5ABD30-4175-87CE-6D64-D2ADE523C4BB", "0100");
  EXPECT_EQ(NodeToText(Node, false, false), "VirtualCD(0x10000000,0x10FFFFFF,1)");
  EXPECT_EQ(NodeToText(Node, false, true), "VirtualCD(0x10000000,0x10FFFFFF,1)");
}

// Body: device type, status flag, description and its NUL.
Bytes BbsNode(const std::string &DeviceType, const std::string &Status, const std::string &Description,
              const std::string &After = "") {
  // DeviceType and Status are two bytes each, low byte first, so CDAB means 0xABCD. After lands
  // behind the description's NUL, where it must not be printed.
  return MakeNode(Bbs, 0x01, HexBytes(DeviceType + Status + AsciiHex(Description) + "00" + After));
}

// The display flag drops only the status. Type 0x102 guards against reading a single byte, as its
// low byte 02 alone would print HD.
TO_TEXT_CASES_TEST(BbsNodeToText, NamesTheSixDeviceTypesAndShowsOthersAsNumbers) {
  ExpectNodeTexts({
      {BbsNode("0200", "0000", "BootDisk"), false, "BBS(HD,BootDisk,0x0)"},
      {BbsNode("0200", "0000", "BootDisk"), true, "BBS(HD,BootDisk)"},
      {BbsNode("0100", "0000", "A"), false, "BBS(Floppy,A,0x0)"},
      {BbsNode("0300", "0000", "A"), false, "BBS(CDROM,A,0x0)"},
      {BbsNode("0400", "0000", "A"), false, "BBS(PCMCIA,A,0x0)"},
      {BbsNode("0500", "0000", "A"), false, "BBS(USB,A,0x0)"},
      {BbsNode("0600", "CDAB", "PXE"), false, "BBS(Network,PXE,0xABCD)"},
      {BbsNode("0000", "0000", "A"), false, "BBS(0x0,A,0x0)"},
      {BbsNode("0700", "0000", "A"), false, "BBS(0x7,A,0x0)"},  // first value past the words
      {BbsNode("8000", "0000", "BootDisk"), false, "BBS(0x80,BootDisk,0x0)"},
      {BbsNode("8000", "0000", "BootDisk"), true, "BBS(0x80,BootDisk)"},
      {BbsNode("0201", "0000", "A"), false, "BBS(0x102,A,0x0)"},  // both bytes of the type count
      {BbsNode("0200", "0100", ""), false, "BBS(HD,,0x1)"},
      {BbsNode("0200", "0000", "100%s"), false, "BBS(HD,100%s,0x0)"},
      {BbsNode("0200", "0000", "ab", "6364"), false, "BBS(HD,ab,0x0)"},  // bytes after the NUL
  });
}

// Nodes as the parsers build them read back from their own texts (the file
// path node has no keyword and is left out).
TEST(MediaBbsNodeToText, TextsReadBackIntoTheSameNode) {
  // The HD texts do not show the MBR type, so these rows use the value that the parser derives
  // from MBR or GPT. The RAM disk keywords likewise have to bring back the type GUID that their
  // texts leave out.
  ExpectTextsReadBack({
      {Hd("01000000", "78563412" + Zeros(12), "01", "01"), false},
      {Hd("02000000", GuidHex(SampleGuid), "02", "02"), false},
      {MediaNode(0x02, "01000000" "2000000000000000" "0004000000000000"), false},
      {MediaNode(0x05, GuidHex(SampleGuid)), false},
      {MediaNode(0x07, GuidHex(SampleGuid)), false},
      {MediaNode(0x06, GuidHex(SampleGuid)), false},
      {MediaNode(0x08, Zeros(4) + Zeros(8) + "FF01000000000000"), false},
      {RamDisk("77AB535A-45FC-624B-5560-F7B281D1F96E"), false},
      {RamDisk("3D5ABD30-4175-87CE-6D64-D2ADE523C4BB", "0100"), false},
      {RamDisk("5CEA02C9-4D07-69D3-269F-4496FBE096F9"), false},
      {RamDisk("08018188-42CD-BB48-100F-5387D53DED3D"), false},
      {RamDisk(SampleGuid, "0200", "0000000001000000"), false},
      {BbsNode("0200", "0000", "BootDisk"), false},
      {BbsNode("0600", "CDAB", "PXE"), false},
      {BbsNode("8000", "0100", "Other"), false},
  });
}

}  // namespace
