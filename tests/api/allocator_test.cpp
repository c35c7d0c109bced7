// The library's allocator: the size classes of its kept blocks, the blocks it
// hands out, and blocks that outlive or change their thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "api/allocator.h"
#include "api/block_cache.h"
#include "tests/api/api_support.h"
#include "tests/walk/realistic_paths.h"

namespace {

using namespace devpath_api;

TEST(BlockClasses, EdgesOfEachClass) {
  struct Case {
    std::size_t Size;
    std::uint64_t Class;
  };
  const Case Cases[] = {
      {0, 0},   {1, 0},   {48, 0},  {49, 1},  {112, 1}, {113, 2},
      {240, 2}, {241, 3}, {496, 3}, {497, 4}, {1008, 4},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Size);
    EXPECT_EQ(ClassOf(C.Size), C.Class);
  }
  EXPECT_EQ(LargestCachedSize, 1008u);
}

// A kept block is reused for any size of its class: each must fit.
TEST(BlockClasses, EverySizeFitsItsClassAndNoSmallerOne) {
  for (std::size_t Size = 0; Size <= LargestCachedSize; Size++) {
    const std::uint64_t Class = ClassOf(Size);
    ASSERT_LT(Class, ClassCount) << Size;
    ASSERT_GE(ClassBytes(Class) - sizeof(BlockHeader), Size) << Size;
    if (Class > 0) {
      ASSERT_LT(ClassBytes(Class - 1) - sizeof(BlockHeader), Size) << Size;
    }
  }
}

// Blocks of every size around the class edges, kept or not: 16-byte aligned,
// distinct while live, and each holding all its bytes (a block that did not,
// such as one reused from a smaller class, overlaps the next block, and one of
// the two loses its pattern).
TEST(LibraryAllocator, BlocksAreAlignedDistinctAndWhole) {
  const std::size_t Sizes[] = {0, 1, 47, 48, 49, 112, 113, 240, 241, 496, 497, 1008, 1009, 4096};
  for (int Round = 0; Round < 3; Round++) {
    std::vector<unsigned char *> Live;
    for (std::size_t Size : Sizes) {
      auto *Block = static_cast<unsigned char *>(Allocate(Size));
      ASSERT_NE(Block, nullptr) << Size;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block) % 16, 0u) << Size;
      std::memset(Block, static_cast<int>(Size & 0xFF), Size);
      Live.push_back(Block);
    }
    for (std::size_t Index = 0; Index < Live.size(); Index++) {
      for (std::size_t Other = 0; Other < Index; Other++) {
        EXPECT_NE(Live[Index], Live[Other]);
      }
      const std::size_t Size = Sizes[Index];
      for (std::size_t Byte = 0; Byte < Size; Byte++) {
        ASSERT_EQ(Live[Index][Byte], Size & 0xFF) << Size << " byte " << Byte;
      }
    }
    // Released in an order other than allocated, so that lists are reused out
    // of order in the next round.
    for (std::size_t Index = Live.size(); Index-- > 0;) {
      Release(Live[Index]);
    }
  }
  Release(nullptr);
}

TEST(LibraryAllocator, ImpossibleSizeFailsAndIsCounted) {
  const std::size_t Before = FailedAllocations();
  const std::size_t AllocationsBefore = Allocations();
  EXPECT_EQ(Allocate(SIZE_MAX), nullptr);
  EXPECT_EQ(Allocate(SIZE_MAX - 8), nullptr);
  EXPECT_EQ(FailedAllocations(), Before + 2);
  EXPECT_EQ(Allocations(), AllocationsBefore + 2);
}

// Threads that keep blocks and then end, and blocks that are allocated on one
// thread and released on another, which then ends too: the kept blocks are
// freed at each thread's end, and what the threads convert is unchanged.
TEST(LibraryAllocator, BlocksOutliveAndChangeTheirThreads) {
  const RealisticPath &Path = RealisticPaths[0];
  const std::string Expected = api_test::FromText(Path.Text, 0).Hex;
  for (int Round = 0; Round < 20; Round++) {
    std::vector<void *> Handed(8, nullptr);
    std::string Seen;
    std::thread Maker([&] {
      Seen = api_test::FromText(Path.Text, 0).Hex;
      for (std::size_t Index = 0; Index < Handed.size(); Index++) {
        Handed[Index] = Allocate(16 * Index + 8);
      }
    });
    Maker.join();
    EXPECT_EQ(Seen, Expected);
    std::thread Taker([&] {
      for (void *Block : Handed) {
        Release(Block);
      }
      Seen = api_test::FromText(Path.Text, 0).Hex;
    });
    Taker.join();
    EXPECT_EQ(Seen, Expected);
  }
}

}  // namespace
