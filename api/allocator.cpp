#include "api/allocator.h"

#include <atomic>
#include <cstdlib>

#include "notifier/services.h"
#include "uefi/system_table.h"

namespace devpath_api {
namespace {

std::atomic<AllocateHook> AllocateTest{nullptr};
std::atomic<ReleaseHook> ReleaseTest{nullptr};
// Initial-exec: one TLS read per call instead of a __tls_get_addr call in the
// shared library; 8 bytes of the static TLS surplus when dlopen'ed.
__attribute__((tls_model("initial-exec"))) thread_local std::size_t ThreadFailures = 0;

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

}  // namespace

void BindModulePool() {
  // A block-scope static is initialised once, by the first thread through;
  // the others wait for it. Later calls cost one load and a test.
  static const bool Bound = [] {
    PoolSmst.SmmAllocatePool = &PoolAllocateService;
    PoolSmst.SmmFreePool = &PoolFreeService;
    PoolBootServices.AllocatePool = &PoolAllocateService;
    PoolBootServices.FreePool = &PoolFreeService;
    ModuleSmst = &PoolSmst;
    ModuleBootServices = &PoolBootServices;
    return true;
  }();
  (void)Bound;
}

bool ModulePoolIsOurs() {
  return ModuleSmst == &PoolSmst && ModuleBootServices == &PoolBootServices;
}

void *Allocate(std::size_t Size) {
  if (Size == 0) {
    Size = 1;
  }
  AllocateHook Test = AllocateTest.load(std::memory_order_relaxed);
  void *Block = Test != nullptr ? Test(Size) : std::malloc(Size);
  if (Block == nullptr) {
    ThreadFailures++;
  }
  return Block;
}

std::size_t FailedAllocations() { return ThreadFailures; }

void Release(void *Block) {
  if (ReleaseHook Test = ReleaseTest.load(std::memory_order_relaxed)) {
    Test(Block);
    return;
  }
  std::free(Block);
}

void SetAllocatorHooks(AllocateHook Allocate, ReleaseHook Release) {
  AllocateTest.store(Allocate);
  ReleaseTest.store(Release);
}

}  // namespace devpath_api
