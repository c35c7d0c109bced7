/*
 * Serves pool requests from one anonymous mapping by moving an offset upward, and checks each
 * block for overruns when it is freed. Allocate puts guard bytes behind the data and records the
 * block's size as live; Free looks the address up there, tests the guard and moves the address to
 * the freed set. Memory is never reused, so a second free can be told from a foreign pointer.
 */
#include "platform/smram_pool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t Alignment = 16;
constexpr std::size_t GuardSize = 16;
constexpr std::uint8_t FreshFill = 0xCC;
constexpr std::uint8_t FreedFill = 0xDD;
constexpr std::uint8_t GuardFill = 0xFD;

std::size_t RoundUp(std::size_t Value) { return (Value + Alignment - 1) / Alignment * Alignment; }
}  // namespace

SmramPool::SmramPool(std::size_t RegionSize) : RegionSize_(RoundUp(RegionSize)) {
  void *Map = mmap(nullptr, RegionSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (Map == MAP_FAILED) {
    std::abort();  // not reached in tests: they map at most a few megabytes
  }
  Region_ = static_cast<std::uint8_t *>(Map);
}

SmramPool::~SmramPool() { munmap(Region_, RegionSize_); }

bool SmramPool::InRegion(const void *Address) const {
  auto A = reinterpret_cast<std::uintptr_t>(Address);
  auto Start = reinterpret_cast<std::uintptr_t>(Region_);
  return A >= Start && A - Start < RegionSize_;
}

std::size_t SmramPool::BlockSize(const void *Address) const {
  auto It = Live_.find(Address);
  return It == Live_.end() ? 0 : It->second;
}

EFI_STATUS SmramPool::Allocate(UINTN Size, VOID **Buffer) {
  Allocations_++;
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const std::size_t Room = RegionSize_ - Next_;
  // Comparing Size first keeps the rounding from wrapping around on a huge request.
  if (Size > Room || RoundUp(Size == 0 ? 1 : Size) + GuardSize > Room) {
    return EFI_OUT_OF_RESOURCES;
  }
  const std::size_t Span = RoundUp(Size == 0 ? 1 : Size);
  std::uint8_t *Block = Region_ + Next_;
  std::memset(Block, FreshFill, Size);
  // For 20 bytes the span is 32, so 12 padding bytes and 16 guard bytes are filled.
  std::memset(Block + Size, GuardFill, Span - Size + GuardSize);
  Next_ += Span + GuardSize;
  Live_[Block] = Size;
  LiveBytes_ += Size;
  *Buffer = Block;
  return EFI_SUCCESS;
}

EFI_STATUS SmramPool::Free(VOID *Buffer) {
  auto It = Live_.find(Buffer);
  if (It == Live_.end()) {
    // Null and pointers into the middle of a block count as foreign.
    if (Freed_.count(Buffer) != 0) {
      DoubleFrees_++;
    } else {
      ForeignFrees_++;
    }
    return EFI_INVALID_PARAMETER;
  }
  const std::size_t Size = It->second;
  std::uint8_t *Block = static_cast<std::uint8_t *>(Buffer);
  // Covers the padding too, so changing even the first byte past the requested size counts as one
  // overrun.
  const std::size_t Tail = RoundUp(Size == 0 ? 1 : Size) - Size + GuardSize;
  for (std::size_t I = 0; I < Tail; I++) {
    if (Block[Size + I] != GuardFill) {
      Overruns_++;
      break;
    }
  }
  std::memset(Block, FreedFill, Size);
  LiveBytes_ -= Size;
  Live_.erase(It);
  Freed_.insert(Buffer);
  return EFI_SUCCESS;
}
