// Byte-range primitives. The bulk moves 8 bytes at a time through byte-wise
// loads and stores of 64-bit words, which the compiler turns into unaligned
// word moves, so neither range needs any alignment.
#include "notifier/pool.h"

namespace {

inline UINT64 LoadWord(const UINT8 *P) {
  UINT64 Word;
  __builtin_memcpy(&Word, P, 8);
  return Word;
}

inline void StoreWord(UINT8 *P, UINT64 Word) { __builtin_memcpy(P, &Word, 8); }

}  // namespace

VOID *CopyBytes(VOID *Destination, const VOID *Source, UINTN Length) {
  UINT8 *To = static_cast<UINT8 *>(Destination);
  const UINT8 *From = static_cast<const UINT8 *>(Source);
  if (Length == 0) {
    return Destination;
  }
  if (From >= To || From + (Length - 1) < To) {
    UINTN Words = Length / 8;
    for (UINTN I = 0; I < Words; I++) {
      StoreWord(To + 8 * I, LoadWord(From + 8 * I));
    }
    for (UINTN I = Words * 8; I < Length; I++) {
      To[I] = From[I];
    }
  } else {
    // Source below Destination and overlapping: run backwards byte by byte.
    for (UINTN I = Length; I > 0; I--) {
      To[I - 1] = From[I - 1];
    }
  }
  return Destination;
}

VOID *ZeroBytes(VOID *Buffer, UINTN Length) {
  UINT8 *P = static_cast<UINT8 *>(Buffer);
  UINTN Words = Length / 8;
  // Eight words a step: a text block is zeroed whole before the text is
  // written, and one word a step made that the longest part of a short
  // conversion.
  UINTN I = 0;
  for (; I + 8 <= Words; I += 8) {
    StoreWord(P + 8 * I, 0);
    StoreWord(P + 8 * I + 8, 0);
    StoreWord(P + 8 * I + 16, 0);
    StoreWord(P + 8 * I + 24, 0);
    StoreWord(P + 8 * I + 32, 0);
    StoreWord(P + 8 * I + 40, 0);
    StoreWord(P + 8 * I + 48, 0);
    StoreWord(P + 8 * I + 56, 0);
  }
  for (; I < Words; I++) {
    StoreWord(P + 8 * I, 0);
  }
  for (UINTN I = Words * 8; I < Length; I++) {
    P[I] = 0;
  }
  return Buffer;
}

VOID *FillBytes(VOID *Buffer, UINTN Length, UINT8 Value) {
  UINT8 *P = static_cast<UINT8 *>(Buffer);
  for (UINTN I = 0; I < Length; I++) {
    P[I] = Value;
  }
  return Buffer;
}

VOID *FillWords32(VOID *Buffer, UINTN Count, UINT32 Value) {
  UINT8 *P = static_cast<UINT8 *>(Buffer);
  for (UINTN I = 0; I < Count; I++) {
    __builtin_memcpy(P + 4 * I, &Value, 4);
  }
  return Buffer;
}

VOID *FillWords64(VOID *Buffer, UINTN Count, UINT64 Value) {
  UINT8 *P = static_cast<UINT8 *>(Buffer);
  for (UINTN I = 0; I < Count; I++) {
    StoreWord(P + 8 * I, Value);
  }
  return Buffer;
}
