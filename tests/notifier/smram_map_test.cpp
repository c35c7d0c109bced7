// The SMRAM range list against a GetCapabilities of this test's own, for answers
// the simulator never gives: a filling call that reports more bytes than the
// sizing call asked for.
#include <gtest/gtest.h>

#include <cstring>

#include "notifier/entry.h"
#include "notifier/pool.h"
#include "platform/sim_platform.h"
#include "tests/support/module_state.h"

namespace {

struct MapAnswer {
  UINTN SizingAnswer;   // bytes the first call asks for
  UINTN FillingAnswer;  // bytes the second call reports
  EFI_SMRAM_DESCRIPTOR Region;
};
MapAnswer Answer;
unsigned Calls;

EFIAPI EFI_STATUS FixtureGetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL *, UINTN *MapSize,
                                         EFI_SMRAM_DESCRIPTOR *Map) {
  Calls++;
  if (Map == nullptr) {
    *MapSize = Answer.SizingAnswer;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Writes whole descriptors as far as the caller's block goes, then claims more.
  for (UINTN Offset = 0; Offset + 32 <= *MapSize; Offset += 32) {
    std::memcpy(reinterpret_cast<UINT8 *>(Map) + Offset, &Answer.Region, 32);
  }
  *MapSize = Answer.FillingAnswer;
  return EFI_SUCCESS;
}

TEST(SmramMap, AnswerLargerThanTheBlockCountsOnlyTheBlock) {
  struct Case {
    const char *What;
    UINTN Sizing;
    UINTN Filling;
    UINTN Count;
  };
  const Case Cases[] = {
      {"answer as asked", 32, 32, 1},
      {"one descriptor more than the block", 32, 64, 1},
      {"far more than the block", 64, 0x100000, 2},
      {"block with a partial record, answer larger", 48, 96, 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    ResetModuleState();
    SimPlatform P;
    Answer = {C.Sizing, C.Filling, P.SmramRegionDescriptor()};
    Calls = 0;
    P.SmmAccess2()->GetCapabilities = FixtureGetCapabilities;
    RunStartupList(nullptr, P.SystemTable());
    EXPECT_EQ(Calls, 2u);
    ASSERT_NE(SmramRanges, nullptr);
    EXPECT_EQ(P.Pool().BlockSize(SmramRanges), C.Sizing);
    EXPECT_EQ(SmramRangeCount, C.Count);
    EXPECT_LE(SmramRangeCount * 32, P.Pool().BlockSize(SmramRanges));
    PoolFree(SmramRanges);
    ResetModuleState();
  }
}

}  // namespace
