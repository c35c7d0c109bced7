// Hardware and ACPI nodes to text, from hand-built nodes; then the texts read
// back where the parsers accept them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "tests/to_text/flag_text_case.h"

namespace {

// Checks the exact text that hardware and ACPI device path nodes convert to, and that such text
// parses back into the same bytes. Number and string helpers produce hex in stored byte order, the
// node helpers wrap that hex with a type and subtype through MakeNode, and each table row pairs a
// node and two flags with its expected text. ExpectFlagTexts either hands the rows to the shared
// sink or converts them on the spot. Numbers must be little-endian, which U32 takes care of:
// 0x12345678 becomes 78563412.
std::string U32(std::uint32_t V) {
  return HexString(Bytes{static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8),
                         static_cast<std::uint8_t>(V >> 16), static_cast<std::uint8_t>(V >> 24)});
}

// An empty string still yields one byte, 00. AcpiEx depends on this, because its three strings are
// told apart only by their terminators.
std::string Ascii(const std::string &Text) { return HexString(Bytes(Text.begin(), Text.end())) + "00"; }

// BodyHex is what follows the node header, so callers write multi-byte fields lowest byte first.
Bytes Hw(std::uint8_t SubType, const std::string &BodyHex) { return MakeNode(0x01, SubType, HexBytes(BodyHex)); }

// Acpi(Pnp(0x0A03), 0) has the body D041030A 00000000.
Bytes Acpi(std::uint32_t Hid, std::uint32_t Uid) { return MakeNode(0x02, 0x01, HexBytes(U32(Hid) + U32(Uid))); }

// Strings are stored HID, UID, CID.
Bytes AcpiEx(std::uint32_t Hid, std::uint32_t Uid, std::uint32_t Cid, const std::string &HidStr = "",
             const std::string &UidStr = "", const std::string &CidStr = "", const std::string &Tail = "") {
  // The stored order differs from the printed one, which is HID, CID, UID for numbers and strings
  // alike. Giving the three strings different values therefore exposes a swap. Tail lands after
  // the third NUL, outside all the fields.
  return MakeNode(0x02, 0x02,
                  HexBytes(U32(Hid) + U32(Uid) + U32(Cid) + Ascii(HidStr) + Ascii(UidStr) + Ascii(CidStr) + Tail));
}

// Takes raw hex instead of numbers so that a body need not be a multiple of four bytes.
Bytes AcpiAdr(const std::string &BodyHex) { return MakeNode(0x02, 0x03, HexBytes(BodyHex)); }

// The letters fill the low half at five bits each, P = 16 and N = 14: 16 << 10 | 14 << 5 | 16 is
// 0x41D0. The product goes in the high half, so 0x0A03 gives 0x0A0341D0.
constexpr std::uint32_t Pnp(std::uint32_t Product) { return Product << 16 | 0x41D0; }
// "ABC" in EISA compression: 1 << 10 | 2 << 5 | 3.
constexpr std::uint32_t Abc(std::uint32_t Product) { return Product << 16 | 0x0443; }

// Values above 32 bits, such as 0x100000001, show that 64-bit fields are not cut, and
// 0x123456789ABCDEF shows that they print without padding.
TO_TEXT_CASES_TEST(HardwareNodeToText, FixedFormsPrintTheirFields) {
  ExpectFlagTexts({
      {Hw(0x01, "021F"), false, false, "Pci(0x1F,0x2)"},  // stored function first
      {Hw(0x01, "000A"), true, true, "Pci(0xA,0x0)"},
      {Hw(0x01, "FFFF"), false, false, "Pci(0xFF,0xFF)"},
      {Hw(0x02, "05"), false, false, "PcCard(0x5)"},
      {Hw(0x02, "FF"), true, true, "PcCard(0xFF)"},
      {Hw(0x03, U32(0xB) + "0010000000000000" + "FFFFFFFFFFFFFFFF"), false, false,
       "MemoryMapped(0xB,0x1000,0xFFFFFFFFFFFFFFFF)"},
      {Hw(0x03, U32(0) + "0000000000000000" + "0000000000000000"), false, false, "MemoryMapped(0x0,0x0,0x0)"},
      {Hw(0x03, U32(0xFFFFFFFF) + "0100000001000000" + "EFCDAB8967452301"), false, false,
       "MemoryMapped(0xFFFFFFFF,0x100000001,0x123456789ABCDEF)"},
      {Hw(0x05, U32(0)), false, false, "Ctrl(0x0)"},
      {Hw(0x05, U32(0xFFFFFFFF)), true, true, "Ctrl(0xFFFFFFFF)"},
      {Hw(0x06, "01" "A20C000000000000"), false, false, "BMC(0x1,0xCA2)"},
      {Hw(0x06, "FF" "1122334455667788"), false, false, "BMC(0xFF,0x8877665544332211)"},  // u64 at odd offset 5
  });
}

// A short keyword needs the whole 32-bit HID to match. Other PNP identifiers print as PNP and four
// digits, and different letters give the plain eight-digit number.
TO_TEXT_CASES_TEST(AcpiNodeToText, PnpShortFormsOtherwiseTheWholeIdentifier) {
  ExpectFlagTexts({
      {Acpi(Pnp(0x0A03), 0), false, false, "PciRoot(0x0)"},
      {Acpi(Pnp(0x0A03), 0), true, true, "PciRoot(0x0)"},  // flags ignored
      {Acpi(Pnp(0x0A08), 0xFFFFFFFF), false, false, "PcieRoot(0xFFFFFFFF)"},
      {Acpi(Pnp(0x0604), 1), false, false, "Floppy(0x1)"},
      {Acpi(Pnp(0x0301), 2), false, false, "Keyboard(0x2)"},
      {Acpi(Pnp(0x0501), 3), false, false, "Serial(0x3)"},
      {Acpi(Pnp(0x0401), 4), false, false, "ParallelPort(0x4)"},
      {Acpi(Pnp(0x0C0A), 1), false, false, "Acpi(PNP0C0A,0x1)"},
      {Acpi(Pnp(0x0000), 0), false, false, "Acpi(PNP0000,0x0)"},  // product padded to 4 digits
      {Acpi(Pnp(0xFFFF), 0), false, false, "Acpi(PNPFFFF,0x0)"},
      {Acpi(0x12345678, 2), false, false, "Acpi(0x12345678,0x2)"},
      {Acpi(0x00000001, 0), false, false, "Acpi(0x00000001,0x0)"},  // padded to 8 digits
      {Acpi(Abc(0x0A03), 0), false, false, "Acpi(0x0A030443,0x0)"},  // root product, other letters
  });
}

// Each letter is a five-bit value added to '@', so a zero identifier prints as @@@0000 and the low
// half 0x7FFF, three times 31, as ___. Empty strings keep their commas.
TO_TEXT_CASES_TEST(AcpiExNodeToText, FullFormShowsNumbersAndStrings) {
  ExpectFlagTexts({
      {AcpiEx(Pnp(0x0A08), 0, Pnp(0x0A03)), false, false, "AcpiEx(PNP0A08,PNP0A03,0x0,,,)"},
      {AcpiEx(0, 5, 0, "ABCD0001"), false, false, "AcpiEx(@@@0000,@@@0000,0x5,ABCD0001,,)"},
      {AcpiEx(Pnp(0x0501), 3, Pnp(0x0C0A), "H", "U", "C"), false, false, "AcpiEx(PNP0501,PNP0C0A,0x3,H,C,U)"},
      {AcpiEx(0xFFFF7FFF, 0, 0, "", "", "C"), false, false, "AcpiEx(___FFFF,@@@0000,0x0,,C,)"},
      {AcpiEx(Abc(0x1234), 0, 0, "H", "U"), false, false, "AcpiEx(ABC1234,@@@0000,0x0,H,,U)"},  // HidStr set: no AcpiExp
      {AcpiEx(0, 0, 0, "", "U", "C"), false, false, "AcpiEx(@@@0000,@@@0000,0x0,,C,U)"},  // CidStr set: no AcpiExp
      {AcpiEx(Pnp(0x0A03), 0, 0, "", "", "", "AABB"), false, false, "AcpiEx(PNP0A03,@@@0000,0x0,,,)"},  // tail ignored
      // The root bridge forms are for DisplayOnly only, whatever the shortcuts say.
      {AcpiEx(Pnp(0x0A03), 1, 0), false, true, "AcpiEx(PNP0A03,@@@0000,0x1,,,)"},
  });
}

// This form applies when the UID string is the only string set. A zero CID becomes 0 here, while a
// zero HID still prints as @@@0000. The display rows avoid root bridge products, because those
// would take the PciRoot or PcieRoot form first.
TO_TEXT_CASES_TEST(AcpiExNodeToText, ExpandedFormForAStringUidInEitherMode) {
  ExpectFlagTexts({
      {AcpiEx(Pnp(0x0A03), 0, 0, "", "XYZ"), false, false, "AcpiExp(PNP0A03,0,XYZ)"},
      {AcpiEx(Pnp(0x0501), 0, Pnp(0x0C0A), "", "U1"), false, false, "AcpiExp(PNP0501,PNP0C0A,U1)"},
      {AcpiEx(Pnp(0x0501), 0, Pnp(0x0C0A), "", "U1"), true, false, "AcpiExp(PNP0501,PNP0C0A,U1)"},
      {AcpiEx(0, 0, 0, "", "U1"), true, false, "AcpiExp(@@@0000,0,U1)"},
      {AcpiEx(Pnp(0x0501), 9, 0, "", "U1"), false, false, "AcpiExp(PNP0501,0,U1)"},  // numeric Uid not shown
  });
}

// For display the root bridge check comes first and compares only the product half, HID before
// CID. Elsewhere each of HID, CID and UID prints its number when nonzero and its string otherwise,
// so AcpiEx(0, 5, 0, "ABCD0001") gives ABCD0001, nothing, 0x5.
TO_TEXT_CASES_TEST(AcpiExNodeToText, DisplayOnlyRootBridgeAndShortForms) {
  ExpectFlagTexts({
      {AcpiEx(Pnp(0x0A08), 0, Pnp(0x0A03)), true, false, "PcieRoot()"},  // HID 0A08 beats CID 0A03
      {AcpiEx(Pnp(0x0A03), 0, 0, "", "XYZ"), true, false, "PciRoot(XYZ)"},
      {AcpiEx(Pnp(0x0A03), 0, Pnp(0x0A08)), true, false, "PciRoot()"},  // HID 0A03 beats CID 0A08
      {AcpiEx(Abc(0x0A03), 7, 0), true, false, "PciRoot(0x7)"},  // letters not compared
      {AcpiEx(Pnp(0x0501), 0x10, Abc(0x0A03)), true, false, "PciRoot(0x10)"},  // CID 0A03
      {AcpiEx(Pnp(0x0501), 2, Pnp(0x0A08)), true, false, "PcieRoot(0x2)"},  // CID 0A08
      {AcpiEx(Pnp(0x0A08), 0, 0, "", "R1"), true, true, "PcieRoot(R1)"},
      {AcpiEx(Pnp(0x0A08), 3, 0, "", "R1"), true, false, "PcieRoot(0x3)"},  // numeric Uid wins
      {AcpiEx(0, 5, 0, "ABCD0001"), true, false, "AcpiEx(ABCD0001,,0x5)"},
      {AcpiEx(Pnp(0x0501), 3, Pnp(0x0C0A), "H", "U", "C"), true, false, "AcpiEx(PNP0501,PNP0C0A,0x3)"},
      {AcpiEx(0, 0, 0, "HS", "US", "CS"), true, false, "AcpiEx(HS,CS,US)"},
      {AcpiEx(0, 0, 0), true, false, "AcpiEx(,,)"},
  });
}

// The count is the body length divided by four, rounded down: Length 14 leaves 10 bytes and two
// values, Length 11 leaves 7 bytes and one.
TO_TEXT_CASES_TEST(AcpiAdrNodeToText, OneValuePlusOnePerWholeFourBytes) {
  ExpectFlagTexts({
      {AcpiAdr(U32(0x80010100)), false, false, "AcpiAdr(0x80010100)"},
      {AcpiAdr(U32(1) + U32(2) + U32(3)), false, false, "AcpiAdr(0x1,0x2,0x3)"},
      {AcpiAdr(U32(1) + U32(2) + "0300"), false, false, "AcpiAdr(0x1,0x2)"},  // Length 14
      {AcpiAdr(U32(1) + "030000"), true, true, "AcpiAdr(0x1)"},  // Length 11
      {AcpiAdr(U32(0) + U32(0xFFFFFFFF)), false, false, "AcpiAdr(0x0,0xFFFFFFFF)"},
  });
}

// Only nodes whose text carries all their data can be listed. A numeric UID next to an AcpiExp
// string, or bytes after the last string, are absent from the text and could not come back.
TEST(HardwareAcpiNodeToText, TextsReadBackIntoTheSameNode) {
  ExpectTextsReadBack({
      {Hw(0x01, "021F"), false},
      {Hw(0x02, "05"), false},
      {Hw(0x03, U32(0xFFFFFFFF) + "0100000001000000" + "EFCDAB8967452301"), false},
      {Hw(0x05, U32(0x12345678)), false},
      {Hw(0x06, "FF" "1122334455667788"), false},
      {Acpi(Pnp(0x0A03), 0), false},
      {Acpi(Pnp(0x0A08), 1), false},
      {Acpi(Pnp(0x0604), 1), false},
      {Acpi(Pnp(0x0301), 2), false},
      {Acpi(Pnp(0x0501), 3), false},
      {Acpi(Pnp(0x0401), 4), false},
      {Acpi(Pnp(0x0C0A), 1), false},
      {AcpiEx(Pnp(0x0A08), 0, Pnp(0x0A03)), false},
      {AcpiEx(Pnp(0x0501), 3, Pnp(0x0C0A), "H", "U", "C"), false},
      {AcpiEx(Abc(0x1234), 0, 0, "H", "U"), false},
      {AcpiEx(Pnp(0x0A03), 0, 0, "", "XYZ"), false},
      {AcpiEx(Pnp(0x0501), 0, Pnp(0x0C0A), "", "U1"), false},
      {AcpiAdr(U32(0x80010100)), false},
      {AcpiAdr(U32(1) + U32(2) + U32(3)), false},
  });
}

}  // namespace
