// A small working platform for the pool tests: an SMST whose pool hands out
// blocks from a static "SMRAM" arena, boot services whose FreePool only records
// what it was given, and an SMRAM range list that covers the arena. Installing
// it points the module's service pointers and range list at it; the previous
// values come back on destruction.
#pragma once

#include <cstddef>
#include <vector>

#include "notifier/pool.h"
#include "notifier/services.h"
#include "uefi/system_table.h"

class FakePoolPlatform {
 public:
  static constexpr std::size_t ArenaSize = 4096;
  // Fresh arena bytes hold this value, so zeroing and copying are visible.
  static constexpr UINT8 ArenaFill = 0xEE;

  FakePoolPlatform();
  ~FakePoolPlatform();
  FakePoolPlatform(const FakePoolPlatform &) = delete;
  FakePoolPlatform &operator=(const FakePoolPlatform &) = delete;

  UINT8 *ArenaBegin() { return Arena_; }
  UINT8 *ArenaEnd() { return Arena_ + ArenaSize; }
  // Memory that lies in no SMRAM range.
  UINT8 *Outside() { return Outside_; }

  // The next allocation (and every later one) is refused while set.
  bool FailAllocations = false;

  struct AllocateCall {
    EFI_MEMORY_TYPE Type;
    UINTN Size;
  };
  std::vector<AllocateCall> Allocations;
  std::vector<VOID *> SmmFrees;
  std::vector<VOID *> BootFrees;

 private:
  static EFI_STATUS EFIAPI SmmAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer);
  static EFI_STATUS EFIAPI SmmFreePool(VOID *Buffer);
  static EFI_STATUS EFIAPI BootFreePool(VOID *Buffer);

  alignas(16) UINT8 Arena_[ArenaSize];
  alignas(16) UINT8 Outside_[256];
  std::size_t Used_ = 0;
  EFI_SMM_SYSTEM_TABLE2 Smst_{};
  EFI_BOOT_SERVICES BootServices_{};
  EFI_SMRAM_DESCRIPTOR Range_{};

  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};
