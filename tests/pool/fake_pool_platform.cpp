/*
 * Points the module's service pointers and SMRAM range list at members of the object being built,
 * and puts the old values back when it is destroyed. The table entries carry no context argument,
 * so the static callbacks find their object through Current, which limits the program to one live
 * platform at a time. Allocation moves Used_ forward through the arena, and frees are recorded
 * without giving any space back.
 */
#include "fake_pool_platform.h"

#include <cstdlib>
#include <cstring>

namespace {
FakePoolPlatform *Current = nullptr;
}  // namespace

FakePoolPlatform::FakePoolPlatform()
    : SavedSmst_(ModuleSmst),
      SavedBootServices_(ModuleBootServices),
      SavedRanges_(SmramRanges),
      SavedRangeCount_(SmramRangeCount) {
  if (Current != nullptr) {
    std::abort();
  }
  Current = this;
  std::memset(Arena_, ArenaFill, sizeof Arena_);
  std::memset(Outside_, ArenaFill, sizeof Outside_);
  Smst_.SmmAllocatePool = &FakePoolPlatform::SmmAllocatePool;
  Smst_.SmmFreePool = &FakePoolPlatform::SmmFreePool;
  BootServices_.FreePool = &FakePoolPlatform::BootFreePool;
  Range_.PhysicalStart = 0;  // never consulted
  Range_.CpuStart = reinterpret_cast<UINTN>(Arena_);
  Range_.PhysicalSize = ArenaSize;
  ModuleSmst = &Smst_;
  ModuleBootServices = &BootServices_;
  SmramRanges = &Range_;
  SmramRangeCount = 1;
}

FakePoolPlatform::~FakePoolPlatform() {
  ModuleSmst = SavedSmst_;
  ModuleBootServices = SavedBootServices_;
  SmramRanges = SavedRanges_;
  SmramRangeCount = SavedRangeCount_;
  Current = nullptr;
}

EFI_STATUS EFIAPI FakePoolPlatform::SmmAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size,
                                                    VOID **Buffer) {
  FakePoolPlatform *Self = Current;
  // Recorded ahead of the refusal check, so a refused request still appears in Allocations.
  Self->Allocations.push_back({Type, Size});
  // Blocks are 16-byte aligned and at least 16 bytes apart, like a real pool.
  std::size_t Rounded = (Size + 15) / 16 * 16 + 16;
  // Size 24 rounds to 32 and takes 48 bytes; size 0 still takes 16, so blocks never share an
  // address.
  if (Self->FailAllocations || Rounded > ArenaSize - Self->Used_) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Buffer = Self->Arena_ + Self->Used_;
  Self->Used_ += Rounded;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakePoolPlatform::SmmFreePool(VOID *Buffer) {
  Current->SmmFrees.push_back(Buffer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakePoolPlatform::BootFreePool(VOID *Buffer) {
  Current->BootFrees.push_back(Buffer);
  return Buffer == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}
