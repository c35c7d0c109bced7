// x86-64 processor primitives. Nothing in the module calls them; they are part
// of the primitive set the image carries. The cache and interrupt routines
// need ring 0 and fault elsewhere.
#pragma once

#include "uefi/base.h"

// WBINVD: writes back and invalidates every cache level.
void WriteBackInvalidateCaches();

// CPUID for Leaf (sub-leaf 0) and for Leaf and SubLeaf. Each out-pointer may be
// null; the others are still written. Returns Leaf.
UINT32 ReadCpuid(UINT32 Leaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx);
UINT32 ReadCpuidSubLeaf(UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx,
                        UINT32 *Edx);

void EnableInterrupts();
void DisableInterrupts();

// The RFLAGS register.
UINTN ReadFlags();

// RDTSC: the time-stamp counter.
UINT64 ReadTimeStampCounter();
