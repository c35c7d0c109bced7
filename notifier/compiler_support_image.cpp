// The three routines a freestanding x86-64 image must supply because the
// compiler may emit calls to them for block copies and clears. The host build
// takes them from its C library. no_builtin keeps the compiler from turning
// these loops back into calls to themselves.
#include "uefi/base.h"

extern "C" {

__attribute__((no_builtin)) void *memcpy(void *Destination, const void *Source,
                                         __SIZE_TYPE__ Length) {
  UINT8 *To = static_cast<UINT8 *>(Destination);
  const UINT8 *From = static_cast<const UINT8 *>(Source);
  for (__SIZE_TYPE__ Index = 0; Index < Length; Index++) {
    To[Index] = From[Index];
  }
  return Destination;
}

__attribute__((no_builtin)) void *memset(void *Buffer, int Value, __SIZE_TYPE__ Length) {
  UINT8 *To = static_cast<UINT8 *>(Buffer);
  for (__SIZE_TYPE__ Index = 0; Index < Length; Index++) {
    To[Index] = static_cast<UINT8>(Value);
  }
  return Buffer;
}

// Overlap-safe: copies backwards when Destination lies above Source.
__attribute__((no_builtin)) void *memmove(void *Destination, const void *Source,
                                          __SIZE_TYPE__ Length) {
  UINT8 *To = static_cast<UINT8 *>(Destination);
  const UINT8 *From = static_cast<const UINT8 *>(Source);
  if (reinterpret_cast<UINTN>(To) <= reinterpret_cast<UINTN>(From) ||
      reinterpret_cast<UINTN>(To) - reinterpret_cast<UINTN>(From) >= Length) {
    for (__SIZE_TYPE__ Index = 0; Index < Length; Index++) {
      To[Index] = From[Index];
    }
  } else {
    for (__SIZE_TYPE__ Index = Length; Index > 0; Index--) {
      To[Index - 1] = From[Index - 1];
    }
  }
  return Destination;
}

}  // extern "C"
