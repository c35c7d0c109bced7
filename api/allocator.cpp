#include "api/allocator.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "notifier/services.h"
#include "uefi/system_table.h"

namespace devpath_api {
namespace {

std::atomic<AllocateHook> Hook{nullptr};

EFI_STATUS EFIAPI PoolAllocateService(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Buffer = Allocate(Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PoolFreeService(VOID *Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Release(Buffer);
  return EFI_SUCCESS;
}

// Written once, before the pointers to them are published; read-only after.
EFI_SMM_SYSTEM_TABLE2 PoolSmst;
EFI_BOOT_SERVICES PoolBootServices;
std::once_flag Bound;

}  // namespace

void BindModulePool() {
  std::call_once(Bound, [] {
    PoolSmst.SmmAllocatePool = &PoolAllocateService;
    PoolSmst.SmmFreePool = &PoolFreeService;
    PoolBootServices.AllocatePool = &PoolAllocateService;
    PoolBootServices.FreePool = &PoolFreeService;
    ModuleSmst = &PoolSmst;
    ModuleBootServices = &PoolBootServices;
  });
}

void *Allocate(std::size_t Size) {
  if (Size == 0) {
    Size = 1;
  }
  if (AllocateHook Test = Hook.load(std::memory_order_relaxed)) {
    return Test(Size);
  }
  return std::malloc(Size);
}

void Release(void *Block) { std::free(Block); }

void SetAllocateHook(AllocateHook NewHook) { Hook.store(NewHook); }

}  // namespace devpath_api
