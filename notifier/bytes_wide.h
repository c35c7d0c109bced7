// Word-wise variants of the byte primitives. Nothing in the module calls them;
// they are part of the primitive set the image carries.
#pragma once

#include "uefi/base.h"

// Writes Value into Length bytes from Buffer: single bytes up to the first
// 4-byte boundary, then 32-bit words, then the remaining bytes. Two argument
// orders, one fill. Each returns Buffer.
VOID *FillBytesByWords(VOID *Buffer, UINTN Length, UINT8 Value);
VOID *FillBytesByWordsValueFirst(VOID *Buffer, UINT8 Value, UINTN Length);

// Overlap-safe copy that moves 64-bit words in either direction: ascending when
// Destination lies below Source or the ranges are disjoint, descending (from
// the last word down, the leading remainder last) otherwise. Returns
// Destination; a Length of 0 copies nothing.
VOID *MoveBytesByWords(VOID *Destination, const VOID *Source, UINTN Length);
