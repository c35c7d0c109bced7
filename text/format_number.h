// Number layout: digits, sign, zero fill and grouping of %d, %u, %x, %X and
// %p, and the simple number shapes that the main loops take without the
// general directive routine.
// Part of the format engine, included by text/format.cpp only.
#pragma once

#include "text/firmware_conversions.h"
#include "text/format_field.h"

// Internal linkage: every routine here is the format engine's own, so the
// compiler may specialise it for its few callers.
namespace format_core {
namespace {

inline constexpr CHAR8 HexDigits[] = "0123456789ABCDEF";
// "00" to "99": decimal digits are made two at a time.
inline constexpr CHAR8 DecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of Value, made from the least significant end backwards so that
// they end just before End; returns where they start. Zero is one digit.
template <typename Char>
inline Char *HexDigitsBefore(Char *End, UINT64 Value) {
  do {
    *--End = static_cast<Char>(HexDigits[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  return End;
}

template <typename Char>
inline Char *DecimalDigitsBefore(Char *End, UINT64 Value) {
  while (Value > 0xFFFFFFFFu) {
    const UINTN Pair = static_cast<UINTN>(Value % 100) * 2;
    Value /= 100;
    End -= 2;
    End[0] = static_cast<Char>(DecimalPairs[Pair]);
    End[1] = static_cast<Char>(DecimalPairs[Pair + 1]);
  }
  // The rest in 32-bit arithmetic, which is cheaper.
  UINT32 Low = static_cast<UINT32>(Value);
  while (Low >= 100) {
    const UINTN Pair = static_cast<UINTN>(Low % 100) * 2;
    Low /= 100;
    End -= 2;
    End[0] = static_cast<Char>(DecimalPairs[Pair]);
    End[1] = static_cast<Char>(DecimalPairs[Pair + 1]);
  }
  if (Low >= 10) {
    End -= 2;
    End[0] = static_cast<Char>(DecimalPairs[Low * 2]);
    End[1] = static_cast<Char>(DecimalPairs[Low * 2 + 1]);
  } else {
    *--End = static_cast<Char>('0' + Low);
  }
  return End;
}

// The number conversions d, u, x, X and p after their fall-through: Flags
// holds FmtHexRadix, FmtUnsignedValue, FmtArg64 and the sign, zero and group
// flags as the conversion left them. Scratch receives the digits.
template <typename OutputChar>
inline void LayoutNumber(Output<OutputChar> &Out, UINT64 Value, UINTN Flags, UINTN Width,
                         UINTN Precision, CHAR8 *Scratch) {
  if ((Flags & FmtArg64) == 0) {
    Value = static_cast<UINT64>(static_cast<INT64>(static_cast<INT32>(static_cast<UINT32>(Value))));
  }
  UINT16 Prefix = 0;
  if ((Flags & (FmtSignSpace | FmtSignPlus)) != 0) {
    Prefix = (Flags & FmtSignPlus) != 0 ? '+' : ' ';
  }
  BOOLEAN Grouping = FALSE;
  // Digits are produced from the least significant end at the top of the
  // scratch, so they end up in reading order from Digits.
  CHAR8 *const DigitsEnd = Scratch + FormatScratchBytes - 1;
  CHAR8 *Digits = DigitsEnd;
  if ((Flags & FmtHexRadix) != 0) {
    if ((Flags & FmtArg64) == 0) {
      Value &= 0xFFFFFFFFu;
    }
    Digits = HexDigitsBefore(DigitsEnd, Value);
  } else {
    if ((Flags & FmtGroupThousands) != 0) {
      Flags &= ~FmtZeroFill;
      Precision = 1;
      Grouping = TRUE;
    }
    if ((Flags & FmtUnsignedValue) == 0 && static_cast<INT64>(Value) < 0) {
      Prefix = '-';
      Value = 0 - Value;
    } else if ((Flags & FmtUnsignedValue) != 0 && (Flags & FmtArg64) == 0) {
      Value &= 0xFFFFFFFFu;
    }
    Digits = DecimalDigitsBefore(DigitsEnd, Value);
  }
  UINTN Count = static_cast<UINTN>(DigitsEnd - Digits);
  if (Prefix == 0 && !Grouping && (Flags & (FmtHasPrecision | FmtAlignLeft)) == 0) {
    // The common shapes (%x, %08X, %5d, %lu, ...): with the default precision
    // of 1 the field is the digits, padded to the width with '0' when
    // FmtZeroFill is set and with spaces otherwise. Written here when it fits;
    // anything else takes the general layout below.
    UINTN Pad = 0;
    if ((Flags & FmtHasWidth) != 0) {
      Pad = PadCount(Width, Count);
    }
    const UINTN Room = static_cast<UINTN>(Out.End - Out.Position);
    if (Pad <= Room && Count <= Room - Pad) {
      OutputChar *P = FillUnchecked(Out.Position, Pad, (Flags & FmtZeroFill) != 0 ? '0' : ' ');
      // Needed is not added to: only a measurement reads it, and a measured
      // field never fits the empty window of one.
      Out.Position = CopyUnchecked(P, Digits, Count);
      return;
    }
  }
  // Only a zero value makes the single digit '0'.
  if (Precision == 0 && Count == 1 && Digits[0] == '0') {
    Count = 0;
  }
  UINTN GroupPhase = 0;
  if (Grouping) {
    // Grouping set the precision to 1, so even zero has its digit here.
    GroupPhase = (3 - Count % 3) % 3;
    Count += (Count - 1) / 3;
  }
  const UINTN Index = Prefix != 0 ? 1 : 0;
  Count += Index;
  Precision += Index;
  if ((Flags & (FmtZeroFill | FmtHasWidth | FmtAlignLeft | FmtHasPrecision)) ==
      (FmtZeroFill | FmtHasWidth)) {
    // The prefix counts within the width.
    Precision = Width;
  }
  if (Precision < Count) {
    Precision = Count;
  }
  const BOOLEAN Left = (Flags & FmtAlignLeft) != 0;
  const BOOLEAN HasWidth = (Flags & FmtHasWidth) != 0;
  Field F;
  F.Lead = HasWidth && !Left ? PadCount(Width, Precision) : 0;
  F.Prefix = Prefix;
  F.Pad = PadCount(Precision, Count);
  F.PadChar = '0';
  F.Body = Count - Index;
  F.Trail = HasWidth && Left ? PadCount(Width, Precision) : 0;
  PutField(Out, F, Digits, Grouping, GroupPhase);
}

// The directives that device path texts are mostly made of: %x, %X, %d, %u,
// with an optional '0' flag, a width of one or two digits and 'l' (%02x,
// %08X, %lx, %016lx, %5d). For these the general rules reduce to: the digits,
// padded to the width with '0' when zero fill applies ('0' or %X) and with
// spaces otherwise, Count digits in a field of Field units.
struct SimpleNumber {
  UINT64 Value;  // the value as it prints, unsigned
  UINTN Count;   // its digits
  UINTN Field;   // the larger of the width and Count
  UINT16 Fill;   // the padding unit
  BOOLEAN Hex;
};

// 10^0 to 10^19: a value has N decimal digits when it is below entry N.
inline constexpr UINT64 PowersOfTen[] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

// Digits of Value in hexadecimal (four bits a digit) and in decimal; zero is
// one digit. For decimal the bit length gives the count or one less, and the
// table tells which.
inline UINTN HexDigitCount(UINT64 Value) {
  return (64 - static_cast<UINTN>(__builtin_clzll(Value | 1)) + 3) / 4;
}

inline UINTN DecimalDigitCount(UINT64 Value) {
  if (Value < 10) {
    return 1;
  }
  const UINTN Guess = ((64 - static_cast<UINTN>(__builtin_clzll(Value))) * 1233) >> 12;
  return Guess + (Value >= PowersOfTen[Guess] ? 1 : 0);
}

// The bare %x and %d (no flag, width or size; Conversion is the unit after
// the '%'): the shape ParseSimpleNumber gives them, found without its walk
// through flags and width. FALSE for any other conversion and for a negative
// %d, which the general path takes.
__attribute__((always_inline)) inline BOOLEAN BareNumber(UINT16 Conversion, UINT64 Slot,
                                                         SimpleNumber &N) {
  const UINT64 Value = Slot & 0xFFFFFFFFu;
  if (Conversion == 'x') {
    N.Count = HexDigitCount(Value);
    N.Hex = TRUE;
  } else if (Conversion == 'd' && static_cast<INT32>(static_cast<UINT32>(Value)) >= 0) {
    N.Count = DecimalDigitCount(Value);
    N.Hex = FALSE;
  } else {
    return FALSE;
  }
  N.Value = Value;
  N.Field = N.Count;
  N.Fill = ' ';
  return TRUE;
}

// Format points at the '%'; Slot is the value of the directive's slot (not
// taken yet). Returns the position after the directive when it has the simple
// shape, with N describing its field, or null (nothing consumed) for the
// general path, which also takes negative numbers.
template <typename FormatChar>
__attribute__((always_inline)) inline const FormatChar *ParseSimpleNumber(
    const FormatChar *Format, UINT64 Slot, SimpleNumber &N) {
  const FormatChar *D = Format + 1;
  UINT16 Ch = *D;
  BOOLEAN Zero = FALSE;
  if (Ch == '0') {
    Zero = TRUE;
    Ch = *++D;
  }
  UINTN Width = 0;
  if (Ch >= '1' && Ch <= '9') {
    Width = Ch - '0';
    Ch = *++D;
    if (IsDigit(Ch)) {
      Width = Width * 10 + (Ch - '0');
      Ch = *++D;
      if (IsDigit(Ch)) {
        return nullptr;
      }
    }
  }
  BOOLEAN Long = FALSE;
  if (Ch == 'l') {
    Long = TRUE;
    Ch = *++D;
  }
  UINT64 Value = Slot;
  UINTN Count;
  if (Ch == 'x' || Ch == 'X') {
    Zero = Zero || Ch == 'X';
    if (!Long) {
      Value &= 0xFFFFFFFFu;
    }
    Count = HexDigitCount(Value);
    N.Hex = TRUE;
  } else {
    if (Ch == 'u') {
      if (!Long) {
        Value &= 0xFFFFFFFFu;
      }
    } else if (Ch == 'd') {
      if (!Long) {
        Value =
            static_cast<UINT64>(static_cast<INT64>(static_cast<INT32>(static_cast<UINT32>(Value))));
      }
      if (static_cast<INT64>(Value) < 0) {
        return nullptr;
      }
    } else {
      return nullptr;
    }
    Count = DecimalDigitCount(Value);
    N.Hex = FALSE;
  }
  N.Value = Value;
  N.Count = Count;
  N.Field = Width > Count ? Width : Count;
  N.Fill = Zero ? '0' : ' ';
  return D + 1;
}

// Writes the field of N, which fits, at P; returns the position after it.
template <typename OutputChar>
__attribute__((always_inline)) inline OutputChar *PutSimpleNumber(OutputChar *P,
                                                                  const SimpleNumber &N) {
  P = FillUnchecked(P, N.Field - N.Count, N.Fill);
  OutputChar *const End = P + N.Count;
  if (N.Hex) {
    HexDigitsBefore(End, N.Value);
  } else {
    DecimalDigitsBefore(End, N.Value);
  }
  return End;
}

}  // namespace
}  // namespace format_core
