// The allocator the device path C library binds the module's pool to: the SMST
// and boot-services pool entries call plain malloc and free, with no SMRAM
// range recorded (so every free reaches boot services' FreePool, which is
// free too). The path conversions are measured with it; it counts the
// allocations so that a benchmark can report them per conversion. While a
// MallocPool lives the module's service pointers point at it; the previous
// ones come back on destruction. One at a time.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "notifier/pool.h"
#include "notifier/services.h"

class MallocPool {
 public:
  MallocPool()
      : SavedSmst_(ModuleSmst),
        SavedBootServices_(ModuleBootServices),
        SavedRanges_(SmramRanges),
        SavedRangeCount_(SmramRangeCount) {
    Smst_.SmmAllocatePool = &Allocate;
    Smst_.SmmFreePool = &Free;
    BootServices_.FreePool = &Free;
    ModuleSmst = &Smst_;
    ModuleBootServices = &BootServices_;
    SmramRanges = nullptr;
    SmramRangeCount = 0;
    Count() = 0;
  }
  ~MallocPool() {
    ModuleSmst = SavedSmst_;
    ModuleBootServices = SavedBootServices_;
    SmramRanges = SavedRanges_;
    SmramRangeCount = SavedRangeCount_;
  }
  MallocPool(const MallocPool &) = delete;
  MallocPool &operator=(const MallocPool &) = delete;

  // Allocations since construction.
  static std::size_t &Count() {
    static std::size_t Allocations = 0;
    return Allocations;
  }

 private:
  static EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE, UINTN Size, VOID **Buffer) {
    Count()++;
    void *Block = std::malloc(Size == 0 ? 1 : Size);
    if (Block == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    *Buffer = Block;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Free(VOID *Buffer) {
    std::free(Buffer);
    return EFI_SUCCESS;
  }

  EFI_SMM_SYSTEM_TABLE2 Smst_{};
  EFI_BOOT_SERVICES BootServices_{};
  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};
