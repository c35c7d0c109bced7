// The simulated SMRAM region and the pool that SmmAllocatePool carves out of it.
//
// Blocks are handed out from one mapped region in ascending order, 16-byte
// aligned, each followed by a guard gap whose pattern is checked when the block
// is freed. Fresh blocks are filled with 0xCC and freed ones with 0xDD, so a
// module that relies on zeroed pool memory or touches a freed block shows it.
// Freed space is not reused: a platform lives for one test or one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "uefi/base.h"

class SmramPool {
 public:
  explicit SmramPool(std::size_t RegionSize);
  ~SmramPool();
  SmramPool(const SmramPool &) = delete;
  SmramPool &operator=(const SmramPool &) = delete;

  // A new block of Size bytes (a zero size gets a distinct block too);
  // EFI_OUT_OF_RESOURCES when the region is exhausted, EFI_INVALID_PARAMETER
  // when Buffer is null.
  EFI_STATUS Allocate(UINTN Size, VOID **Buffer);
  // EFI_INVALID_PARAMETER, counted as a bad free, for anything but a live block.
  EFI_STATUS Free(VOID *Buffer);

  std::uint64_t RegionStart() const { return reinterpret_cast<std::uint64_t>(Region_); }
  std::uint64_t RegionSize() const { return RegionSize_; }
  bool InRegion(const void *Address) const;
  bool IsLiveBlock(const void *Address) const { return Live_.count(Address) != 0; }
  // The size of a live block; 0 for anything else.
  std::size_t BlockSize(const void *Address) const;

  std::size_t Allocations() const { return Allocations_; }
  std::size_t LiveBlocks() const { return Live_.size(); }
  std::size_t LiveBytes() const { return LiveBytes_; }
  // Frees of addresses that were never a block of this pool (null included).
  std::size_t ForeignFrees() const { return ForeignFrees_; }
  // Frees of blocks that had already been freed.
  std::size_t DoubleFrees() const { return DoubleFrees_; }
  std::size_t BadFrees() const { return ForeignFrees_ + DoubleFrees_; }
  // Freed blocks whose guard gap had been overwritten.
  std::size_t Overruns() const { return Overruns_; }

 private:
  std::uint8_t *Region_ = nullptr;
  std::size_t RegionSize_ = 0;
  std::size_t Next_ = 0;
  std::map<const void *, std::size_t> Live_;
  std::set<const void *> Freed_;
  std::size_t LiveBytes_ = 0;
  std::size_t Allocations_ = 0;
  std::size_t ForeignFrees_ = 0;
  std::size_t DoubleFrees_ = 0;
  std::size_t Overruns_ = 0;
};
