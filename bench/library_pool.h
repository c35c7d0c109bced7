// The allocator the benchmarks of the device path conversions run on: the
// C library's own (api/allocator.cpp), malloc and free with freed small blocks
// kept per thread for reuse, so that a conversion here costs what it costs a
// program calling the library.
//
// While a LibraryPool lives, ModuleSmst and ModuleBootServices point at that
// allocator's tables and no SMRAM range is recorded, so that every PoolFree
// goes straight to the SMST's free, exactly as in the library; the previous
// state comes back on destruction. Allocations() counts the calling thread's
// allocations, so a benchmark can report allocations per conversion. One
// LibraryPool at a time.
#pragma once

#include <cstddef>

#include "uefi/system_table.h"

class LibraryPool {
 public:
  LibraryPool();
  ~LibraryPool();
  LibraryPool(const LibraryPool &) = delete;
  LibraryPool &operator=(const LibraryPool &) = delete;

  static std::size_t Allocations();

 private:
  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};
