// Once the entry point has returned, the library runs on the SMST alone: every
// to-text handler of the module, the host build's and the loaded image's, runs
// on every family case with the boot and runtime services poisoned, growing
// its text from an empty record so that each piece frees the block before it,
// and the walker converts them all as one path. No poisoned service is called
// and every block goes back to SMRAM.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "notifier/pool.h"
#include "platform/sim_platform.h"
#include "tests/support/module_state.h"
#include "tests/support/node_bytes.h"
#include "tests/support/started_module.h"
#include "tests/to_text/cases.h"
#include "walk/node_checks.h"
#include "walk/to_text_walker.h"

namespace {

using started_module::Setting;
using StartedModule = started_module::StartedModule<NodeToTextEntry>;

// Every handler of Rows on each case that its handler may read; the rows run.
std::set<std::pair<UINT8, UINT8>> RunEveryHandler(const NodeToTextEntry *Rows,
                                                  const std::vector<ToTextCase> &Cases,
                                                  std::size_t &Mismatches) {
  std::set<std::pair<UINT8, UINT8>> Ran;
  for (const ToTextCase &Case : Cases) {
    const auto *Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Case.Node.data());
    if (!NodeFitsHandler(Node, Case.AllowShortcuts ? TRUE : FALSE)) continue;
    NodeToTextHandler Handler = HandlerFor(Case.Node[0], Case.Node[1], Rows);
    if (Handler == nullptr) continue;
    std::unique_ptr<std::uint8_t[]> Copy(new std::uint8_t[Case.Node.size()]);
    std::memcpy(Copy.get(), Case.Node.data(), Case.Node.size());
    TextBuffer Buffer = {};
    Handler(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Copy.get()),
            Case.DisplayOnly ? TRUE : FALSE, Case.AllowShortcuts ? TRUE : FALSE);
    const std::string Text =
        Buffer.Text == nullptr ? "<failed>" : Narrow(std::u16string(Buffer.Text, Buffer.Length));
    if (Text != Case.Expected) Mismatches++;
    PoolFree(Buffer.Text);
    Ran.insert({Case.Node[0], Case.Node[1]});
  }
  return Ran;
}

// The walker over one path made of every case node its handler may read.
bool WalkOnePath(const NodeToTextEntry *Rows, const std::vector<ToTextCase> &Cases) {
  Bytes Path;
  for (const ToTextCase &Case : Cases) {
    if (Case.DisplayOnly || Case.AllowShortcuts) continue;
    const auto *Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Case.Node.data());
    if (!NodeFitsHandler(Node, FALSE)) continue;
    Path.insert(Path.end(), Case.Node.begin(), Case.Node.begin() + NodeLength(Node));
  }
  const Bytes End = HexBytes("7FFF0400");
  Path.insert(Path.end(), End.begin(), End.end());
  const ToTextTables Tables = {Rows, NodeTypeNameTable};
  CHAR16 *Text = DevicePathToText(&Tables, Path.data(), Path.size(), FALSE, FALSE, nullptr, nullptr);
  const bool Converted = Text != nullptr;
  PoolFree(Text);
  return Converted;
}

class ToTextAfterEntry : public started_module::AfterEntryTest {};

TEST_P(ToTextAfterEntry, HandlersAndWalkerUseTheSmstOnly) {
  const std::vector<ToTextCase> Cases = CollectToTextCases();
  ASSERT_GT(Cases.size(), 200u);
  SimPlatform P(16u << 20);
  StartedModule M;
  std::string Error;
  ASSERT_TRUE(M.Start(GetParam(), P, NodeToTextTable, "NodeToTextTable", Error)) << Error;
  const std::size_t LiveBefore = P.Pool().LiveBlocks();
  const std::size_t AllocationsBefore = P.Pool().Allocations();
  P.PoisonEntryServices();

  std::size_t Mismatches = 0;
  const std::set<std::pair<UINT8, UINT8>> Ran = RunEveryHandler(M.Rows, Cases, Mismatches);
  EXPECT_EQ(Mismatches, 0u);
  EXPECT_TRUE(WalkOnePath(M.Rows, Cases));
  for (const NodeToTextEntry *Row = M.Rows; Row->Handler != nullptr; Row++) {
    EXPECT_EQ(Ran.count({Row->Type, Row->SubType}), 1u)
        << "no case ran the row " << int(Row->Type) << "," << int(Row->SubType);
  }
  EXPECT_TRUE(P.PoisonedCalls().empty()) << P.PoisonedCalls().front();
  EXPECT_TRUE(P.BootFreePoolCalls().empty());
  EXPECT_GT(P.Pool().Allocations(), AllocationsBefore + Cases.size());
  EXPECT_EQ(P.Pool().LiveBlocks(), LiveBefore);
  EXPECT_EQ(P.Pool().BadFrees(), 0u);
  EXPECT_EQ(P.Pool().Overruns(), 0u);
}

// The same with the page of the system table and the boot and runtime
// services tables taken away: even a read of them would fault.
TEST_P(ToTextAfterEntry, HandlersRunWithTheEntryTablesUnmapped) {
  const Setting Which = GetParam();
  const std::vector<ToTextCase> Cases = CollectToTextCases();
  EXPECT_EXIT(
      {
        SimPlatform P(16u << 20);
        StartedModule M;
        std::string Error;
        if (!M.Start(Which, P, NodeToTextTable, "NodeToTextTable", Error)) _exit(2);
        P.PoisonEntryServices();
        P.ProtectEntryTables();
        std::size_t Mismatches = 0;
        RunEveryHandler(M.Rows, Cases, Mismatches);
        if (!WalkOnePath(M.Rows, Cases)) _exit(3);
        _exit(Mismatches == 0 && P.PoisonedCalls().empty() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ToTextAfterEntry, started_module::EverySetting(),
                         started_module::SettingName);

}  // namespace
