// A GUID from its 8-4-4-4-12 text form.
#include "notifier/pool.h"
#include "text/scan.h"
#include "text/scan_internal.h"

namespace {

// Reads Count digit pairs from Text into Out, one character at a time so that
// nothing past a NUL is read. FALSE at the first character that is not a
// hexadecimal digit.
inline bool ReadPairs(const CHAR16 *Text, UINTN Count, UINT8 *Out) {
  for (UINTN Pair = 0; Pair < Count; Pair++) {
    const UINT8 High = HexDigitOf(Text[2 * Pair]);
    if (High == NotHexDigit) {
      return false;
    }
    const UINT8 Low = HexDigitOf(Text[2 * Pair + 1]);
    if (Low == NotHexDigit) {
      return false;
    }
    Out[Pair] = static_cast<UINT8>((High << 4) | Low);
  }
  return true;
}

}  // namespace

// Digits in either case, '-' at character positions 8, 13, 18 and 23. The text
// is read in order and the first bad character ends it, so a short text fails
// at its NUL. Characters after the 36th are not read; braces are not accepted.
// The first three groups are numbers written most significant digit first,
// stored little-endian in Data1, Data2 and Data3; the last two groups are the
// bytes of Data4 in text order.
EFI_STATUS ParseGuidText(const CHAR16 *Text, EFI_GUID *Guid) {
  if (Text == nullptr || Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  UINT8 Bytes[16];  // in text order
  if (!ReadPairs(Text, 4, Bytes) || Text[8] != u'-' ||
      !ReadPairs(Text + 9, 2, Bytes + 4) || Text[13] != u'-' ||
      !ReadPairs(Text + 14, 2, Bytes + 6) || Text[18] != u'-' ||
      !ReadPairs(Text + 19, 2, Bytes + 8) || Text[23] != u'-' ||
      !ReadPairs(Text + 24, 6, Bytes + 10)) {
    return EFI_UNSUPPORTED;
  }
  EFI_GUID Local;
  Local.Data1 = (static_cast<UINT32>(Bytes[0]) << 24) | (static_cast<UINT32>(Bytes[1]) << 16) |
                (static_cast<UINT32>(Bytes[2]) << 8) | Bytes[3];
  Local.Data2 = static_cast<UINT16>((Bytes[4] << 8) | Bytes[5]);
  Local.Data3 = static_cast<UINT16>((Bytes[6] << 8) | Bytes[7]);
  for (UINTN Index = 0; Index < 8; Index++) {
    Local.Data4[Index] = Bytes[8 + Index];
  }
  // Fixed-size result: the compiler moves it with plain stores, no call.
  __builtin_memcpy(Guid, &Local, sizeof(Local));
  return EFI_SUCCESS;
}
