#include "api/allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "api/block_cache.h"
#include "notifier/services.h"
#include "uefi/system_table.h"

namespace devpath_api {

__attribute__((tls_model("initial-exec"))) thread_local ThreadBlocks ThisThreadBlocks;

namespace {

std::atomic<AllocateHook> AllocateTest{nullptr};
std::atomic<ReleaseHook> ReleaseTest{nullptr};
// Initial-exec: one TLS read per call instead of a __tls_get_addr call in the
// shared library; 16 bytes of the static TLS surplus when dlopen'ed.
__attribute__((tls_model("initial-exec"))) thread_local std::size_t ThreadAllocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t ThreadFailures = 0;

// Frees the thread's kept blocks when the thread ends. Constructed, and so
// registered to run, by ArmThreadBlocks, once per thread that keeps a block.
struct ThreadBlocksDrain {
  bool Armed = false;
  ~ThreadBlocksDrain() {
    ThreadBlocks &Blocks = ThisThreadBlocks;
    for (std::uint64_t Class = 0; Class < ClassCount; Class++) {
      while (BlockHeader *Header = Blocks.Free[Class]) {
        Blocks.Free[Class] = Header->Next;
        std::free(Header);
      }
      Blocks.Count[Class] = 0;
    }
    Blocks.State = CacheState::Drained;
  }
};
thread_local ThreadBlocksDrain Drain;

// The allocations that no kept block serves: from the hook while one is set,
// else from malloc. EFIAPI like the services that call it, so that they need
// not keep their registers across the call; this function saves them itself,
// on this slower path only.
void *EFIAPI AllocateFresh(std::size_t Size) {
  AllocateHook Test = AllocateTest.load(std::memory_order_relaxed);
  BlockHeader *Header = nullptr;
  std::uint64_t Class = HookedClass;
  if (Size > SIZE_MAX - sizeof(BlockHeader)) {
    // No block has that many bytes and a header.
  } else if (Test != nullptr) {
    Header = static_cast<BlockHeader *>(Test(Size + sizeof(BlockHeader)));
  } else if (Size <= LargestCachedSize) {
    Class = ClassOf(Size);
    Header = static_cast<BlockHeader *>(std::malloc(ClassBytes(Class)));
  } else {
    Class = LargeClass;
    Header = static_cast<BlockHeader *>(std::malloc(Size + sizeof(BlockHeader)));
  }
  if (Header == nullptr) {
    ThreadFailures++;
    return nullptr;
  }
  Header->Class = Class;
  return Header + 1;
}

// The releases that no free list takes. A hook's block goes back to the
// release hook (to free when none is set any more); the first block of a
// kept class a thread releases arms its lists and is kept.
void EFIAPI ReleaseFresh(BlockHeader *Header) {
  if (Header->Class == HookedClass) {
    if (ReleaseHook Test = ReleaseTest.load(std::memory_order_relaxed)) {
      Test(Header);
      return;
    }
  } else if (ThisThreadBlocks.State == CacheState::Unarmed && Header->Class < ClassCount) {
    ArmThreadBlocks();
    if (KeepBlock(Header)) {
      return;
    }
  }
  std::free(Header);
}

// The allocator's two operations, inlined into the services and into the
// library's own calls. While an allocation hook is set no kept block is
// handed out, so that the hook sees every allocation.
[[gnu::always_inline]] inline void *AllocateBlock(std::size_t Size) {
  ThreadAllocations++;
  void *Block = AllocateTest.load(std::memory_order_relaxed) == nullptr ? TakeKeptBlock(Size) : nullptr;
  return Block != nullptr ? Block : AllocateFresh(Size);
}

[[gnu::always_inline]] inline void ReleaseBlock(void *Block) {
  if (Block == nullptr) {
    return;
  }
  BlockHeader *Header = static_cast<BlockHeader *>(Block) - 1;
  if (!KeepBlock(Header)) {
    ReleaseFresh(Header);
  }
}

EFI_STATUS EFIAPI PoolAllocateService(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Buffer = AllocateBlock(Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI PoolFreeService(VOID *Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  ReleaseBlock(Buffer);
  return EFI_SUCCESS;
}

// Written once, before the pointers to them are published; read-only after.
EFI_SMM_SYSTEM_TABLE2 PoolSmst;
EFI_BOOT_SERVICES PoolBootServices;

void FillPoolTables() {
  PoolSmst.SmmAllocatePool = &PoolAllocateService;
  PoolSmst.SmmFreePool = &PoolFreeService;
  PoolBootServices.AllocatePool = &PoolAllocateService;
  PoolBootServices.FreePool = &PoolFreeService;
}

}  // namespace

// Out of line: g++ 12 passes the wrong registers to the destructor
// registration of a thread_local when it inlines that into an EFIAPI function.
[[gnu::noinline]] void ArmThreadBlocks() {
  if (ThisThreadBlocks.State != CacheState::Unarmed) {
    return;
  }
  // The first use of the thread_local registers its destructor.
  Drain.Armed = true;
  ThisThreadBlocks.State = CacheState::Keeping;
}

void BindModulePool() {
  // A block-scope static is initialised once, by the first thread through;
  // the others wait for it. Later calls cost one load and a test.
  static const bool Bound = [] {
    FillPoolTables();
    ModuleSmst = &PoolSmst;
    ModuleBootServices = &PoolBootServices;
    return true;
  }();
  (void)Bound;
}

void PointModulePool() {
  BindModulePool();
  ModuleSmst = &PoolSmst;
  ModuleBootServices = &PoolBootServices;
}

bool ModulePoolIsOurs() {
  return ModuleSmst == &PoolSmst && ModuleBootServices == &PoolBootServices;
}

void *Allocate(std::size_t Size) { return AllocateBlock(Size); }

void Release(void *Block) { ReleaseBlock(Block); }

std::size_t Allocations() { return ThreadAllocations; }

std::size_t FailedAllocations() { return ThreadFailures; }

void SetAllocatorHooks(AllocateHook Allocate, ReleaseHook Release) {
  AllocateTest.store(Allocate);
  ReleaseTest.store(Release);
}

}  // namespace devpath_api
