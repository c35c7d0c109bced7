#pragma once

#include "uefi/base.h"

// The 8 bytes at Offset of Base as one 64-bit value in host byte order; Base
// may be unaligned. Two GUIDs are equal exactly when both of their halves are.
inline UINT64 GuidHalfAt(const VOID *Base, UINTN Offset) {
  UINT64 Value;
  __builtin_memcpy(&Value, static_cast<const UINT8 *>(Base) + Offset, sizeof(Value));
  return Value;
}

// 0 when the 16 bytes at A equal the 16 bytes at B, non-zero otherwise. Either
// address may be unaligned.
INTN EFIAPI CompareGuidBytes(const VOID *A, const VOID *B);
