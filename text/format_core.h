// The records the format engine's loops and layouts share: the argument
// slots, the output window and its unit counting, the fixed texts, and the
// plain unit copies.
// Part of the format engine, included by text/format.cpp only.
#pragma once

#include "text/format.h"

// Internal linkage: every routine here is the format engine's own, so the
// compiler may specialise it for its few callers.
namespace format_core {
namespace {

inline constexpr CHAR8 NullStringText[] = "<null string>";
inline constexpr CHAR8 CrLfText[] = "\r\n";
inline constexpr CHAR8 CrText[] = "\r";
inline constexpr CHAR8 EmptyText[] = "";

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
  // CHAR16 to CHAR16 (the text buffer's %s): four at a time while the room
  // holds four; each unit is read only after the one before it was found not
  // to be the NUL. The other pairings keep the short loop, to keep the
  // module small.
  while (sizeof(OutputChar) == 2 && sizeof(TextChar) == 2 && End - P >= 4) {
    const TextChar C0 = Text[0];
    if (C0 == 0) {
      return P;
    }
    P[0] = static_cast<OutputChar>(C0);
    const TextChar C1 = Text[1];
    if (C1 == 0) {
      return P + 1;
    }
    P[1] = static_cast<OutputChar>(C1);
    const TextChar C2 = Text[2];
    if (C2 == 0) {
      return P + 2;
    }
    P[2] = static_cast<OutputChar>(C2);
    const TextChar C3 = Text[3];
    if (C3 == 0) {
      return P + 3;
    }
    P[3] = static_cast<OutputChar>(C3);
    P += 4;
    Text += 4;
  }
  while (P < End && *Text != 0) {
    *P++ = static_cast<OutputChar>(*Text++);
  }
  return P;
}

// Copies the run of literals above '%' that starts with Ch, the unit at F, to
// P, four at a time while End leaves room for four; each format unit is read
// only after the one before it was found to be a literal, so not the NUL.
// TRUE when the run ended: Ch is then the unit after it, at F. FALSE when
// fewer than four units of room were left first: Ch is then the next literal,
// at F, not yet written.
template <typename OutputChar, typename FormatChar>
__attribute__((always_inline)) inline BOOLEAN CopyLiteralsByFour(OutputChar *&P, OutputChar *End,
                                                                 const FormatChar *&F, UINT16 &Ch) {
  while (End - P >= 4) {
    P[0] = static_cast<OutputChar>(Ch);
    Ch = F[1];
    if (Ch <= '%') {
      P += 1;
      F += 1;
      return TRUE;
    }
    P[1] = static_cast<OutputChar>(Ch);
    Ch = F[2];
    if (Ch <= '%') {
      P += 2;
      F += 2;
      return TRUE;
    }
    P[2] = static_cast<OutputChar>(Ch);
    Ch = F[3];
    if (Ch <= '%') {
      P += 3;
      F += 3;
      return TRUE;
    }
    P[3] = static_cast<OutputChar>(Ch);
    Ch = F[4];
    P += 4;
    F += 4;
    if (Ch <= '%') {
      return TRUE;
    }
  }
  return FALSE;
}

inline BOOLEAN IsLiteral(UINT16 Ch) {
  return Ch > '%' || (Ch != 0 && Ch != '%' && Ch != '\n' && Ch != '\r');
}

inline BOOLEAN IsDigit(UINT16 Ch) { return Ch >= '0' && Ch <= '9'; }

}  // namespace
}  // namespace format_core
