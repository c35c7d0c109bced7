// Field layout: the padding, prefix and body of one laid-out text, counted
// and written (whole when it fits, cut at the end of the window otherwise).
// Part of the format engine, included by text/format.cpp only.
#pragma once

#include "text/format_core.h"

// Internal linkage: every routine here is the format engine's own, so the
// compiler may specialise it for its few callers.
namespace format_core {
namespace {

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
  // The layouts keep Lead + Pad (or Pad + Trail) within the width or the
  // precision, below 2^63, so this sum does not overflow as the fields are made
  // today; the check is kept so that a field can never count fewer units than
  // it writes should a layout change.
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

}  // namespace
}  // namespace format_core
