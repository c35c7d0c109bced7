// Pieces shared by the CHAR16 scanners: character classes by table lookup and
// the single bounded length check that each checked scanner makes.
#pragma once

#include "text/format.h"
#include "uefi/base.h"

// HexDigitTable[Ch] is the value 0 to 15 of a hexadecimal digit Ch below 128
// and NotHexDigit for every other code unit below 128.
constexpr UINT8 NotHexDigit = 0xFF;
extern const UINT8 HexDigitTable[128];

inline UINT8 HexDigitOf(CHAR16 Ch) { return Ch < 128 ? HexDigitTable[Ch] : NotHexDigit; }

// The value of a decimal digit, or 10 or more for any other code unit.
inline UINT32 DecimalDigitOf(CHAR16 Ch) { return static_cast<UINT32>(Ch) - u'0'; }

inline bool IsBlank(CHAR16 Ch) { return Ch == u' ' || Ch == u'\t'; }

// TRUE when the text starting at Start is longer than MaxTextLength. The caller
// has already read the characters from Start up to (not including) Known and
// found none of them NUL, so only the rest is scanned, from Known (which must
// lie within the text, at its NUL at the latest) and never further than
// MaxTextLength + 1 characters from Start. This lets a scanner read its value
// first and make the limit check afterwards with the same outcome as checking
// first, without measuring the part it has just read a second time.
BOOLEAN TextAboveLimitScan(const CHAR16 *Start, const CHAR16 *Known);

// The common case inline: reading stopped at the NUL, within the limit.
inline BOOLEAN TextAboveLimit(const CHAR16 *Start, const CHAR16 *Known) {
  if (*Known == 0 && static_cast<UINTN>(Known - Start) <= MaxTextLength) {
    return FALSE;
  }
  return TextAboveLimitScan(Start, Known);
}
