// %g, %t and %r: the rendered texts and their layout as ordinary texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/text_format/format_check.h"
#include "text/format.h"

namespace {

// SampleText below spells out this value, so change the two together. The first three fields print
// as numbers, while the eight trailing bytes print in stored order with a dash after the second.
const EFI_GUID SampleGuid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
const EFI_GUID ZeroGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const EFI_GUID OnesGuid = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const EFI_GUID EveryDigitGuid = {0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
const char SampleText[] = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C";

// Does no range check, so the tests can pass month 255 or hour 24 on purpose. The arguments run
// year first, although the text puts month and day before the year.
EFI_TIME MakeTime(UINT16 Year, UINT8 Month, UINT8 Day, UINT8 Hour, UINT8 Minute) {
  EFI_TIME Time{};
  Time.Year = Year;
  Time.Month = Month;
  Time.Day = Day;
  Time.Hour = Hour;
  Time.Minute = Minute;
  // The fields that never show.
  Time.Second = 58;
  // Nonzero, so a conversion that picked up one of these fields would change the text and fail its
  // row.
  Time.Nanosecond = 999999999;
  Time.TimeZone = -60;
  Time.Daylight = 1;
  return Time;
}

TEST(GuidConversion, Texts) {
  // A GUID stored at an odd address, as in a device path node.
  std::vector<UINT8> Unaligned(1 + sizeof(EFI_GUID));
  // The target is not aligned for an EFI_GUID, so the bytes are copied instead of assigned through
  // an EFI_GUID pointer.
  std::memcpy(Unaligned.data() + 1, &SampleGuid, sizeof SampleGuid);
  // Slots carry only addresses, so the GUIDs must outlive the loop below. The text has 36
  // characters: a field of 40 adds 4 spaces, and a field of 38 adds 2.
  const std::vector<FormatRow> Rows = {
      {"%g", {Ptr(&SampleGuid)}, SampleText},
      {"%g", {Ptr(Unaligned.data() + 1)}, SampleText},
      {"%g", {Ptr(&ZeroGuid)}, "00000000-0000-0000-0000-000000000000"},
      {"%g", {Ptr(&OnesGuid)}, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
      {"%g", {Ptr(&EveryDigitGuid)}, "01234567-89AB-CDEF-FEDC-BA9876543210"},  // each digit in each field
      {"%g", {0}, "<null guid>"},
      {"%40g", {Ptr(&SampleGuid)}, std::string("    ") + SampleText},
      {"%-38g|", {Ptr(&SampleGuid)}, std::string(SampleText) + "  |"},
      {"%.8g", {Ptr(&SampleGuid)}, "8BE4DF61"},
      {"%.3g", {0}, "<nu"},
      {"%040g", {Ptr(&SampleGuid)}, std::string("    ") + SampleText},  // no zero fill for texts
      {"Fv(%g)", {Ptr(&SampleGuid)}, std::string("Fv(") + SampleText + ")"},
      {"HD(%d,%s,%g,", {1, Ptr(u"GPT"), Ptr(&SampleGuid)}, std::string("HD(1,GPT,") + SampleText + ","},
  };
  for (const FormatRow &Row : Rows) {
    SCOPED_TRACE(Row.Format);
    CheckRow(Row);
  }
}

// The longest text each conversion makes in the engine's scratch, printed
// whole in every pairing and in a field wider than it (the sanitizer builds
// see any write past the scratch).
TEST(FirmwareConversions, LongestScratchTexts) {
  // Each printed field holds its type's maximum: 13 characters of date, 2 spaces and 7 of time
  // make 22, so a field of 24 adds 2 spaces. The grouped number below reaches 26, from 20 digits
  // and 6 commas.
  const EFI_TIME Largest = MakeTime(65535, 255, 255, 255, 255);
  const std::vector<FormatRow> Rows = {
      {"%g", {Ptr(&OnesGuid)}, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
      {"%40g|", {Ptr(&OnesGuid)}, "    FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF|"},
      {"%t", {Ptr(&Largest)}, "255/255/65535  255:255"},
      {"%24t|", {Ptr(&Largest)}, "  255/255/65535  255:255|"},
      {"%r", {0x7FFFFFFFFFFFFFFFull}, "FFFFFFFF"},
      {"%lu", {~0ULL}, "18446744073709551615"},
      {"%,lu", {~0ULL}, "18,446,744,073,709,551,615"},
      {"%ld", {Int(INT64_MIN)}, "-9223372036854775808"},
  };
  for (const FormatRow &Row : Rows) {
    SCOPED_TRACE(Row.Format);
    CheckRow(Row);
  }
}

TEST(TimeConversion, Texts) {
  // Single-digit fields show the zero fill to two digits. The text has 17 characters, and
  // precision 10 cuts it right after the year.
  const EFI_TIME Spring = MakeTime(2024, 3, 7, 9, 5);
  const EFI_TIME Eve = MakeTime(1999, 12, 31, 23, 59);
  const EFI_TIME Large = MakeTime(65535, 255, 100, 24, 60);  // larger values print in full
  const EFI_TIME Zero = MakeTime(0, 0, 0, 0, 0);
  // The odd offset leaves the UINT16 year at the start of the structure misaligned.
  std::vector<UINT8> Unaligned(3 + sizeof(EFI_TIME));
  std::memcpy(Unaligned.data() + 3, &Spring, sizeof Spring);
  const std::vector<FormatRow> Rows = {
      {"%t", {Ptr(&Spring)}, "03/07/2024  09:05"},
      {"%t", {Ptr(&Eve)}, "12/31/1999  23:59"},
      {"%t", {Ptr(&Large)}, "255/100/65535  24:60"},
      {"%t", {Ptr(&Zero)}, "00/00/0000  00:00"},
      {"%t", {Ptr(Unaligned.data() + 3)}, "03/07/2024  09:05"},
      {"%t", {0}, "<null time>"},
      {"%20t|", {Ptr(&Spring)}, "   03/07/2024  09:05|"},
      {"%.10t", {Ptr(&Spring)}, "03/07/2024"},
  };
  for (const FormatRow &Row : Rows) {
    SCOPED_TRACE(Row.Format);
    CheckRow(Row);
  }
}

TEST(StatusConversion, EveryName) {
  // Indexed by the status value itself, so the order matters.
  const char *const Warnings[] = {"Success",
                                  "Warning Unknown Glyph",
                                  "Warning Delete Failure",
                                  "Warning Write Failure",
                                  "Warning Buffer Too Small",
                                  "Warning Stale Data"};
  // Indexed by error code minus one: code 1 is Load Error at index 0, and code 33 is Compromised
  // Data at index 32.
  const char *const Errors[] = {
      "Load Error",       "Invalid Parameter",  "Unsupported",     "Bad Buffer Size",
      "Buffer Too Small", "Not Ready",          "Device Error",    "Write Protected",
      "Out of Resources", "Volume Corrupt",     "Volume Full",     "No Media",
      "Media changed",    "Not Found",          "Access Denied",   "No Response",
      "No mapping",       "Time out",           "Not started",     "Already started",
      "Aborted",          "ICMP Error",         "TFTP Error",      "Protocol Error",
      "Incompatible Version", "Security Violation", "CRC Error",   "End of Media",
      "Reserved (29)",    "Reserved (30)",      "End of File",     "Invalid Language",
      "Compromised Data"};
  // The loops below use the literal bounds 6 and 33, which add up to 39. A new name needs this
  // total and its loop's bound raised.
  static_assert(sizeof(Warnings) / sizeof(Warnings[0]) + sizeof(Errors) / sizeof(Errors[0]) == 39);
  for (UINT64 Status = 0; Status < 6; Status++) {
    SCOPED_TRACE(Status);
    CheckRow({"%r", {Status}, Warnings[Status]});
  }
  // Starts at 1 because the error bit with code 0 has no name; the next test expects 00000000 for
  // it.
  for (UINT64 Code = 1; Code <= 33; Code++) {
    SCOPED_TRACE(Code);
    CheckRow({"%r", {EfiErrorCode(Code)}, Errors[Code - 1]});
  }
  CheckRow({"%r", {EFI_UNSUPPORTED}, "Unsupported"});
}

TEST(StatusConversion, UnnamedAndLayout) {
  // 6 and 34 are the first values past the two name tables; 34 prints in hexadecimal as 00000022.
  // Width 12 does not cut the 17 characters of Invalid Parameter, but precision 3 cuts Success.
  const std::vector<FormatRow> Rows = {
      {"%r", {6}, "00000006"},
      {"%r", {EfiErrorCode(0)}, "00000000"},   // the error bit alone
      {"%r", {EfiErrorCode(34)}, "00000022"},
      {"%r", {EfiErrorCode(0x64)}, "00000064"},  // the error bit does not show
      {"%r", {0x123456789}, "23456789"},        // only the low 32 bits
      {"%r", {0xFFFFFFFF}, "FFFFFFFF"},
      {"%-12r|", {0}, "Success     |"},
      {"%12r", {EFI_INVALID_PARAMETER}, "Invalid Parameter"},
      {"%.3r", {0}, "Suc"},
      {"%10r", {6}, "  00000006"},
      {"[%r]", {EFI_NOT_FOUND}, "[Not Found]"},
  };
  for (const FormatRow &Row : Rows) {
    SCOPED_TRACE(Row.Format);
    CheckRow(Row);
  }
}

}  // namespace
