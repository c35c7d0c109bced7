// A string of hexadecimal digit pairs into bytes, the first digit of a pair
// being the high half.
#include "text/scan.h"
#include "text/scan_internal.h"

// Reads exactly Length characters of Text (fewer when a NUL or another
// non-digit comes first: the check stops there, so a short text is never read
// past its end). Bytes is written only on EFI_SUCCESS.
EFI_STATUS ParseHexBytes(const CHAR16 *Text, UINTN Length, UINT8 *Bytes, UINTN BytesSize) {
  if (Text == nullptr || Bytes == nullptr || Length > MaxTextLength || (Length % 2) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (BytesSize < Length / 2) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (UINTN Index = 0; Index < Length; Index++) {
    if (HexDigitOf(Text[Index]) == NotHexDigit) {
      return EFI_UNSUPPORTED;
    }
  }
  for (UINTN Index = 0; Index < Length / 2; Index++) {
    Bytes[Index] = static_cast<UINT8>((HexDigitOf(Text[2 * Index]) << 4) | HexDigitOf(Text[2 * Index + 1]));
  }
  return EFI_SUCCESS;
}
