// Character classes of the scanners and the limit check they share.
#include "text/scan.h"
#include "text/scan_internal.h"

#define NH NotHexDigit
const UINT8 HexDigitTable[128] = {
    NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x00
    NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x10
    NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x20
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  NH, NH, NH, NH, NH, NH,  // 0x30 '0'-'9'
    NH, 10, 11, 12, 13, 14, 15, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x40 'A'-'F'
    NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x50
    NH, 10, 11, 12, 13, 14, 15, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x60 'a'-'f'
    NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH, NH,  // 0x70
};
#undef NH

// Callers pass only hexadecimal digits; for other code units the result
// means nothing. Among the digits, those up to '9' are decimal and those from
// 'a' lower-case letters, so one bound each tells them apart.
UINTN HexDigitValue(CHAR16 Ch) {
  if (Ch <= u'9') {
    return static_cast<UINTN>(Ch - u'0');
  }
  if (Ch >= u'a') {
    Ch = static_cast<CHAR16>(Ch - (u'a' - u'A'));
  }
  return static_cast<UINTN>(Ch) - 55;
}

BOOLEAN TextAboveLimitScan(const CHAR16 *Start, const CHAR16 *Known) {
  const UINTN Read = static_cast<UINTN>(Known - Start);
  if (Read > MaxTextLength) {
    return TRUE;
  }
  const UINTN Rest = MaxTextLength + 1 - Read;
  return WideLengthBounded(Known, Rest) == Rest ? TRUE : FALSE;
}
