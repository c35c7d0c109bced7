// The format engine.
//
// A printing loop, instantiated for each pairing of format unit (ASCII byte or
// CHAR16) and output unit (byte or CHAR16), and a measuring loop, once per
// format unit (nothing is written then, so the output unit does not matter).
// Both loops take the plain number directives that most device path text is
// made of through the same parse (ParseSimpleNumber), so the field a number
// prints is the field it measures. The CHAR16-to-CHAR16 printing loop, the
// text buffer's, also writes the bare %s, %S, %a, %g and %c itself, whose
// field is simply their text (cut at the end of the buffer). Every other
// directive goes through the general, out-of-line directive routine, which
// measures with an empty output window, so that every unit printing would
// write is counted by the code that would write it.
#include "text/format.h"

#include "text/format_unchecked.h"
#include "text/scan.h"
#include "text/firmware_conversions.h"

namespace {

// The caller's bits; everything else is per-directive working state.
constexpr UINTN FmtCallerFlags = FmtWideOutput | FmtWideFormat | FmtMeasureOnly;

const CHAR8 HexDigits[] = "0123456789ABCDEF";
// "00" to "99": decimal digits are made two at a time.
const CHAR8 DecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
const CHAR8 NullStringText[] = "<null string>";
const CHAR8 CrLfText[] = "\r\n";
const CHAR8 CrText[] = "\r";
const CHAR8 EmptyText[] = "";

struct SlotReader {
  const UINT64 *Slots;
  UINTN Count;
  UINTN Next;
};

// A directive with no slot left reads 0.
inline UINT64 NextSlot(SlotReader &Reader) {
  return Reader.Next < Reader.Count ? Reader.Slots[Reader.Next++] : 0;
}

// The value NextSlot would read, without taking the slot; TakeSlot takes it.
inline UINT64 NextSlotValue(const SlotReader &Reader) {
  return Reader.Next < Reader.Count ? Reader.Slots[Reader.Next] : 0;
}

inline void TakeSlot(SlotReader &Reader) {
  if (Reader.Next < Reader.Count) {
    Reader.Next++;
  }
}

// The output window. When printing, units go to [Position, End) and End is the
// unit reserved for the NUL; when measuring, Position and End are both null,
// so the window is empty. Needed counts every unit either way.
template <typename OutputChar>
struct Output {
  OutputChar *Position;
  OutputChar *End;
  UINTN Needed;
};

// Widths and precisions up to 2^63 could make the count wrap; a text too long
// to count measures as the largest UINTN instead.
template <typename OutputChar>
inline void AddNeeded(Output<OutputChar> &Out, UINTN Units) {
  if (__builtin_add_overflow(Out.Needed, Units, &Out.Needed)) {
    Out.Needed = ~static_cast<UINTN>(0);
  }
}

// Writes the first Count characters of Text (which has at least that many).
template <typename OutputChar, typename TextChar>
inline void PutText(Output<OutputChar> &Out, const TextChar *Text, UINTN Count) {
  AddNeeded(Out, Count);
  const UINTN Room = static_cast<UINTN>(Out.End - Out.Position);
  if (Count > Room) {
    Count = Room;
  }
  OutputChar *P = Out.Position;
  for (UINTN I = 0; I < Count; I++) {
    P[I] = static_cast<OutputChar>(Text[I]);
  }
  Out.Position = P + Count;
}

// Width and Precision are unsigned; their difference is taken as signed, and a
// difference of 0 or below pads nothing, so a field narrower than its text adds
// no units.
inline UINTN PadCount(UINTN Larger, UINTN Smaller) {
  const INTN Difference = static_cast<INTN>(Larger - Smaller);
  return Difference > 0 ? static_cast<UINTN>(Difference) : 0;
}

// The pieces of one laid-out field, in output order: Lead spaces, the prefix
// character (if any), Pad units of PadChar, Body units of the text, Trail
// spaces. Every unit is counted; when printing, the field is written whole
// when it fits and otherwise cut at End.
struct Field {
  UINTN Lead;
  UINT16 Prefix;
  UINTN Pad;
  UINT16 PadChar;
  UINTN Body;
  UINTN Trail;
};

template <typename OutputChar>
inline OutputChar *FillUnchecked(OutputChar *P, UINTN Count, UINT16 Ch) {
  for (UINTN I = 0; I < Count; I++) {
    P[I] = static_cast<OutputChar>(Ch);
  }
  return P + Count;
}

template <typename OutputChar, typename TextChar>
inline OutputChar *CopyUnchecked(OutputChar *P, const TextChar *Text, UINTN Count) {
  for (UINTN I = 0; I < Count; I++) {
    P[I] = static_cast<OutputChar>(Text[I]);
  }
  return P + Count;
}

// Copies Text up to its NUL, or as much of it as fits before End; returns the
// new position.
template <typename OutputChar, typename TextChar>
inline OutputChar *CopyUntilNul(OutputChar *P, OutputChar *End, const TextChar *Text) {
  while (P < End && *Text != 0) {
    *P++ = static_cast<OutputChar>(*Text++);
  }
  return P;
}

// Writes as much of the field as fits before End, unit by unit, and returns
// the new position. Body characters of Text are written, or, with Grouping,
// Body units of digits of Text and separators: a ',' after every third digit
// but never after the last (GroupPhase counts the digits that the first group
// lacks of a full three).
template <typename OutputChar, typename TextChar>
__attribute__((noinline)) OutputChar *PutFieldChecked(OutputChar *P, OutputChar *End,
                                                      const Field &F, const TextChar *Text,
                                                      BOOLEAN Grouping, UINTN GroupPhase) {
  for (UINTN I = 0; I < F.Lead && P < End; I++) {
    *P++ = ' ';
  }
  if (F.Prefix != 0 && P < End) {
    *P++ = static_cast<OutputChar>(F.Prefix);
  }
  for (UINTN I = 0; I < F.Pad && P < End; I++) {
    *P++ = static_cast<OutputChar>(F.PadChar);
  }
  if (!Grouping) {
    for (UINTN I = 0; I < F.Body && P < End; I++) {
      *P++ = static_cast<OutputChar>(Text[I]);
    }
  } else {
    UINTN Index = 0;
    while (Index < F.Body) {
      if (P < End) {
        *P++ = static_cast<OutputChar>(*Text);
      }
      Text++;
      Index++;
      if (++GroupPhase == 3) {
        GroupPhase = 0;
        if (Index < F.Body) {
          if (P < End) {
            *P++ = ',';
          }
          Index++;
        }
      }
    }
  }
  for (UINTN I = 0; I < F.Trail && P < End; I++) {
    *P++ = ' ';
  }
  return P;
}

// Counts the field and writes it: whole when it fits, else cut at End.
template <typename OutputChar, typename TextChar>
inline void PutField(Output<OutputChar> &Out, const Field &F, const TextChar *Text,
                     BOOLEAN Grouping, UINTN GroupPhase) {
  const UINTN Prefix = F.Prefix != 0 ? 1 : 0;
  UINTN Units = 0;
  if (__builtin_add_overflow(F.Lead, Prefix, &Units) ||
      __builtin_add_overflow(Units, F.Pad, &Units) ||
      __builtin_add_overflow(Units, F.Body, &Units) ||
      __builtin_add_overflow(Units, F.Trail, &Units)) {
    Units = ~static_cast<UINTN>(0);
  }
  AddNeeded(Out, Units);
  const UINTN Room = static_cast<UINTN>(Out.End - Out.Position);
  if (!Grouping && Units <= Room) {
    // Room is at most MaxTextLength units, so no piece is larger.
    OutputChar *P = FillUnchecked(Out.Position, F.Lead, ' ');
    if (Prefix != 0) {
      *P++ = static_cast<OutputChar>(F.Prefix);
    }
    P = FillUnchecked(P, F.Pad, F.PadChar);
    P = CopyUnchecked(P, Text, F.Body);
    Out.Position = FillUnchecked(P, F.Trail, ' ');
    return;
  }
  if (Out.End != nullptr) {
    Out.Position = PutFieldChecked(Out.Position, Out.End, F, Text, Grouping, GroupPhase);
  }
}

// Lays out a text that is not a number. TextChar is UINT8 for 1-byte argument
// texts and CHAR16 for 2-byte ones. With FmtHasPrecision the text is read no
// further than Precision characters, so it need not be terminated there.
template <typename OutputChar, typename TextChar>
inline void LayoutText(Output<OutputChar> &Out, const TextChar *Text, UINTN Flags, UINTN Width,
                       UINTN Precision) {
  if ((Flags & (FmtHasWidth | FmtHasPrecision)) == 0 && Precision == 0) {
    // The whole text and no padding: copy until the NUL or the end of the window.
    OutputChar *const Start = Out.Position;
    OutputChar *P = Start;
    OutputChar *const End = Out.End;
    while (P < End && *Text != 0) {
      *P++ = static_cast<OutputChar>(*Text++);
    }
    Out.Position = P;
    // What did not fit is still counted.
    UINTN Rest = 0;
    while (Text[Rest] != 0) {
      Rest++;
    }
    AddNeeded(Out, static_cast<UINTN>(P - Start) + Rest);
    return;
  }
  UINTN Count = 0;
  if ((Flags & FmtHasPrecision) != 0) {
    while (Count < Precision && Text[Count] != 0) {
      Count++;
    }
  } else {
    while (Text[Count] != 0) {
      Count++;
    }
  }
  if (Precision < Count) {
    Precision = Count;
  }
  const BOOLEAN Left = (Flags & FmtAlignLeft) != 0;
  const BOOLEAN HasWidth = (Flags & FmtHasWidth) != 0;
  Field F;
  F.Lead = HasWidth && !Left ? PadCount(Width, Precision) : 0;
  F.Prefix = 0;
  // Texts other than numbers are padded to their precision with spaces.
  F.Pad = PadCount(Precision, Count);
  F.PadChar = ' ';
  F.Body = Count;
  F.Trail = HasWidth && Left ? PadCount(Width, Precision) : 0;
  PutField(Out, F, Text, FALSE, 0);
}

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
      Out.Position = CopyUnchecked(P, Digits, Count);
      AddNeeded(Out, Pad + Count);
      return;
    }
  }
  // Only a zero value makes the single digit '0'.
  if (Precision == 0 && Count == 1 && Digits[0] == '0') {
    Count = 0;
  }
  UINTN GroupPhase = 0;
  if (Grouping) {
    GroupPhase = (3 - Count % 3) % 3;
    if (Count > 0) {
      Count += (Count - 1) / 3;
    }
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

inline BOOLEAN IsLiteral(UINT16 Ch) {
  return Ch > '%' || (Ch != 0 && Ch != '%' && Ch != '\n' && Ch != '\r');
}

inline BOOLEAN IsDigit(UINT16 Ch) { return Ch >= '0' && Ch <= '9'; }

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
const UINT64 PowersOfTen[] = {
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
  UINTN Count = 1;
  if (Ch == 'x' || Ch == 'X') {
    Zero = Zero || Ch == 'X';
    if (!Long) {
      Value &= 0xFFFFFFFFu;
    }
    // Four bits a digit; zero is one digit.
    Count = (64 - static_cast<UINTN>(__builtin_clzll(Value | 1)) + 3) / 4;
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
    while (Count < 20 && Value >= PowersOfTen[Count]) {
      Count++;
    }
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

// One directive. Format points just past its '%'; returns the position of the
// next format character (the NUL itself when the format ended inside the
// directive).
template <typename FormatChar, typename OutputChar>
__attribute__((noinline)) const FormatChar *Directive(Output<OutputChar> &Out,
                                                      const FormatChar *Format, SlotReader &Slots,
                                                      CHAR8 *Scratch) {
  UINTN Flags = 0;
  UINTN Width = 0;
  UINTN Precision = 1;
  UINT16 Ch;
  for (;;) {
    Ch = *Format;
    switch (Ch) {
      case '-':
        Flags |= FmtAlignLeft;
        Format++;
        continue;
      case '+':
        Flags |= FmtSignPlus;
        Format++;
        continue;
      case ' ':
        Flags |= FmtSignSpace;
        Format++;
        continue;
      case ',':
        Flags |= FmtGroupThousands;
        Format++;
        continue;
      case 'l':
      case 'L':
        Flags |= FmtArg64;
        Format++;
        continue;
      case '.':
        Flags |= FmtHasPrecision;
        Format++;
        continue;
      case '*': {
        const UINTN Value = NextSlot(Slots);
        if ((Flags & FmtHasPrecision) != 0) {
          Precision = Value;
        } else {
          Flags |= FmtHasWidth;
          Width = Value;
        }
        Format++;
        continue;
      }
      case '0':
        if ((Flags & FmtHasPrecision) == 0) {
          Flags |= FmtZeroFill;
          Format++;
          continue;
        }
        [[fallthrough]];
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        // No overflow check: the number wraps modulo 2^64.
        UINTN Number = 0;
        while (Ch >= '0' && Ch <= '9') {
          Number = Number * 10 + (Ch - '0');
          Ch = *++Format;
        }
        if ((Flags & FmtHasPrecision) != 0) {
          Precision = Number;
        } else {
          Flags |= FmtHasWidth;
          Width = Number;
        }
        continue;
      }
      case 0:
        // The format ended inside the directive: only its padding prints, and
        // the NUL stays the next format character.
        Precision = 0;
        break;
      default:
        Format++;
        break;
    }
    break;
  }

  // Every conversion but the numbers ends in one text, 1-byte (ByteText) or
  // 2-byte (WideText), laid out by the same rules.
  const UINT8 *ByteText = reinterpret_cast<const UINT8 *>(EmptyText);
  const CHAR16 *WideText = nullptr;
  CHAR16 Character[2] = {0, 0};
  switch (Ch) {
    case 0:
      break;
    case 'p':
      Flags &= ~(FmtSignPlus | FmtSignSpace | FmtZeroFill);
      Flags |= FmtArg64;
      [[fallthrough]];
    case 'X':
      Flags |= FmtZeroFill;
      [[fallthrough]];
    case 'x':
      Flags |= FmtHexRadix;
      [[fallthrough]];
    case 'u':
      if ((Flags & FmtHexRadix) == 0) {
        Flags &= ~FmtSignPlus;
        Flags |= FmtUnsignedValue;
      }
      [[fallthrough]];
    case 'd':
      LayoutNumber(Out, NextSlot(Slots), Flags, Width, Precision, Scratch);
      return Format;
    case 'c':
      // A zero character is an empty text, which the default precision of 1
      // pads to one space.
      Character[0] = static_cast<CHAR16>(NextSlot(Slots));
      WideText = Character;
      break;
    case 'a':
    case 's':
    case 'S': {
      const UINT64 Slot = NextSlot(Slots);
      if ((Flags & FmtHasPrecision) == 0) {
        Precision = 0;
      }
      if (Slot == 0) {
        ByteText = reinterpret_cast<const UINT8 *>(NullStringText);
      } else if (Ch == 'a') {
        ByteText = reinterpret_cast<const UINT8 *>(static_cast<UINTN>(Slot));
      } else {
        WideText = reinterpret_cast<const CHAR16 *>(static_cast<UINTN>(Slot));
      }
      break;
    }
    case 'g':
    case 't':
    case 'r': {
      const UINT64 Slot = NextSlot(Slots);
      const CHAR8 *Text = Ch == 'g'   ? GuidConversionText(Slot, Scratch)
                          : Ch == 't' ? TimeConversionText(Slot, Scratch)
                                      : StatusConversionText(Slot, Scratch);
      if ((Flags & FmtHasPrecision) == 0) {
        Precision = 0;
      }
      ByteText = reinterpret_cast<const UINT8 *>(Text);
      break;
    }
    case '\n':
      if (*Format == '\r') {
        Format++;
      }
      ByteText = reinterpret_cast<const UINT8 *>(CrLfText);
      break;
    case '\r':
      ByteText = reinterpret_cast<const UINT8 *>(CrText);
      if (*Format == '\n') {
        Format++;
        ByteText = reinterpret_cast<const UINT8 *>(CrLfText);
      }
      break;
    default:
      // '%' and any unknown conversion print the character itself, at its
      // full 16-bit value.
      Character[0] = Ch;
      WideText = Character;
      break;
  }
  if (WideText != nullptr) {
    LayoutText(Out, WideText, Flags, Width, Precision);
  } else {
    LayoutText(Out, ByteText, Flags, Width, Precision);
  }
  return Format;
}

// The measuring loop: one instantiation per format unit (measuring does not
// depend on the output unit), with an empty output window. It takes the
// directives and line ends as the printing loop below does.
template <typename FormatChar>
__attribute__((always_inline)) inline UINTN MeasureCore(const FormatChar *Format,
                                                        const FormatArguments *Arguments) {
  Output<UINT8> Out = {nullptr, nullptr, 0};
  SlotReader Slots = {nullptr, 0, 0};
  if (Arguments != nullptr && Arguments->Slots != nullptr) {
    Slots.Slots = Arguments->Slots;
    Slots.Count = Arguments->Count;
  }
  CHAR8 Scratch[FormatScratchBytes];
  const FormatChar *F = Format;
  for (;;) {
    const UINT16 Ch = *F;
    if (Ch == 0) {
      break;
    }
    if (IsLiteral(Ch)) {
      UINTN Run = 0;
      do {
        Run++;
      } while (IsLiteral(F[Run]));
      AddNeeded(Out, Run);
      F += Run;
      continue;
    }
    F++;
    if (Ch == '\n') {
      // LF CR gives one CR LF.
      if (*F == '\r') {
        F++;
      }
      PutText(Out, CrLfText, 2);
    } else if (Ch == '\r') {
      if (*F == '\n') {
        F++;
        PutText(Out, CrLfText, 2);
      } else {
        PutText(Out, CrText, 1);
      }
    } else {
      SimpleNumber N;
      const FormatChar *Next = ParseSimpleNumber(F - 1, NextSlotValue(Slots), N);
      if (Next != nullptr) {
        TakeSlot(Slots);
        AddNeeded(Out, N.Field);
        F = Next;
      } else {
        F = Directive(Out, F, Slots, Scratch);
      }
    }
  }
  return Out.Needed;
}

// The printing loop. The output position and the next slot live in locals;
// the general directive routine receives them in its records and hands them
// back. The buffer is checked only between format characters, and once it is
// full the rest of the format is not read. *Stop receives the position of the
// first format unit not read: the NUL when the whole format was read.
// Hot: the CHAR16-to-CHAR16 pairing of the text buffer, which also copies
// literals four at a time and takes the bare text conversions inline; the
// other pairings leave those to the general code, which gives the same units,
// to keep the module small.
template <bool Hot, typename FormatChar, typename OutputChar>
__attribute__((always_inline)) inline UINTN PrintCore(OutputChar *Buffer, UINTN BufferSize,
                                                      const FormatChar *Format,
                                                      const FormatArguments *Arguments,
                                                      const FormatChar **Stop) {
  OutputChar *P = Buffer;
  // The last unit of the buffer is reserved for the NUL.
  OutputChar *const End = Buffer + (BufferSize - 1);
  const UINT64 *SlotList = nullptr;
  UINTN SlotCount = 0;
  UINTN Next = 0;
  if (Arguments != nullptr && Arguments->Slots != nullptr) {
    SlotList = Arguments->Slots;
    SlotCount = Arguments->Count;
  }
  // The call's one scratch area: the digits of a number, or the text of %g,
  // %t or an unnamed %r.
  CHAR8 Scratch[FormatScratchBytes];
  const FormatChar *F = Format;
  while (P < End) {
    UINT16 Ch = *F;
    if (Ch > '%') {
      // The common literals, all above '%': four at a time while the room
      // allows, each format unit read only after the one before it was found
      // to be a literal (so not the NUL).
      while (Hot && End - P >= 4) {
        P[0] = static_cast<OutputChar>(Ch);
        Ch = F[1];
        if (Ch <= '%') {
          P += 1;
          F += 1;
          goto LiteralsDone;
        }
        P[1] = static_cast<OutputChar>(Ch);
        Ch = F[2];
        if (Ch <= '%') {
          P += 2;
          F += 2;
          goto LiteralsDone;
        }
        P[2] = static_cast<OutputChar>(Ch);
        Ch = F[3];
        if (Ch <= '%') {
          P += 3;
          F += 3;
          goto LiteralsDone;
        }
        P[3] = static_cast<OutputChar>(Ch);
        Ch = F[4];
        P += 4;
        F += 4;
        if (Ch <= '%') {
          goto LiteralsDone;
        }
      }
      // The last few units of room, one at a time (Ch is a literal here).
      while (P < End) {
        *P++ = static_cast<OutputChar>(Ch);
        Ch = *++F;
        if (Ch <= '%') {
          break;
        }
      }
    LiteralsDone:
      continue;
    }
    if (Ch == 0) {
      break;
    }
    if (Ch == '%') {
      const UINT64 Slot = Next < SlotCount ? SlotList[Next] : 0;
      const UINT16 Conversion = F[1];
      // The bare text conversions: with no width or precision their field is
      // the whole text, cut at End, or for %c one unit (a zero character pads
      // to one space), for which there is always room here.
      if (Hot && (Conversion == 's' || Conversion == 'S' || Conversion == 'a' ||
                  Conversion == 'g' || Conversion == 'c')) {
        if (Next < SlotCount) {
          Next++;
        }
        F += 2;
        if (Conversion == 'c') {
          const CHAR16 Character = static_cast<CHAR16>(Slot);
          *P++ = static_cast<OutputChar>(Character != 0 ? Character : u' ');
        } else if (Conversion == 'g') {
          P = CopyUntilNul(P, End, reinterpret_cast<const UINT8 *>(GuidConversionText(Slot, Scratch)));
        } else if (Slot == 0) {
          P = CopyUntilNul(P, End, reinterpret_cast<const UINT8 *>(NullStringText));
        } else if (Conversion == 'a') {
          P = CopyUntilNul(P, End, reinterpret_cast<const UINT8 *>(static_cast<UINTN>(Slot)));
        } else {
          P = CopyUntilNul(P, End, reinterpret_cast<const CHAR16 *>(static_cast<UINTN>(Slot)));
        }
        continue;
      }
      SimpleNumber N;
      const FormatChar *After = ParseSimpleNumber(F, Slot, N);
      // A field that would be cut takes the general path, which cuts it.
      if (After != nullptr && N.Field <= static_cast<UINTN>(End - P)) {
        if (Next < SlotCount) {
          Next++;
        }
        P = PutSimpleNumber(P, N);
        F = After;
        continue;
      }
    } else if (IsLiteral(Ch)) {
      // A literal below '%', at its full 16-bit value.
      *P++ = static_cast<OutputChar>(Ch);
      F++;
      continue;
    }
    Output<OutputChar> Out = {P, End, 0};
    SlotReader Slots = {SlotList, SlotCount, Next};
    F++;
    if (Ch == '\n') {
      // LF CR gives one CR LF.
      if (*F == '\r') {
        F++;
      }
      PutText(Out, CrLfText, 2);
    } else if (Ch == '\r') {
      if (*F == '\n') {
        F++;
        PutText(Out, CrLfText, 2);
      } else {
        PutText(Out, CrText, 1);
      }
    } else {
      F = Directive(Out, F, Slots, Scratch);
    }
    P = Out.Position;
    Next = Slots.Next;
  }
  *Stop = F;
  *P = 0;
  return static_cast<UINTN>(P - Buffer);
}

// One out-of-line function per pairing; FormatText and the unchecked entries
// share them.
__attribute__((noinline)) UINTN PrintWideToByte(UINT8 *Buffer, UINTN BufferSize,
                                                const CHAR16 *Format,
                                                const FormatArguments *Arguments) {
  const CHAR16 *Stop;
  return PrintCore<false>(Buffer, BufferSize, Format, Arguments, &Stop);
}

__attribute__((noinline)) UINTN PrintByteToWide(CHAR16 *Buffer, UINTN BufferSize,
                                                const UINT8 *Format,
                                                const FormatArguments *Arguments) {
  const UINT8 *Stop;
  return PrintCore<false>(Buffer, BufferSize, Format, Arguments, &Stop);
}

__attribute__((noinline)) UINTN PrintByteToByte(UINT8 *Buffer, UINTN BufferSize,
                                                const UINT8 *Format,
                                                const FormatArguments *Arguments) {
  const UINT8 *Stop;
  return PrintCore<false>(Buffer, BufferSize, Format, Arguments, &Stop);
}

__attribute__((noinline)) UINTN MeasureByte(const UINT8 *Format,
                                            const FormatArguments *Arguments) {
  return MeasureCore(Format, Arguments);
}

}  // namespace

__attribute__((noinline)) UINTN FormatWidePrintUnchecked(CHAR16 *Buffer, UINTN BufferSize,
                                                         const CHAR16 *Format,
                                                         const FormatArguments *Arguments,
                                                         const CHAR16 **Stop) {
  return PrintCore<true>(Buffer, BufferSize, Format, Arguments, Stop);
}

__attribute__((noinline)) UINTN FormatWideMeasureUnchecked(const CHAR16 *Format,
                                                           const FormatArguments *Arguments) {
  return MeasureCore(Format, Arguments);
}

UINTN FormatText(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                 const FormatArguments *Arguments) {
  Flags &= FmtCallerFlags;
  const BOOLEAN Measuring = (Flags & FmtMeasureOnly) != 0;
  if (!Measuring && (Buffer == nullptr || BufferSize == 0)) {
    return 0;
  }
  if (Format == nullptr || BufferSize > MaxTextLength) {
    return 0;
  }
  if ((Flags & FmtWideFormat) != 0) {
    if (WideLengthBounded(static_cast<const CHAR16 *>(Format), MaxTextLength + 1) > MaxTextLength) {
      return 0;
    }
  } else if (AsciiLengthBounded(static_cast<const CHAR8 *>(Format)) > MaxTextLength) {
    return 0;
  }

  // When measuring, the buffer (if any) is never touched.
  if ((Flags & FmtWideFormat) != 0) {
    const CHAR16 *WideFormat = static_cast<const CHAR16 *>(Format);
    if (Measuring) {
      return FormatWideMeasureUnchecked(WideFormat, Arguments);
    }
    if ((Flags & FmtWideOutput) != 0) {
      const CHAR16 *Stop;
      return FormatWidePrintUnchecked(static_cast<CHAR16 *>(Buffer), BufferSize, WideFormat,
                                      Arguments, &Stop);
    }
    return PrintWideToByte(static_cast<UINT8 *>(Buffer), BufferSize, WideFormat, Arguments);
  }
  const UINT8 *ByteFormat = static_cast<const UINT8 *>(Format);
  if (Measuring) {
    return MeasureByte(ByteFormat, Arguments);
  }
  if ((Flags & FmtWideOutput) != 0) {
    return PrintByteToWide(static_cast<CHAR16 *>(Buffer), BufferSize, ByteFormat, Arguments);
  }
  return PrintByteToByte(static_cast<UINT8 *>(Buffer), BufferSize, ByteFormat, Arguments);
}

UINT8 *FillCharacters(UINT8 *Position, UINT8 *End, INTN Count, UINT16 Character, UINTN UnitBytes) {
  // A unit is written only when all of it fits before End.
  for (INTN I = 0; I < Count; I++) {
    if (Position >= End || static_cast<UINTN>(End - Position) < UnitBytes) {
      break;
    }
    Position[0] = static_cast<UINT8>(Character);
    if (UnitBytes == 2) {
      Position[1] = static_cast<UINT8>(Character >> 8);
    }
    Position += UnitBytes;
  }
  return Position;
}
