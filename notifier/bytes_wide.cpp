#include "notifier/bytes_wide.h"

// Keeps clang from turning these loops into memset/memmove calls, which the
// image supplies itself.
#if defined(__clang__)
#define NO_BUILTIN_LOOPS __attribute__((no_builtin))
#else
#define NO_BUILTIN_LOOPS
#endif

NO_BUILTIN_LOOPS VOID *FillBytesByWords(VOID *Buffer, UINTN Length, UINT8 Value) {
  UINT8 *P = static_cast<UINT8 *>(Buffer);
  while (Length > 0 && (reinterpret_cast<UINTN>(P) & 3) != 0) {
    *P++ = Value;
    Length--;
  }
  const UINT32 Word = 0x01010101u * Value;
  for (; Length >= 4; Length -= 4, P += 4) {
    __builtin_memcpy(P, &Word, 4);
  }
  while (Length > 0) {
    *P++ = Value;
    Length--;
  }
  return Buffer;
}

NO_BUILTIN_LOOPS VOID *FillBytesByWordsValueFirst(VOID *Buffer, UINT8 Value, UINTN Length) {
  return FillBytesByWords(Buffer, Length, Value);
}

NO_BUILTIN_LOOPS VOID *MoveBytesByWords(VOID *Destination, const VOID *Source, UINTN Length) {
  UINT8 *To = static_cast<UINT8 *>(Destination);
  const UINT8 *From = static_cast<const UINT8 *>(Source);
  const UINTN ToAddress = reinterpret_cast<UINTN>(To);
  const UINTN FromAddress = reinterpret_cast<UINTN>(From);
  const UINTN Words = Length / 8;
  const UINTN Tail = Length % 8;
  UINT64 Word;
  if (ToAddress <= FromAddress || ToAddress - FromAddress >= Length) {
    for (UINTN I = 0; I < Words; I++) {
      __builtin_memcpy(&Word, From + 8 * I, 8);
      __builtin_memcpy(To + 8 * I, &Word, 8);
    }
    for (UINTN I = Words * 8; I < Length; I++) {
      To[I] = From[I];
    }
  } else {
    // Destination above Source and overlapping: each word is loaded whole
    // before it is stored, so descending order never reads a byte already
    // overwritten.
    for (UINTN I = Length; I > Length - Tail; I--) {
      To[I - 1] = From[I - 1];
    }
    for (UINTN I = Words; I > 0; I--) {
      __builtin_memcpy(&Word, From + 8 * (I - 1), 8);
      __builtin_memcpy(To + 8 * (I - 1), &Word, 8);
    }
  }
  return Destination;
}
