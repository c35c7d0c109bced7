/*
 * Points the module's pool services at malloc and free while one object lives: the constructor
 * saves the four module globals before replacing them, and the destructor puts them back. The
 * allocation count belongs to the process, not the object, and is never reset, so one run's figure
 * is the difference of two readings.
 */
#include "bench/malloc_pool.h"

#include <cstdlib>

#include "notifier/pool.h"
#include "notifier/services.h"

namespace {

std::size_t AllocationCount = 0;

EFI_STATUS EFIAPI MallocAllocate(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  AllocationCount++;
  // malloc(0) may return null, which would be taken for a lack of memory, so an empty request asks
  // for one byte.
  void *Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Buffer = Block;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MallocFree(VOID *Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::free(Buffer);
  return EFI_SUCCESS;
}

}  // namespace

MallocPool::MallocPool()
    : SavedSmst_(ModuleSmst),
      SavedBootServices_(ModuleBootServices),
      SavedRanges_(SmramRanges),
      SavedRangeCount_(SmramRangeCount) {
  Smst_.SmmAllocatePool = &MallocAllocate;
  Smst_.SmmFreePool = &MallocFree;
  BootServices_.FreePool = &MallocFree;
  ModuleSmst = &Smst_;
  ModuleBootServices = &BootServices_;
  SmramRanges = nullptr;
  SmramRangeCount = 0;
}

MallocPool::~MallocPool() {
  ModuleSmst = SavedSmst_;
  ModuleBootServices = SavedBootServices_;
  SmramRanges = SavedRanges_;
  SmramRangeCount = SavedRangeCount_;
}

std::size_t MallocPool::Allocations() { return AllocationCount; }
