// %g, %t and %r. Each renders into the engine's scratch through a nested call
// of the engine itself (ASCII format, ASCII output, 38 units), so the digits
// follow exactly the rules of %x and %d.
#include "text/firmware_conversions.h"

#include "text/format.h"
#include "uefi/unaligned.h"

namespace {

const CHAR8 NullGuidText[] = "<null guid>";
const CHAR8 NullTimeText[] = "<null time>";
// Two spaces between the date and the time.
const CHAR8 TimeFormat[] = "%02d/%02d/%04d  %02d:%02d";
const CHAR8 UnnamedStatusFormat[] = "%08X";

// Rows 0 to 5 are named by the warning status itself, rows 6 to 38 by the
// error code 1 to 33 (row 5 + code).
constexpr UINTN StatusWarningCount = 6;
constexpr UINTN StatusErrorCount = 33;
const CHAR8 *const StatusNames[StatusWarningCount + StatusErrorCount] = {
    "Success",                   // 0
    "Warning Unknown Glyph",     // 1
    "Warning Delete Failure",    // 2
    "Warning Write Failure",     // 3
    "Warning Buffer Too Small",  // 4
    "Warning Stale Data",        // 5
    "Load Error",                // error 1
    "Invalid Parameter",         // error 2
    "Unsupported",               // error 3
    "Bad Buffer Size",           // error 4
    "Buffer Too Small",          // error 5
    "Not Ready",                 // error 6
    "Device Error",              // error 7
    "Write Protected",           // error 8
    "Out of Resources",          // error 9
    "Volume Corrupt",            // error 10
    "Volume Full",               // error 11
    "No Media",                  // error 12
    "Media changed",             // error 13
    "Not Found",                 // error 14
    "Access Denied",             // error 15
    "No Response",               // error 16
    "No mapping",                // error 17
    "Time out",                  // error 18
    "Not started",               // error 19
    "Already started",           // error 20
    "Aborted",                   // error 21
    "ICMP Error",                // error 22
    "TFTP Error",                // error 23
    "Protocol Error",            // error 24
    "Incompatible Version",      // error 25
    "Security Violation",        // error 26
    "CRC Error",                 // error 27
    "End of Media",              // error 28
    "Reserved (29)",             // error 29
    "Reserved (30)",             // error 30
    "End of File",               // error 31
    "Invalid Language",          // error 32
    "Compromised Data",          // error 33
};
static_assert(sizeof(StatusNames) / sizeof(StatusNames[0]) == 39, "status name rows");

const VOID *SlotAddress(UINT64 Slot) {
  return reinterpret_cast<const VOID *>(static_cast<UINTN>(Slot));
}

}  // namespace

namespace {

// The eight hexadecimal digits of Value, most significant first, as eight
// ASCII bytes in memory order (the targets are little-endian), all at once: each nibble is spread into a byte
// of its own, the bytes are put in reading order, and each becomes '0' + n,
// or 'A' + n - 10 for n above 9 (the 0x06 carry into bit 4 finds those).
inline UINT64 HexDigitWord(UINT32 Value) {
  UINT64 X = Value;
  X = (X | (X << 16)) & 0x0000FFFF0000FFFFULL;
  X = (X | (X << 8)) & 0x00FF00FF00FF00FFULL;
  X = (X | (X << 4)) & 0x0F0F0F0F0F0F0F0FULL;
  X = __builtin_bswap64(X);  // byte 0 holds the most significant nibble
  const UINT64 Letters = ((X + 0x0606060606060606ULL) >> 4) & 0x0101010101010101ULL;
  return X + 0x3030303030303030ULL + Letters * 7;
}

// Count (4 or 8) characters of Word at Out, in the output's units. A CHAR16
// unit is the byte widened, four at a time.
inline void PutDigits(UINT8 *Out, UINT64 Word, UINTN Count) { __builtin_memcpy(Out, &Word, Count); }

inline UINT64 WidenFour(UINT64 Bytes) {
  UINT64 X = Bytes & 0xFFFFFFFFULL;
  X = (X | (X << 16)) & 0x0000FFFF0000FFFFULL;
  return (X | (X << 8)) & 0x00FF00FF00FF00FFULL;
}

inline void PutDigits(CHAR16 *Out, UINT64 Word, UINTN Count) {
  const UINT64 Low = WidenFour(Word);
  __builtin_memcpy(Out, &Low, 8);
  if (Count == 8) {
    const UINT64 High = WidenFour(Word >> 32);
    __builtin_memcpy(Out + 4, &High, 8);
  }
}

// The text that "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" gives for
// Data1, Data2, Data3 and the eight Data4 bytes: every field fits its width, so
// each prints as exactly its width of upper-case digits, GuidTextLength
// characters in all. This is the hot conversion of the device path texts, so
// the digits are made a word at a time instead of through the nested engine.
template <typename Unit>
inline void WriteGuidText(Unit *Out, const VOID *Guid) {
  // Data1; Data2 and Data3; Data4[0..3] and Data4[4..7] in stored order.
  const UINT64 First = HexDigitWord(ReadU32(Guid, 0));
  const UINT64 Middle =
      HexDigitWord((static_cast<UINT32>(ReadU16(Guid, 4)) << 16) | ReadU16(Guid, 6));
  const UINT64 Bytes8 = HexDigitWord(__builtin_bswap32(ReadU32(Guid, 8)));
  const UINT64 Bytes12 = HexDigitWord(__builtin_bswap32(ReadU32(Guid, 12)));
  PutDigits(Out, First, 8);
  Out[8] = '-';
  PutDigits(Out + 9, Middle, 4);
  Out[13] = '-';
  PutDigits(Out + 14, Middle >> 32, 4);
  Out[18] = '-';
  PutDigits(Out + 19, Bytes8, 4);
  Out[23] = '-';
  PutDigits(Out + 24, Bytes8 >> 32, 4);
  PutDigits(Out + 28, Bytes12, 8);
}

}  // namespace

const CHAR8 *GuidConversionText(UINT64 Slot, CHAR8 *Scratch) {
  if (Slot == 0) {
    return NullGuidText;
  }
  WriteGuidText(reinterpret_cast<UINT8 *>(Scratch), SlotAddress(Slot));
  Scratch[GuidTextLength] = 0;
  return Scratch;
}

void GuidTextInto(UINT8 *Out, const VOID *Guid) { WriteGuidText(Out, Guid); }

void EFIAPI GuidTextInto(CHAR16 *Out, const VOID *Guid) { WriteGuidText(Out, Guid); }

const CHAR8 *TimeConversionText(UINT64 Slot, CHAR8 *Scratch) {
  if (Slot == 0) {
    return NullTimeText;
  }
  // EFI_TIME: Year u16 at 0, then Month, Day, Hour, Minute bytes at 2 to 5.
  const VOID *Time = SlotAddress(Slot);
  FormatVariadic(Scratch, FormatScratchBytes, 0, TimeFormat, ReadU8(Time, 2), ReadU8(Time, 3),
                 ReadU16(Time, 0), ReadU8(Time, 4), ReadU8(Time, 5));
  return Scratch;
}

const CHAR8 *StatusConversionText(UINT64 Slot, CHAR8 *Scratch) {
  const EFI_STATUS Status = Slot;
  if (EFI_ERROR(Status)) {
    const UINTN Code = Status & ~EFI_ERROR_BIT;
    if (Code >= 1 && Code <= StatusErrorCount) {
      return StatusNames[StatusWarningCount - 1 + Code];
    }
  } else if (Status < StatusWarningCount) {
    return StatusNames[Status];
  }
  // "%08X" reads a 32-bit integer: the low 32 bits show, the error bit does not.
  FormatVariadic(Scratch, FormatScratchBytes, 0, UnnamedStatusFormat, Status);
  return Scratch;
}
