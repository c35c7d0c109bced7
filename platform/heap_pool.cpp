#include "platform/heap_pool.h"

#include <cstdlib>

#include "notifier/pool.h"
#include "notifier/services.h"

namespace {
HostPool *Current = nullptr;
}  // namespace

HostPool::HostPool()
    : SavedSmst_(ModuleSmst),
      SavedBootServices_(ModuleBootServices),
      SavedRanges_(SmramRanges),
      SavedRangeCount_(SmramRangeCount) {
  if (Current != nullptr) {
    std::abort();  // a second live pool; death-tested, in a child that writes no profile
  }
  Current = this;
  Smst_.SmmAllocatePool = &HostPool::Allocate;
  Smst_.SmmFreePool = &HostPool::Free;
  BootServices_.FreePool = &HostPool::Free;
  // Every non-null address counts as SMRAM, so all frees reach SmmFreePool;
  // PoolFree hands a null pointer to neither table.
  Range_.CpuStart = 1;
  Range_.PhysicalSize = ~0ULL - 1;
  ModuleSmst = &Smst_;
  ModuleBootServices = &BootServices_;
  SmramRanges = &Range_;
  SmramRangeCount = 1;
}

HostPool::~HostPool() {
  for (auto &Block : Live_) {
    std::free(Block.first);
  }
  ModuleSmst = SavedSmst_;
  ModuleBootServices = SavedBootServices_;
  SmramRanges = SavedRanges_;
  SmramRangeCount = SavedRangeCount_;
  Current = nullptr;
}

std::size_t HostPool::LiveBytes() const {
  std::size_t Bytes = 0;
  for (const auto &Block : Live_) {
    Bytes += Block.second;
  }
  return Bytes;
}

EFI_STATUS EFIAPI HostPool::Allocate(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  HostPool *Pool = Current;
  Pool->Allocations_++;
  if (Pool->FailFrom_ != 0 && Pool->Allocations_ >= Pool->FailFrom_) {
    return EFI_OUT_OF_RESOURCES;
  }
  // malloc(0) may give null; keep every block a distinct live address.
  void *Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;  // not reached in tests: FailAllocationsFrom stands in
  }
  Pool->Live_[Block] = Size;
  *Buffer = Block;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostPool::Free(VOID *Buffer) {
  HostPool *Pool = Current;
  auto It = Pool->Live_.find(Buffer);
  if (It == Pool->Live_.end()) {
    Pool->BadFrees_++;
    return EFI_INVALID_PARAMETER;
  }
  std::free(Buffer);
  Pool->Live_.erase(It);
  return EFI_SUCCESS;
}
