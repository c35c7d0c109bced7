// A heap-backed stand-in for the module's SMRAM pool, for the host tools,
// tests, fuzzers and benchmarks of the text and device path library.
//
// While a HostPool lives, the module's ModuleSmst, ModuleBootServices and SMRAM
// range list point at it: every PoolAllocate is a malloc of exactly the size
// asked for (so AddressSanitizer sees every overrun), every PoolFree is checked
// against the live set. The previous module state is restored on destruction.
// Only one HostPool may live at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "uefi/system_table.h"

class HostPool {
 public:
  HostPool();
  ~HostPool();
  HostPool(const HostPool &) = delete;
  HostPool &operator=(const HostPool &) = delete;

  // The k-th allocation from now on (1-based) fails, and every one after it
  // while FailFrom is set; 0 turns failure off.
  void FailAllocationsFrom(std::size_t K) { FailFrom_ = K == 0 ? 0 : Allocations_ + K; }
  // Allocations made so far, successful or not.
  std::size_t Allocations() const { return Allocations_; }
  std::size_t LiveBlocks() const { return Live_.size(); }
  std::size_t LiveBytes() const;
  // Frees of an address that is not a live block (foreign or already freed),
  // including null.
  std::size_t BadFrees() const { return BadFrees_; }

 private:
  static EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer);
  static EFI_STATUS EFIAPI Free(VOID *Buffer);

  EFI_SMM_SYSTEM_TABLE2 Smst_{};
  EFI_BOOT_SERVICES BootServices_{};
  EFI_SMRAM_DESCRIPTOR Range_{};
  std::map<void *, std::size_t> Live_;
  std::size_t Allocations_ = 0;
  std::size_t FailFrom_ = 0;
  std::size_t BadFrees_ = 0;

  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};
