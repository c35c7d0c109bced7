// The format engine.
//
// A printing loop, instantiated for each pairing of format unit (ASCII byte or
// CHAR16) and output unit (byte or CHAR16), and a measuring loop, once per
// format unit (nothing is written then, so the output unit does not matter).
// Both loops take the plain number directives that most device path text is
// made of through the same parse (ParseSimpleNumber), so the field a number
// prints is the field it measures. The printing loops also write the bare %g
// themselves, and the CHAR16-to-CHAR16 one, the text buffer's, the bare %s,
// %S, %a and %c too: the field of each is simply its text (cut at the end of
// the buffer). Every other directive goes through the general, out-of-line
// directive routine, which measures with an empty output window, so that
// every unit printing would write is counted by the code that would write it.
//
// This file holds the main loops and the entries, the text buffer's in-place
// append among them: the CHAR16-to-CHAR16 loop is inlined there too, so that
// a piece costs the text buffer one call. The records they share are in
// format_core.h, the field layout in format_field.h, the number layout in
// format_number.h and the general directive parser in format_directive.h.
#include "text/format.h"

#include "text/format_unchecked.h"
#include "text/scan.h"
#include "text/firmware_conversions.h"
#include "text/text_buffer.h"

#include "text/format_directive.h"

namespace {

using namespace format_core;

// The caller's bits; everything else is per-directive working state.
constexpr UINTN FmtCallerFlags = FmtWideOutput | FmtWideFormat | FmtMeasureOnly;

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
// Hot: the CHAR16-to-CHAR16 pairing, the text buffer's, which also copies
// literals four at a time and takes the bare %s, %S, %a and %c inline; the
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
      // allows, then the last few units of room one at a time (Ch is a
      // literal there).
      if (!(Hot && CopyLiteralsByFour(P, End, F, Ch))) {
        while (P < End) {
          *P++ = static_cast<OutputChar>(Ch);
          Ch = *++F;
          if (Ch <= '%') {
            break;
          }
        }
      }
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
      // to one space), for which there is always room here. Every pairing
      // takes the bare %g here, the hot one the others too.
      if (Conversion == 'g' || (Hot && (Conversion == 's' || Conversion == 'S' ||
                                        Conversion == 'a' || Conversion == 'c'))) {
        if (Next < SlotCount) {
          Next++;
        }
        F += 2;
        if (Conversion == 'c') {
          const CHAR16 Character = static_cast<CHAR16>(Slot);
          *P++ = static_cast<OutputChar>(Character != 0 ? Character : u' ');
        } else if (Conversion == 'g') {
          if (Slot != 0 && End - P >= static_cast<INTN>(GuidTextLength)) {
            GuidTextInto(P, reinterpret_cast<const VOID *>(static_cast<UINTN>(Slot)));
            P += GuidTextLength;
          } else {
            P = CopyUntilNul(P, End, reinterpret_cast<const UINT8 *>(GuidConversionText(Slot, Scratch)));
          }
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
      // The hot pairing takes the bare %x, %d and %lx, the most common
      // directives, without the walk through flags and width.
      if (Hot && BareNumber(Conversion, Slot, N) && N.Count <= static_cast<UINTN>(End - P)) {
        if (Next < SlotCount) {
          Next++;
        }
        P += N.Count;
        if (N.Hex) {
          HexDigitsBefore(P, N.Value);
        } else {
          DecimalDigitsBefore(P, N.Value);
        }
        F += 2;
        continue;
      }
      if (Hot && Conversion == 'l' && F[2] == 'x') {
        // The bare %lx: all 64 bits.
        const UINTN Count = HexDigitCount(Slot);
        if (Count <= static_cast<UINTN>(End - P)) {
          if (Next < SlotCount) {
            Next++;
          }
          P += Count;
          HexDigitsBefore(P, Slot);
          F += 3;
          continue;
        }
      }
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

// Printed at once: a piece that stops short of the
// room's last unit was not cut, so it is exactly what measuring would count
// and what the growth rule would print, and the block needs no growth. The
// loop then read the whole format, so its length is known without a scan of
// its own.
CHAR16 *FormatWideAppendInPlaceGeneral(TextBuffer *Buffer, const CHAR16 *Format,
                                       const FormatArguments *Arguments) {
  if (Buffer == nullptr || Buffer->Text == nullptr || Format == nullptr) {
    return nullptr;
  }
  const UINTN Room = (Buffer->AllocatedBytes - 2 * Buffer->Length) / 2;
  if (Room < 2 || Room > MaxTextLength) {
    return nullptr;
  }
  const CHAR16 *Stop = Format;
  const UINTN Written =
      PrintCore<true>(Buffer->Text + Buffer->Length, Room, Format, Arguments, &Stop);
  if (Written + 1 < Room && static_cast<UINTN>(Stop - Format) <= MaxTextLength) {
    Buffer->Length += Written;
    return Buffer->Text;
  }
  return nullptr;
}


// Most pieces are literals and a few plain directives. The loop here takes
// those with no call but a GUID's, and leaves anything else to the general
// loop above, which prints the whole piece again from its start: any other
// directive, a negative %d or %ld, a null text or GUID, a directive without a
// slot, a line end, or a piece that reaches the room's last unit. For the
// units it takes it writes what the general loop writes: literals as they
// are, %x, %d, %lx and %ld (the last two all 64 bits) in upper-case hex or
// decimal without leading zeros, %0Nx and %0NX (N from 1 to 9) padded with
// '0' to N digits, %c (a zero character as one space), %s, %S and %a, and %g.
CHAR16 *EFIAPI FormatWideAppendInPlace(TextBuffer *Buffer, const CHAR16 *Format,
                                       const FormatArguments *Arguments) {
  if (Buffer == nullptr || Buffer->Text == nullptr || Format == nullptr || Arguments == nullptr ||
      Arguments->Slots == nullptr) {
    return nullptr;
  }
  const UINTN Room = (Buffer->AllocatedBytes - 2 * Buffer->Length) / 2;
  if (Room < 2 || Room > MaxTextLength) {
    return nullptr;
  }
  CHAR16 *P = Buffer->Text + Buffer->Length;
  // The piece plainly fits when its NUL is reached before End, the room's last
  // unit.
  CHAR16 *const End = P + (Room - 1);
  UINTN Next = 0;
  const CHAR16 *F = Format;
  for (;;) {
    UINT16 Ch = *F;
    if (Ch > '%') {
      // The common literals, all above '%', as the general loop copies them.
      if (!CopyLiteralsByFour(P, End, F, Ch)) {
        do {
          if (P == End) {
            return nullptr;
          }
          *P++ = Ch;
          Ch = *++F;
        } while (Ch > '%');
      }
      continue;
    }
    if (Ch == 0) {
      break;
    }
    if (Ch != '%') {
      // A literal below '%', at its full 16-bit value.
      if (Ch == '\n' || Ch == '\r' || P == End) {
        return nullptr;
      }
      *P++ = Ch;
      F++;
      continue;
    }
    if (Next >= Arguments->Count) {
      return nullptr;
    }
    const UINT64 Slot = Arguments->Slots[Next];
    const UINT16 Conversion = F[1];
    UINT64 Value;
    UINTN Width = 0;
    BOOLEAN Hex = TRUE;
    if (Conversion == 'x') {
      Value = Slot & 0xFFFFFFFFu;
      F += 2;
    } else if (Conversion == 'd') {
      Value = Slot & 0xFFFFFFFFu;
      if (static_cast<INT32>(static_cast<UINT32>(Value)) < 0) {
        return nullptr;
      }
      Hex = FALSE;
      F += 2;
    } else if (Conversion == 'l' && (F[2] == 'x' || F[2] == 'd')) {
      Value = Slot;
      if (F[2] == 'd') {
        if (static_cast<INT64>(Value) < 0) {
          return nullptr;
        }
        Hex = FALSE;
      }
      F += 3;
    } else if (Conversion == '0' && F[2] >= '1' && F[2] <= '9' && (F[3] == 'x' || F[3] == 'X')) {
      Value = Slot & 0xFFFFFFFFu;
      Width = static_cast<UINTN>(F[2] - '0');
      F += 4;
    } else if (Conversion == 'c') {
      if (P == End) {
        return nullptr;
      }
      const CHAR16 Character = static_cast<CHAR16>(Slot);
      *P++ = Character != 0 ? Character : u' ';
      Next++;
      F += 2;
      continue;
    } else if (Conversion == 'g' && Slot != 0) {
      if (End - P <= static_cast<INTN>(GuidTextLength)) {
        return nullptr;
      }
      GuidTextInto(P, reinterpret_cast<const VOID *>(static_cast<UINTN>(Slot)));
      P += GuidTextLength;
      Next++;
      F += 2;
      continue;
    } else if ((Conversion == 's' || Conversion == 'S' || Conversion == 'a') && Slot != 0) {
      // A text that reaches End may have been cut, which the general loop
      // decides.
      if (Conversion == 'a') {
        P = CopyUntilNul(P, End, reinterpret_cast<const UINT8 *>(static_cast<UINTN>(Slot)));
      } else {
        P = CopyUntilNul(P, End, reinterpret_cast<const CHAR16 *>(static_cast<UINTN>(Slot)));
      }
      if (P == End) {
        return nullptr;
      }
      Next++;
      F += 2;
      continue;
    } else {
      return nullptr;
    }
    const UINTN Count = Hex ? HexDigitCount(Value) : DecimalDigitCount(Value);
    const UINTN Field = Width > Count ? Width : Count;
    if (Field > static_cast<UINTN>(End - P)) {
      return nullptr;
    }
    for (UINTN I = Count; I < Field; I++) {
      *P++ = u'0';
    }
    P += Count;
    if (Hex) {
      HexDigitsBefore(P, Value);
    } else {
      DecimalDigitsBefore(P, Value);
    }
    Next++;
  }
  if (P == End || static_cast<UINTN>(F - Format) > MaxTextLength) {
    return nullptr;
  }
  *P = 0;
  Buffer->Length = static_cast<UINTN>(P - Buffer->Text);
  return Buffer->Text;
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
