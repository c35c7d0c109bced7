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
  if (Block != nullptr && Size != 0 && Block != Source) {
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
  if (Keep != 0 && Block != OldBuffer) {
    CopyBytes(Block, OldBuffer, Keep);
  }
  PoolFree(OldBuffer);
  return Block;
}

void PoolFree(VOID *Buffer) {
  // A null pointer lies in no range and goes to boot services, which reject it.
  if (IsSmramAddress(reinterpret_cast<UINTN>(Buffer))) {
    ModuleSmst->SmmFreePool(Buffer);
  } else {
    ModuleBootServices->FreePool(Buffer);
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
