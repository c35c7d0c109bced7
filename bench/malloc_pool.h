// The allocator the benchmarks of the device path conversions run on: the
// module's pool bound straight to malloc and free, as a host library binds it
// (no bookkeeping per block, unlike the tests' HostPool, whose std::map entry
// costs about as much as the conversion it serves).
//
// While a MallocPool lives, ModuleSmst and ModuleBootServices point at tables
// whose SmmAllocatePool, SmmFreePool and FreePool are malloc and free, and no
// SMRAM range is recorded, so that every PoolFree goes straight to the SMST's
// free, exactly as in the C library (api/allocator.cpp); the previous state
// comes back on destruction. Allocations() counts the calls of SmmAllocatePool, so a
// benchmark can report allocations per conversion. One MallocPool at a time.
#pragma once

#include <cstddef>

#include "uefi/system_table.h"

class MallocPool {
 public:
  MallocPool();
  ~MallocPool();
  MallocPool(const MallocPool &) = delete;
  MallocPool &operator=(const MallocPool &) = delete;

  static std::size_t Allocations();

 private:
  EFI_SMM_SYSTEM_TABLE2 Smst_{};
  EFI_BOOT_SERVICES BootServices_{};

  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};
