// PoolAllocate, PoolDuplicate, PoolReallocate, PoolFree and IsSmramAddress
// against a small fake SMST and boot services.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_pool_platform.h"
#include "notifier/pool.h"
#include "notifier/services.h"

namespace {

// Copies the bytes out so that EXPECT_EQ compares contents instead of pointers. Size 0 gives an
// empty vector.
std::vector<UINT8> BytesAt(const VOID *Block, std::size_t Size) {
  const UINT8 *P = static_cast<const UINT8 *>(Block);
  return std::vector<UINT8>(P, P + Size);
}

TEST(PoolAllocate, AsksTheSmstForRuntimeServicesDataOfTheExactSize) {
  FakePoolPlatform Platform;
  VOID *Block = PoolAllocate(24);
  ASSERT_NE(Block, nullptr);
  // The first block of a fresh platform starts at the arena's first byte, so equality shows that
  // the SMST's pointer comes back unadjusted, with no header placed before it.
  EXPECT_EQ(Block, Platform.ArenaBegin());
  ASSERT_EQ(Platform.Allocations.size(), 1u);
  EXPECT_EQ(Platform.Allocations[0].Type, EfiRuntimeServicesData);
  EXPECT_EQ(Platform.Allocations[0].Size, 24u);
}

TEST(PoolAllocate, RefusedAllocationGivesNull) {
  FakePoolPlatform Platform;
  Platform.FailAllocations = true;
  EXPECT_EQ(PoolAllocate(8), nullptr);
  // One recorded call shows that the request did reach the SMST and was not repeated after the
  // refusal.
  EXPECT_EQ(Platform.Allocations.size(), 1u);
}

TEST(PoolAllocate, WithoutSmstGivesNullAndCallsNothing) {
  FakePoolPlatform Platform;
  // The platform's destructor puts the saved pointer back, so the test can clear the global
  // without restoring it.
  ModuleSmst = nullptr;
  EXPECT_EQ(PoolAllocate(8), nullptr);
  EXPECT_TRUE(Platform.Allocations.empty());
}

TEST(PoolDuplicate, CopiesTheSourceBytes) {
  FakePoolPlatform Platform;
  const UINT8 Source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  VOID *Block = PoolDuplicate(sizeof Source, Source);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(BytesAt(Block, sizeof Source), BytesAt(Source, sizeof Source));
  EXPECT_EQ(Platform.Allocations.at(0).Size, sizeof Source);
}

TEST(PoolDuplicate, SizeZeroAllocatesButCopiesNothing) {
  FakePoolPlatform Platform;
  const UINT8 Source[] = {1, 2, 3, 4};
  VOID *Block = PoolDuplicate(0, Source);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Platform.Allocations.at(0).Size, 0u);
  // A copied byte would have left 1 here. Reading it stays in bounds because the fake sets aside
  // 16 arena bytes even for size 0.
  EXPECT_EQ(*static_cast<UINT8 *>(Block), FakePoolPlatform::ArenaFill);
}

TEST(PoolDuplicate, RefusedAllocationGivesNull) {
  FakePoolPlatform Platform;
  Platform.FailAllocations = true;
  const UINT8 Source[] = {1, 2, 3, 4};
  EXPECT_EQ(PoolDuplicate(sizeof Source, Source), nullptr);
}

TEST(PoolReallocate, KeepsTheCommonPrefixZeroesTheRestAndFreesTheOldBlock) {
  struct Case {
    UINTN OldSize;
    UINTN NewSize;
    bool HasOld;
    std::vector<UINT8> Expected;
  };
  // Expected is the first min(OldSize, NewSize) bytes of 1, 2, 3 and so on, followed by zeros: {9,
  // 20} keeps 1 to 9 and adds eleven zeros. HasOld tells a null old pointer from a real block of
  // size 0, which has nothing to copy but must still be freed.
  const Case Cases[] = {
      {4, 8, true, {1, 2, 3, 4, 0, 0, 0, 0}},
      {8, 4, true, {1, 2, 3, 4}},
      {8, 8, true, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0, 16, false, std::vector<UINT8>(16, 0)},
      {0, 5, true, {0, 0, 0, 0, 0}},
      {8, 0, true, {}},
      {9, 20, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "OldSize " << C.OldSize << " NewSize " << C.NewSize
                                    << (C.HasOld ? "" : " no old block"));
    // A new platform for each case empties the call records and refills the arena, so stale zeros
    // cannot pass for zeroing done by PoolReallocate.
    FakePoolPlatform Platform;
    UINT8 *Old = nullptr;
    if (C.HasOld) {
      Old = static_cast<UINT8 *>(PoolAllocate(C.OldSize));
      ASSERT_NE(Old, nullptr);
      for (UINTN I = 0; I < C.OldSize; I++) {
        Old[I] = static_cast<UINT8>(I + 1);
      }
    }
    VOID *Block = PoolReallocate(C.OldSize, C.NewSize, Old);
    ASSERT_NE(Block, nullptr);
    // Even an unchanged size, as in {8, 8}, must give a new block.
    EXPECT_NE(Block, Old);
    // The last entry is the one to check, since the old block, where there is one, was recorded
    // first.
    EXPECT_EQ(Platform.Allocations.back().Size, C.NewSize);
    EXPECT_EQ(BytesAt(Block, C.NewSize), C.Expected);
    EXPECT_EQ(Platform.SmmFrees, C.HasOld ? std::vector<VOID *>{Old} : std::vector<VOID *>{});
    EXPECT_TRUE(Platform.BootFrees.empty());
  }
}

TEST(PoolReallocate, RefusedAllocationLeavesTheOldBlockAlone) {
  FakePoolPlatform Platform;
  UINT8 *Old = static_cast<UINT8 *>(PoolAllocate(4));
  ASSERT_NE(Old, nullptr);
  const UINT8 Content[] = {9, 8, 7, 6};
  std::memcpy(Old, Content, sizeof Content);
  // Set after the old block exists, so that the refusal hits the reallocation alone.
  Platform.FailAllocations = true;
  EXPECT_EQ(PoolReallocate(4, 8, Old), nullptr);
  EXPECT_EQ(BytesAt(Old, 4), BytesAt(Content, 4));
  EXPECT_TRUE(Platform.SmmFrees.empty());
  EXPECT_TRUE(Platform.BootFrees.empty());
}

// A buffer the module's pool did not make keeps its contents in the new block
// and is left to its owner: nothing is freed, and the boot services are never
// called.
TEST(PoolReallocate, OldBlockOutsideSmramIsLeftToItsOwner) {
  FakePoolPlatform Platform;
  UINT8 *Old = Platform.Outside();
  Old[0] = 0x42;
  // Growing from 1 to 2 gives one byte to keep and one to zero, enough to show both halves of the
  // work.
  UINT8 *Block = static_cast<UINT8 *>(PoolReallocate(1, 2, Old));
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Block[0], 0x42);
  EXPECT_EQ(Block[1], 0);
  EXPECT_EQ(Old[0], 0x42);
  EXPECT_TRUE(Platform.BootFrees.empty());
  EXPECT_TRUE(Platform.SmmFrees.empty());
}

// Walks both edges of the half-open range: offset 4095 is the last byte that goes to the SMST, and
// offset 4096 is the first that does not.
TEST(PoolFree, ReturnsBlocksInTheRecordedRangesToTheSmstOnly) {
  enum class Route { Smm, None };
  struct Case {
    const char *What;
    std::ptrdiff_t FromArenaBegin;  // ignored for null
    bool Null;
    Route Expected;
  };
  const Case Cases[] = {
      {"first byte of the range", 0, false, Route::Smm},
      {"inside the range", 100, false, Route::Smm},
      {"last byte of the range", FakePoolPlatform::ArenaSize - 1, false, Route::Smm},
      {"one past the range", FakePoolPlatform::ArenaSize, false, Route::None},
      {"just below the range", -1, false, Route::None},
      {"null pointer", 0, true, Route::None},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    FakePoolPlatform Platform;
    // The sum is done on integers because pointer arithmetic may not step below the array. An
    // offset of -1 converts to the largest UINTN and wraps to the address just under the arena.
    // The fake free routines record the pointer without reading through it.
    VOID *Address = C.Null ? nullptr
                           : reinterpret_cast<VOID *>(
                                 reinterpret_cast<UINTN>(Platform.ArenaBegin()) + C.FromArenaBegin);
    PoolFree(Address);
    const std::vector<VOID *> Freed{Address};
    EXPECT_EQ(Platform.SmmFrees, C.Expected == Route::Smm ? Freed : std::vector<VOID *>{});
    EXPECT_TRUE(Platform.BootFrees.empty());
  }
}

// Without a recorded map every block is one of SmmAllocatePool's.
TEST(PoolFree, WithAnEmptyRangeListEveryBlockGoesToTheSmst) {
  FakePoolPlatform Platform;
  VOID *Block = PoolAllocate(8);
  ASSERT_NE(Block, nullptr);
  // The range pointer stays set; the count alone makes the list empty.
  SmramRangeCount = 0;
  PoolFree(Block);
  PoolFree(nullptr);
  // A single entry shows that null was held back even though no range check could have filtered it
  // out.
  EXPECT_EQ(Platform.SmmFrees, std::vector<VOID *>{Block});
  EXPECT_TRUE(Platform.BootFrees.empty());
}

TEST(PoolFree, WithoutAnSmstCallsNothing) {
  FakePoolPlatform Platform;
  VOID *Block = PoolAllocate(8);
  ASSERT_NE(Block, nullptr);
  // Cleared after the allocation, which needs the SMST to succeed.
  ModuleSmst = nullptr;
  PoolFree(Block);
  EXPECT_TRUE(Platform.SmmFrees.empty());
  EXPECT_TRUE(Platform.BootFrees.empty());
}

TEST(IsSmramAddress, HalfOpenRangesCheckedInOrder) {
  EFI_SMRAM_DESCRIPTOR Ranges[3] = {};
  Ranges[0].CpuStart = 0x1000;
  Ranges[0].PhysicalSize = 0x100;
  Ranges[0].PhysicalStart = 0x5000;  // only CpuStart counts
  Ranges[1].CpuStart = 0x8000;
  Ranges[1].PhysicalSize = 0x10;
  Ranges[2].CpuStart = 0x3000;  // empty range
  Ranges[2].PhysicalSize = 0;
  struct Case {
    UINTN Address;
    BOOLEAN Expected;
  };
  // The first range covers 0x1000 to 0x10FF, so 0x1100 is already outside. 0x3000 is the start of
  // an empty range and belongs to nothing, and 0x5000 matches just the PhysicalStart that must be
  // ignored.
  const Case Cases[] = {
      {0x0FFF, FALSE}, {0x1000, TRUE},  {0x10FF, TRUE},  {0x1100, FALSE}, {0x7FFF, FALSE},
      {0x8000, TRUE},  {0x800F, TRUE},  {0x8010, FALSE}, {0x3000, FALSE}, {0x5000, FALSE},
      {0, FALSE},      {~0ULL, FALSE},
  };
  // No FakePoolPlatform is used here, so the globals are saved and restored by hand. The checks
  // below are EXPECT rather than ASSERT because a fatal failure would return before the restore.
  EFI_SMRAM_DESCRIPTOR *SavedRanges = SmramRanges;
  UINTN SavedCount = SmramRangeCount;
  SmramRanges = Ranges;
  SmramRangeCount = 3;
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << C.Address);
    EXPECT_EQ(IsSmramAddress(C.Address), C.Expected);
  }
  // Only the first SmramRangeCount descriptors are consulted.
  SmramRangeCount = 1;
  EXPECT_TRUE(IsSmramAddress(0x1000));
  // The same address was inside a range while the count was 3.
  EXPECT_FALSE(IsSmramAddress(0x8000));
  SmramRangeCount = 0;
  EXPECT_FALSE(IsSmramAddress(0x1000));
  SmramRanges = SavedRanges;
  SmramRangeCount = SavedCount;
}

}  // namespace
