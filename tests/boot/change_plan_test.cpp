// The order of a change's steps, running them and reporting how far they got.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boot/change_plan.h"
#include "boot/variable_name.h"

namespace {

namespace fs = std::filesystem;

// Puts the steps on one line to compare, + for a write and - for a removal, each followed by a
// space, the last one too.
std::string Order(const std::vector<boot::Step> &Steps) {
  std::string Out;
  for (const boot::Step &S : Steps) {
    Out += (S.Action == boot::StepAction::Write ? "+" : "-") + S.Name + " ";
  }
  return Out;
}

// The calls come in mixed order, so the result shows that Steps() sorts them into groups. With
// this order, a run that stops halfway has not yet removed an option that a control variable may
// still name.
TEST(ChangePlan, OptionsFirstThenControlWritesThenControlRemovalsThenOptionRemovals) {
  boot::ChangePlan Plan;
  Plan.RemoveOption("Boot0001");
  Plan.RemoveControl("BootNext");
  Plan.WriteControl("BootOrder", {7, {}});
  Plan.WriteOption("Boot0002", {7, {}});
  Plan.WriteControl("Timeout", {7, {}});
  Plan.WriteOption("Boot0003", {7, {}});
  EXPECT_EQ(Order(Plan.Steps()), "+Boot0002 +Boot0003 +BootOrder +Timeout -BootNext -Boot0001 ");
  EXPECT_TRUE(boot::ChangePlan().Empty());
}

TEST(ChangePlan, DryRunLinesGiveTheFileBytes) {
  boot::ChangePlan Plan;
  Plan.WriteControl("BootNext", {0x07, {0x01, 0x00}});
  Plan.RemoveOption("Boot0001");
  // The attribute word comes first in little-endian order, so 7 is 07000000, and the data 0100
  // follows. A removal has only its name.
  EXPECT_EQ(boot::DryRunText(Plan.Steps()), "write BootNext 070000000100\nremove Boot0001\n");
}

TEST(ChangePlan, ApplyStopsAtTheFirstFailureAndSaysWhatWasDone) {
  // The process id keeps runs at the same time apart, and remove_all clears what an earlier
  // process with the same id may have left.
  const fs::path Dir = fs::temp_directory_path() / ("boot_plan_" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  // Nothing to remove under BootNext's name: the third step fails.
  boot::ChangePlan Plan;
  Plan.WriteOption("Boot0002", {7, {0xAA}});
  Plan.WriteControl("BootOrder", {7, {0x02, 0x00}});
  Plan.RemoveControl("BootNext");
  Plan.RemoveOption("Boot0001");
  const auto Steps = Plan.Steps();
  const boot::Outcome Result = boot::Apply(boot::EfivarfsStore(Dir, false), Steps);
  EXPECT_FALSE(Result.Ok);
  // Done counts the completed steps, so it is also the index of the step that failed: Steps[2],
  // BootNext. The report words that step and the untried Boot0001 alike, as not removed.
  EXPECT_EQ(Result.Done, 2u);
  EXPECT_NE(Result.Why.find("cannot remove"), std::string::npos) << Result.Why;
  EXPECT_EQ(boot::OutcomeReport(Steps, Result),
            "Boot0002 was written; BootOrder was written; BootNext was not removed; Boot0001 was not removed");
  // Nothing is rolled back: what was written before the failure stays in the folder.
  EXPECT_TRUE(fs::exists(Dir / boot::GlobalFileName("Boot0002")));
  EXPECT_TRUE(fs::exists(Dir / boot::GlobalFileName("BootOrder")));
  fs::remove_all(Dir);
}

}  // namespace
