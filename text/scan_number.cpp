// Unsigned decimal and hexadecimal numbers.
//
// The checked readers skip blanks (space, tab) and leading zeros, accumulate
// digits and stop at the first character that is not a digit. A number that
// would not fit in 64 bits leaves all ones in Value and End at the digit that
// would have overflowed. A null Text or Value, or a text longer than
// MaxTextLength, writes nothing.
#include "text/scan.h"
#include "text/scan_internal.h"

namespace {

constexpr UINT64 AllOnes = 0xFFFFFFFFFFFFFFFFULL;

// The value of the decimal digits from Cursor, which stands after the blanks
// and zeros skipped from Text; 0 when the text is over the limit. As
// ReadDecimal, which it follows for ParseNumber without an End. The value is
// returned, not stored, so that ParseNumber keeps it in a register.
inline UINT64 DecimalValueAfterZeros(const CHAR16 *Text, const CHAR16 *Cursor) {
  UINT64 Number = 0;
  // Up to 19 digits cannot overflow: 10^19 - 1 is below 2^64.
  const CHAR16 *Unchecked = Cursor + 19;
  UINT32 Digit;
  while ((Digit = DecimalDigitOf(*Cursor)) < 10) {
    if (Cursor == Unchecked) {
      if (Number > AllOnes / 10 || (Number == AllOnes / 10 && Digit > AllOnes % 10)) {
        Number = AllOnes;
        break;
      }
      Unchecked++;
    }
    Number = Number * 10 + Digit;
    Cursor++;
  }
  return TextAboveLimit(Text, Cursor) ? 0 : Number;
}

// Text is not null. Writes End (when given) and Value only when the result is
// not EFI_INVALID_PARAMETER.
EFI_STATUS ReadDecimal(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = Text;
  while (IsBlank(*Cursor)) {
    Cursor++;
  }
  while (*Cursor == u'0') {
    Cursor++;
  }
  UINT64 Number = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINT32 Digit = DecimalDigitOf(*Cursor); Digit < 10; Digit = DecimalDigitOf(*Cursor)) {
    // Number * 10 + Digit fits exactly when Number <= (AllOnes - Digit) / 10.
    if (Number > AllOnes / 10 || (Number == AllOnes / 10 && Digit > AllOnes % 10)) {
      Number = AllOnes;
      Status = EFI_UNSUPPORTED;
      break;
    }
    Number = Number * 10 + Digit;
    Cursor++;
  }
  if (TextAboveLimit(Text, Cursor)) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = Cursor;
  }
  *Value = Number;
  return Status;
}

// As ReadDecimal, in base 16, with the '0x' rule: an 'x' or 'X' right after
// the skipped zeros is skipped too; an 'x' with no '0' before it (at the start,
// or after blanks only) ends the reading with the value 0 and End at Text.
// Cursor stands after the blanks and zeros skipped from Text; ZerosSkipped
// tells whether there were any zeros.
inline EFI_STATUS ReadHexAfterZeros(const CHAR16 *Text, const CHAR16 *Cursor, bool ZerosSkipped,
                                    const CHAR16 **End, UINT64 *Value) {
  if ((*Cursor | 0x20) == u'x') {
    if (!ZerosSkipped) {
      if (TextAboveLimit(Text, Cursor + 1)) {  // the 'x' has been read
        return EFI_INVALID_PARAMETER;
      }
      if (End != nullptr) {
        *End = Text;
      }
      *Value = 0;
      return EFI_SUCCESS;
    }
    Cursor++;
  }
  UINT64 Number = 0;
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINT8 Digit = HexDigitOf(*Cursor); Digit != NotHexDigit; Digit = HexDigitOf(*Cursor)) {
    // Number * 16 + Digit fits exactly when Number <= (AllOnes - Digit) / 16,
    // which is AllOnes / 16 for every Digit from 0 to 15.
    if (Number > AllOnes / 16) {
      Number = AllOnes;
      Status = EFI_UNSUPPORTED;
      break;
    }
    Number = Number * 16 + Digit;
    Cursor++;
  }
  if (TextAboveLimit(Text, Cursor)) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = Cursor;
  }
  *Value = Number;
  return Status;
}

// Text is not null. Writes End (when given) and Value only when the result is
// not EFI_INVALID_PARAMETER.
EFI_STATUS ReadHex(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value) {
  const CHAR16 *Cursor = Text;
  while (IsBlank(*Cursor)) {
    Cursor++;
  }
  const CHAR16 *Zeros = Cursor;
  while (*Cursor == u'0') {
    Cursor++;
  }
  return ReadHexAfterZeros(Text, Cursor, Cursor != Zeros, End, Value);
}

// The value of the hexadecimal digits from Cursor, which stands after the
// zeros and the 'x' skipped from Text; 0 when the text is over the limit. As
// ReadHexAfterZeros past the 'x', for ParseNumber.
inline UINT64 HexValueAfterX(const CHAR16 *Text, const CHAR16 *Cursor) {
  UINT64 Number = 0;
  for (UINT8 Digit = HexDigitOf(*Cursor); Digit != NotHexDigit; Digit = HexDigitOf(*Cursor)) {
    if (Number > AllOnes / 16) {
      Number = AllOnes;
      break;
    }
    Number = Number * 16 + Digit;
    Cursor++;
  }
  return TextAboveLimit(Text, Cursor) ? 0 : Number;
}

// What ReadDecimal gives for Text, 0 when it refuses it; out of line, for the
// rare text ParseNumber does not read itself.
[[gnu::noinline]] UINT64 DecimalValue(const CHAR16 *Text) {
  UINT64 Value = 0;
  ReadDecimal(Text, nullptr, &Value);
  return Value;
}

}  // namespace

EFI_STATUS ParseDecimalChecked(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value) {
  if (Text == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return ReadDecimal(Text, End, Value);
}

EFI_STATUS ParseHexChecked(const CHAR16 *Text, const CHAR16 **End, UINT64 *Value) {
  if (Text == nullptr || Value == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  return ReadHex(Text, End, Value);
}

// Null or over-long text gives 0; overflow gives all ones.
UINT64 ParseHexValue(const CHAR16 *Text) {
  UINT64 Value = 0;
  if (Text != nullptr) {
    ReadHex(Text, nullptr, &Value);
  }
  return Value;
}

// Hexadecimal when, after spaces (not tabs) and zeros, an 'x' or 'X' follows;
// decimal otherwise. A text starting with a tab is therefore always read as
// decimal (a tab and '0x10' give 0); the quirk is kept as callers' texts were
// written against it. The status of the reader is deliberately not looked at:
// a text without a number, an over-long text and a null Text give 0, overflow
// gives all ones.
UINTN ParseNumber(const CHAR16 *Text) {
  if (Text == nullptr) {
    return 0;
  }
  const CHAR16 *Cursor = Text;
  while (*Cursor == u' ') {
    Cursor++;
  }
  if (*Cursor == u'0') {
    do {
      Cursor++;
    } while (*Cursor == u'0');
    // Only spaces and zeros stand before Cursor, which the readers would skip
    // the same way: an 'x' makes the rest hexadecimal, anything else ends the
    // zeros of a decimal number (a tab there ends it too).
    if ((*Cursor | 0x20) == u'x') {
      return HexValueAfterX(Text, Cursor + 1);
    }
    return DecimalValueAfterZeros(Text, Cursor);
  }
  if ((*Cursor | 0x20) == u'x') {
    // An 'x' without a zero before it gives 0, within the limit or not.
    return 0;
  }
  if (*Cursor != u'\t') {
    // The decimal reader would skip the same spaces and read from here.
    return DecimalValueAfterZeros(Text, Cursor);
  }
  // A tab after the spaces: the decimal reader skips blanks of both kinds and
  // the zeros after them.
  return DecimalValue(Text);
}

// Stores what ParseNumber returns; a null Value stores nothing.
void ParseNumber64(const CHAR16 *Text, UINT64 *Value) {
  if (Value == nullptr) {
    return;
  }
  *Value = ParseNumber(Text);
}
