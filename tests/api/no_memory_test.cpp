// Every allocation of every call may fail: each failure gives
// DEVPATH_NO_MEMORY with the outputs null and 0 and leaves no block behind,
// and with no failure the same call succeeds. The allocator hooks count the
// library's live blocks, module pool blocks included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "api/allocator.h"
#include "tests/api/api_support.h"
#include "tests/walk/realistic_paths.h"

namespace {

using namespace api_test;

// One failing allocation, the K-th of the call (1-based), and every later one.
class FailingAllocator {
 public:
  // FailFrom counts from 1, and 0 means that nothing fails and the object only counts. Current is
  // set before the hooks go in, because Allocate and Release reach the object through it.
  explicit FailingAllocator(std::size_t FailFrom) {
    Current = this;
    FailFrom_ = FailFrom;
    devpath_api::SetAllocatorHooks(&Allocate, &Release);
  }
  // Taking the hooks out first means no hook can run with Current null. Blocks still in Live_ are
  // not freed here, so a test has to look at Live() before this runs.
  ~FailingAllocator() {
    devpath_api::SetAllocatorHooks(nullptr, nullptr);
    Current = nullptr;
  }
  std::size_t Allocations() const { return Count_; }
  std::size_t Live() const { return Live_.size(); }
  std::size_t BadReleases() const { return BadReleases_; }

 private:
  // The hooks are static and carry no context argument, so the one live object is found through
  // Current. Nothing here is locked: use it from one thread at a time, and never with two objects
  // alive.
  static void *Allocate(std::size_t Size) {
    FailingAllocator *Self = Current;
    Self->Count_++;
    // Count_ includes refused calls, and >= keeps refusing after the first. With FailFrom_ 3,
    // calls 1 and 2 get blocks while 3, 4 and later get null, so a retry cannot hide the failure.
    if (Self->FailFrom_ != 0 && Self->Count_ >= Self->FailFrom_) {
      return nullptr;
    }
    void *Block = std::malloc(Size);
    Self->Live_.insert(Block);
    return Block;
  }
  static void Release(void *Block) {
    FailingAllocator *Self = Current;
    if (Block == nullptr) {
      return;
    }
    // erase gives 0 for a block that Allocate did not hand out or that was already released. It is
    // counted and not passed to free, so the test reports a mistake instead of crashing on it.
    if (Self->Live_.erase(Block) == 0) {
      Self->BadReleases_++;
      return;
    }
    std::free(Block);
  }

  static inline FailingAllocator *Current = nullptr;
  std::size_t FailFrom_ = 0;
  std::size_t Count_ = 0;
  std::set<void *> Live_;
  std::size_t BadReleases_ = 0;
};

// A call that returns its status; its outputs are checked by Outputs after it.
struct Call {
  const char *What;
  std::function<int()> Run;
  // Asked only after a run that was made to fail, since it also expects the error's status to be
  // DEVPATH_NO_MEMORY.
  std::function<bool()> OutputsEmpty;
  // Run only after a successful call, and while the counting allocator is still installed, so that
  // its releases are tracked.
  std::function<void()> FreeOutputs;
};

// Works in two passes: a run without failures counts the allocations, then one run for each of
// them fails from that allocation on. This relies on C.Run making the same allocations each time.
// A failed ASSERT leaves only this function, so the caller goes on to its next call.
void FailEachAllocation(const Call &C) {
  SCOPED_TRACE(C.What);
  std::size_t Needed = 0;
  {
    // The inner block ends this object before the loop makes the next one. If they overlapped,
    // both would share Current and the later one would take over the hooks.
    FailingAllocator Counting(0);
    ASSERT_EQ(C.Run(), DEVPATH_OK);
    C.FreeOutputs();
    Needed = Counting.Allocations();
    EXPECT_EQ(Counting.Live(), 0u);
    EXPECT_EQ(Counting.BadReleases(), 0u);
  }
  // With no allocation the loop below would have no rounds, and the test would pass without having
  // failed anything.
  ASSERT_GT(Needed, 0u);
  for (std::size_t K = 1; K <= Needed; K++) {
    SCOPED_TRACE("allocation " + std::to_string(K) + " of " + std::to_string(Needed) + " fails");
    // A new object for each round starts the count again at zero. If Needed is 3, the rounds fail
    // allocations 1 to 3, then 2 to 3, then 3 alone.
    FailingAllocator Failing(K);
    EXPECT_EQ(C.Run(), DEVPATH_NO_MEMORY);
    // The outputs are not reset between runs, so a failing call has to clear them itself. For
    // instance, devpath_free gets Text by value, which leaves the old address in it after the
    // counting run.
    EXPECT_TRUE(C.OutputsEmpty());
    EXPECT_EQ(Failing.Live(), 0u);
    EXPECT_EQ(Failing.BadReleases(), 0u);
  }
}

TEST(DevpathApi, EveryAllocationMayFail) {
  const Bytes Path = FromHex(RealisticPaths[0].Hex);
  const Bytes Node = FromHex("01010600001F");
  // Attributes 0x109, a path list of 4 bytes, the description "Aé" in UTF-16 with its terminator,
  // an end node as the path list, then two bytes of optional data. All three output pointers
  // therefore have something to hold.
  const Bytes Option = FromHex("09010000 0400 4100 E900 0000 7FFF0400 AABB");
  char *Text = nullptr;
  void *Binary = nullptr;
  std::size_t Size = 0;
  devpath_load_option Parsed = {};
  devpath_error Error;
  auto TextEmpty = [&] { return Text == nullptr && Error.status == DEVPATH_NO_MEMORY; };
  auto BinaryEmpty = [&] { return Binary == nullptr && Size == 0 && Error.status == DEVPATH_NO_MEMORY; };
  auto FreeText = [&] { devpath_free(Text); };
  auto FreeBinary = [&] { devpath_free(Binary); };
  devpath_load_option ToBuild = {};
  ToBuild.attributes = 1;
  ToBuild.description = const_cast<char *>("Linux é");
  ToBuild.paths = const_cast<std::uint8_t *>(Path.data());
  ToBuild.paths_size = Path.size();
  ToBuild.optional_data = const_cast<std::uint8_t *>(Node.data());
  ToBuild.optional_data_size = Node.size();

  // The lambdas capture the locals above by reference, and the calls share Text, Binary, Size and
  // Error. The cases therefore have to run one after the other, within this scope.
  const Call Calls[] = {
      {"to-text", [&] { return devpath_to_text(Path.data(), Path.size(), DEVPATH_SHORTCUTS, &Text, &Error); },
       TextEmpty, FreeText},
      {"node to-text", [&] { return devpath_node_to_text(Node.data(), Node.size(), 0, &Text, &Error); },
       TextEmpty, FreeText},
      {"from-text", [&] { return devpath_from_text(RealisticPaths[0].Text, 0, &Binary, &Size, &Error); },
       BinaryEmpty, FreeBinary},
      {"strict from-text",
       [&] { return devpath_from_text(RealisticPaths[2].Text, DEVPATH_STRICT, &Binary, &Size, &Error); },
       BinaryEmpty, FreeBinary},
      {"node from-text", [&] { return devpath_node_from_text("Pci(0x1F,0x2)", 0, &Binary, &Size, &Error); },
       BinaryEmpty, FreeBinary},
      {"load option parse", [&] { return devpath_load_option_parse(Option.data(), Option.size(), &Parsed, &Error); },
       [&] {
         return Parsed.description == nullptr && Parsed.paths == nullptr && Parsed.optional_data == nullptr &&
                Error.status == DEVPATH_NO_MEMORY;
       },
       [&] { devpath_load_option_clear(&Parsed); }},
      {"load option build", [&] { return devpath_load_option_build(&ToBuild, &Binary, &Size, &Error); },
       BinaryEmpty, FreeBinary},
  };
  for (const Call &C : Calls) {
    FailEachAllocation(C);
  }
}

// What the library returns is a block of its allocator, not of the module's
// pool, whichever the module used inside.
TEST(DevpathApi, ReturnedBlocksAreTheLibrarysOwn) {
  FailingAllocator Tracking(0);
  void *Binary = nullptr;
  std::size_t Size = 0;
  ASSERT_EQ(devpath_from_text(RealisticPaths[1].Text, 0, &Binary, &Size, nullptr), DEVPATH_OK);
  // Exactly one block, the result itself: any working block still held after the call would raise
  // the count.
  EXPECT_EQ(Tracking.Live(), 1u);
  char *Text = nullptr;
  ASSERT_EQ(devpath_to_text(Binary, Size, 0, &Text, nullptr), DEVPATH_OK);
  EXPECT_EQ(Tracking.Live(), 2u);
  // Both frees have to come while Tracking is installed, because its Release is what takes the
  // blocks out of Live_.
  devpath_free(Text);
  devpath_free(Binary);
  EXPECT_EQ(Tracking.Live(), 0u);
  EXPECT_EQ(Tracking.BadReleases(), 0u);
}

}  // namespace
