// Byte-wise little-endian access to fields at any address. Device path nodes
// have no alignment, so every multi-byte field goes through these.
#pragma once

#include "uefi/base.h"

// Assembles and splits integers one byte at a time, lowest byte first, so no access depends on the
// address's alignment or the host's byte order. Offset counts bytes, and nothing is
// bounds-checked: the caller ensures the whole field lies inside the buffer.
inline UINT8 ReadU8(const VOID *Base, UINTN Offset) {
  return static_cast<const UINT8 *>(Base)[Offset];
}

inline UINT16 ReadU16(const VOID *Base, UINTN Offset) {
  const UINT8 *P = static_cast<const UINT8 *>(Base) + Offset;
  return static_cast<UINT16>(P[0] | (P[1] << 8));
}

inline UINT32 ReadU32(const VOID *Base, UINTN Offset) {
  const UINT8 *P = static_cast<const UINT8 *>(Base) + Offset;
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would shift
  // into the sign bit.
  return static_cast<UINT32>(P[0]) | (static_cast<UINT32>(P[1]) << 8) |
         (static_cast<UINT32>(P[2]) << 16) | (static_cast<UINT32>(P[3]) << 24);
}

inline UINT64 ReadU64(const VOID *Base, UINTN Offset) {
  return static_cast<UINT64>(ReadU32(Base, Offset)) |
         (static_cast<UINT64>(ReadU32(Base, Offset + 4)) << 32);
}

inline void WriteU8(VOID *Base, UINTN Offset, UINT8 Value) {
  static_cast<UINT8 *>(Base)[Offset] = Value;
}

inline void WriteU16(VOID *Base, UINTN Offset, UINT16 Value) {
  UINT8 *P = static_cast<UINT8 *>(Base) + Offset;
  P[0] = static_cast<UINT8>(Value);
  P[1] = static_cast<UINT8>(Value >> 8);
}

inline void WriteU32(VOID *Base, UINTN Offset, UINT32 Value) {
  UINT8 *P = static_cast<UINT8 *>(Base) + Offset;
  P[0] = static_cast<UINT8>(Value);
  P[1] = static_cast<UINT8>(Value >> 8);
  P[2] = static_cast<UINT8>(Value >> 16);
  P[3] = static_cast<UINT8>(Value >> 24);
}

// Low half first: 0x1122334455667788 is stored as 88 77 66 55 44 33 22 11.
inline void WriteU64(VOID *Base, UINTN Offset, UINT64 Value) {
  WriteU32(Base, Offset, static_cast<UINT32>(Value));
  WriteU32(Base, Offset + 4, static_cast<UINT32>(Value >> 32));
}
