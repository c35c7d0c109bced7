// Hexadecimal byte strings and GUID texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/text_scan/scan_text.h"
#include "text/format.h"
#include "text/scan.h"

namespace {

// Runs tables of UTF-16 texts through ParseHexBytes and ParseGuidText, checking the status and the
// output bytes of each call. Output storage is filled with this byte beforehand, so a write on
// failure or past the result shows up as a changed byte. One table-driven test per parser covers
// accepted and refused texts. Separate tests cover null pointers and the memory layout of a parsed
// GUID.
constexpr UINT8 Fill = 0x5A;

// Length counts characters and BytesSize counts bytes of room, so a Length of 4 needs a BytesSize
// of at least 2.
struct HexBytesCase {
  std::u16string_view Text;
  UINTN Length;
  UINTN BytesSize;
  EFI_STATUS Status;
  std::vector<UINT8> Bytes;  // expected on success
};

// Refused rows with a valid start, such as "A0G1", show that A0 must not be stored before the bad
// digit is found. In the last row the length is even and the room is ample, so only the limit can
// refuse it.
const HexBytesCase HexBytesCases[] = {
    {u"A0b1", 4, 2, EFI_SUCCESS, {0xA0, 0xB1}},
    {u"A0b1", 4, 8, EFI_SUCCESS, {0xA0, 0xB1}},
    {u"00fF", 4, 2, EFI_SUCCESS, {0x00, 0xFF}},
    {u"A0ZZ", 2, 1, EFI_SUCCESS, {0xA0}},        // characters after Length are not read
    {u"A0b1", 0, 0, EFI_SUCCESS, {}},
    {u"A0b1", 3, 2, EFI_INVALID_PARAMETER, {}},  // odd length
    {u"A0b1", 4, 1, EFI_BUFFER_TOO_SMALL, {}},
    {u"A0G1", 4, 2, EFI_UNSUPPORTED, {}},        // 'G'
    {u"0x12", 4, 2, EFI_UNSUPPORTED, {}},        // no '0x' prefix
    {u" 12", 2, 1, EFI_UNSUPPORTED, {}},         // no blanks
    {u"A0", 4, 2, EFI_UNSUPPORTED, {}},          // NUL within Length, nothing past it read
    {u"", 2, 1, EFI_UNSUPPORTED, {}},
    {u"\u0141\u0142", 2, 1, EFI_UNSUPPORTED, {}},  // low bytes 'A' and 'B'
    {u"AB", MaxTextLength, MaxTextLength / 2, EFI_UNSUPPORTED, {}},
    {u"AB", MaxTextLength + 2, MaxTextLength, EFI_INVALID_PARAMETER, {}},  // length over the limit
};

TEST(ParseHexBytes, Table) {
  for (const HexBytesCase &Case : HexBytesCases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "' length " + std::to_string(Case.Length));
    const WideText Text(Case.Text);
    // The extra byte guards the end of the room. It also keeps data() non-null when BytesSize is
    // 0, which the zero-length row needs in order to succeed.
    std::vector<UINT8> Bytes(Case.BytesSize + 1, Fill);
    EXPECT_EQ(ParseHexBytes(Text.Get(), Case.Length, Bytes.data(), Case.BytesSize), Case.Status);
    std::vector<UINT8> Expected = Case.Bytes;
    // For "A0b1" with 8 bytes of room this gives A0 B1 and then seven fill bytes, the guard
    // included.
    Expected.resize(Bytes.size(), Fill);  // the rest, and everything on failure, untouched
    EXPECT_EQ(Bytes, Expected);
  }
}

TEST(ParseHexBytes, NullPointers) {
  const WideText Text(u"12");
  UINT8 Byte = Fill;
  EXPECT_EQ(ParseHexBytes(nullptr, 2, &Byte, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseHexBytes(Text.Get(), 2, nullptr, 1), EFI_INVALID_PARAMETER);
  // A null output is refused even when there is nothing to store; the table's zero-length row
  // succeeds because its pointer is not null.
  EXPECT_EQ(ParseHexBytes(Text.Get(), 0, nullptr, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Byte, Fill);
}

// There is no length field because the parser takes none: it reads up to 36 characters, 32 digits
// and 4 dashes, and a NUL before that refuses the text.
struct GuidCase {
  std::u16string_view Text;
  EFI_STATUS Status;
};

// The fourth group, AA0D, gives the first two bytes of Data4 and the last group the other six.
const EFI_GUID Expected = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// The rows with a moved dash still have 36 characters, so only the position of the dash can refuse
// them.
const GuidCase GuidCases[] = {
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C", EFI_SUCCESS},
    {u"8be4df61-93ca-11d2-aa0d-00e098032b8c", EFI_SUCCESS},
    {u"8be4DF61-93Ca-11d2-Aa0D-00E098032b8C", EFI_SUCCESS},
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C}", EFI_SUCCESS},  // after the 36th: not read
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C-0000", EFI_SUCCESS},
    {u"8BE4DF61+93CA-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},  // '+' for the first '-'
    {u"8BE4DF61-93CA+11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11D2+AA0D-00E098032B8C", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11D2-AA0D+00E098032B8C", EFI_UNSUPPORTED},
    {u"{8BE4DF61-93CA-11D2-AA0D-00E098032B8C}", EFI_UNSUPPORTED},  // braces
    {u" 8BE4DF61-93CA-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},   // leading blank
    {u"8BE4DF6-193CA-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},    // dash moved
    {u"8BE4DF61-93CA-11D2-AA0D00E0-98032B8C", EFI_UNSUPPORTED},    // dash moved
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8", EFI_UNSUPPORTED},     // 35 characters
    {u"8BE4DF61-93CA-11D2-AA0D-", EFI_UNSUPPORTED},                // cut after a dash
    {u"8BE4DF61-93CA-11D2-AA0D", EFI_UNSUPPORTED},                 // cut before a dash
    {u"8BE4DF61", EFI_UNSUPPORTED},
    {u"", EFI_UNSUPPORTED},
    {u"8BE4DF6G-93CA-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},    // 'G' in each group
    {u"8BE4DF61-93CG-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11G2-AA0D-00E098032B8C", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11D2-AG0D-00E098032B8C", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8G", EFI_UNSUPPORTED},
    {u"8BE4DF61-93CA-11D2-AA0D-00E098032B8\u0143", EFI_UNSUPPORTED},  // low byte 'C'
    {u"0x8BE4DF-93CA-11D2-AA0D-00E098032B8C", EFI_UNSUPPORTED},
};

TEST(ParseGuidText, Table) {
  for (const GuidCase &Case : GuidCases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    EFI_GUID Guid;
    std::memset(&Guid, Fill, sizeof(Guid));
    EXPECT_EQ(ParseGuidText(Text.Get(), &Guid), Case.Status);
    if (Case.Status == EFI_SUCCESS) {
      EXPECT_EQ(std::memcmp(&Guid, &Expected, sizeof(Guid)), 0);
    } else {
      // The range runs from the first byte of Guid to one past its last, so a partly stored GUID
      // fails the comparison.
      const std::vector<UINT8> Bytes(reinterpret_cast<UINT8 *>(&Guid), reinterpret_cast<UINT8 *>(&Guid + 1));
      EXPECT_EQ(Bytes, std::vector<UINT8>(sizeof(Guid), Fill));
    }
  }
}

// Data1, Data2 and Data3 are little-endian in memory, Data4 in text order.
TEST(ParseGuidText, MemoryBytes) {
  const WideText Text(u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  EFI_GUID Guid;
  ASSERT_EQ(ParseGuidText(Text.Get(), &Guid), EFI_SUCCESS);
  // Data1 0x8BE4DF61 is stored as 61 DF E4 8B. Comparing against raw bytes pins this order, which
  // comparing two EFI_GUID values would not.
  const UINT8 Bytes[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                           0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};
  EXPECT_EQ(std::memcmp(&Guid, Bytes, 16), 0);
}

TEST(ParseGuidText, NullPointers) {
  const WideText Text(u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
  EFI_GUID Guid;
  std::memset(&Guid, Fill, sizeof(Guid));
  EXPECT_EQ(ParseGuidText(nullptr, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseGuidText(Text.Get(), nullptr), EFI_INVALID_PARAMETER);
  // Four fill bytes read as one 32-bit number: the call with a null text left Data1 alone.
  EXPECT_EQ(Guid.Data1, 0x5A5A5A5Au);
}

}  // namespace
