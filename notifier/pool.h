// The module's only allocator and its byte primitives.
//
// Every block comes from SMRAM through the SMST and carries no header or size:
// callers know their sizes. A block is released with PoolFree, which gives it
// back to the SMST; nothing here ever calls the boot services.
#pragma once

#include "uefi/smm_system_table.h"

// The SMRAM range list recorded by the start-up list; null and 0 until then.
extern EFI_SMRAM_DESCRIPTOR *SmramRanges;
extern UINTN SmramRangeCount;

// A new block of Size bytes, contents undefined; null on failure or without an SMST.
VOID *PoolAllocate(UINTN Size);
// A new block holding a copy of the Size bytes at Source; null on failure.
VOID *PoolDuplicate(UINTN Size, const VOID *Source);
// A new zero-filled block of NewSize bytes holding the first min(OldSize, NewSize)
// bytes of OldBuffer (which may be null); OldBuffer is then released with
// PoolFree. On failure null is returned and OldBuffer is left untouched and
// still the caller's.
VOID *PoolReallocate(UINTN OldSize, UINTN NewSize, VOID *OldBuffer);
// Gives a block of PoolAllocate back to the SMST: always without a recorded
// SMRAM map, otherwise when Buffer lies in a recorded range. Null, a pointer
// outside every recorded range, and any pointer without an SMST are left
// alone. Reports nothing.
void PoolFree(VOID *Buffer);
BOOLEAN IsSmramAddress(UINTN Address);

// Overlap-safe copy; returns Destination.
VOID *CopyBytes(VOID *Destination, const VOID *Source, UINTN Length);
VOID *ZeroBytes(VOID *Buffer, UINTN Length);
VOID *FillBytes(VOID *Buffer, UINTN Length, UINT8 Value);
VOID *FillWords32(VOID *Buffer, UINTN Count, UINT32 Value);
VOID *FillWords64(VOID *Buffer, UINTN Count, UINT64 Value);
