#include "notifier/pool.h"

#include "notifier/services.h"
#include "uefi/system_table.h"

EFI_SMRAM_DESCRIPTOR *SmramRanges;
UINTN SmramRangeCount;

VOID *PoolAllocate(UINTN Size) {
  if (ModuleSmst == nullptr) {
    return nullptr;
  }
  VOID *Block = nullptr;
  if (EFI_ERROR(ModuleSmst->SmmAllocatePool(EfiRuntimeServicesData, Size, &Block))) {
    return nullptr;
  }
  return Block;
}

VOID *PoolDuplicate(UINTN Size, const VOID *Source) {
  VOID *Block = PoolAllocate(Size);
  // A fresh block never overlaps a live Source.
  if (Block != nullptr && Size != 0) {
    CopyBytes(Block, Source, Size);
  }
  return Block;
}

VOID *PoolReallocate(UINTN OldSize, UINTN NewSize, VOID *OldBuffer) {
  VOID *Block = PoolAllocate(NewSize);
  if (Block == nullptr) {
    return nullptr;
  }
  if (NewSize != 0) {
    ZeroBytes(Block, NewSize);
  }
  if (OldBuffer == nullptr) {
    return Block;
  }
  UINTN Keep = OldSize < NewSize ? OldSize : NewSize;
  // A fresh block never overlaps the still-live OldBuffer.
  if (Keep != 0) {
    CopyBytes(Block, OldBuffer, Keep);
  }
  PoolFree(OldBuffer);
  return Block;
}

void PoolFree(VOID *Buffer) {
  // Every block the module hands out comes from SmmAllocatePool, so that is
  // where a block goes back: always when no SMRAM map was recorded, and
  // otherwise when the address lies in a recorded range. A pointer outside
  // every recorded range is no block of the module's pool; it is left alone
  // rather than passed to the boot services, whose table lies outside SMRAM
  // and must not be called while an SMI is handled. Null is no block.
  if (Buffer == nullptr || ModuleSmst == nullptr) {
    return;
  }
  if (SmramRangeCount == 0 || IsSmramAddress(reinterpret_cast<UINTN>(Buffer))) {
    ModuleSmst->SmmFreePool(Buffer);
  }
}

BOOLEAN IsSmramAddress(UINTN Address) {
  for (UINTN Index = 0; Index < SmramRangeCount; Index++) {
    const EFI_SMRAM_DESCRIPTOR *Range = &SmramRanges[Index];
    if (Range->CpuStart <= Address && Address < Range->CpuStart + Range->PhysicalSize) {
      return TRUE;
    }
  }
  return FALSE;
}
