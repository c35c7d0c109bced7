// Once the entry point has returned, the library runs on the SMST alone: every
// from-text parser of the module, the host build's and the loaded image's,
// builds and frees the node of every family case with the boot and runtime
// services poisoned, on a platform with an SMRAM map and on one without SMM
// Access2 (no map recorded). No poisoned service is called and every block
// goes back to SMRAM.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"
#include "platform/sim_platform.h"
#include "tests/from_text/cases.h"
#include "tests/support/module_state.h"
#include "tests/support/node_bytes.h"
#include "tests/support/started_module.h"

namespace {

using started_module::Setting;

std::vector<FromTextCase> AllCases() {
  std::vector<FromTextCase> All;
  for (auto Family : {GenericVendorFromTextCases, HardwareAcpiFromTextCases,
                      MessagingStorageFromTextCases, MessagingNetworkFromTextCases,
                      MediaBbsFromTextCases}) {
    std::vector<FromTextCase> Cases = Family();
    All.insert(All.end(), Cases.begin(), Cases.end());
  }
  return All;
}

using StartedModule = started_module::StartedModule<NodeFromTextEntry>;

// Every case through its keyword's parser in Rows, the node freed; every
// keyword of Rows also on a text it refuses or half-reads. The keywords run.
std::set<std::u16string> RunEveryParser(const NodeFromTextEntry *Rows,
                                        const std::vector<FromTextCase> &Cases,
                                        std::size_t &Mismatches) {
  std::set<std::u16string> Ran;
  for (const FromTextCase &Case : Cases) {
    const std::u16string Keyword = Utf16(Case.Keyword);
    NodeFromTextParser Parser = ParserFor(Keyword, Rows);
    if (Parser == nullptr) continue;
    const std::optional<Bytes> Node = RunParser(Parser, Utf16(Case.Params));
    if (!Node.has_value() || HexString(*Node) != HexString(HexBytes(Case.Expected))) Mismatches++;
    Ran.insert(Keyword);
  }
  for (const NodeFromTextEntry *Row = Rows; Row->Keyword != nullptr; Row++) {
    RunParser(Row->Parser, u"1,2,3,4,5,6,7,8,9");
    RunParser(Row->Parser, u"");
  }
  return Ran;
}

class FromTextAfterEntry : public started_module::AfterEntryTest {};

TEST_P(FromTextAfterEntry, ParsersUseTheSmstOnly) {
  const std::vector<FromTextCase> Cases = AllCases();
  ASSERT_GT(Cases.size(), 200u);
  SimPlatform P(16u << 20);
  StartedModule M;
  std::string Error;
  ASSERT_TRUE(M.Start(GetParam(), P, NodeFromTextTable, "NodeFromTextTable", Error)) << Error;
  const std::size_t LiveBefore = P.Pool().LiveBlocks();
  const std::size_t AllocationsBefore = P.Pool().Allocations();
  P.PoisonEntryServices();

  std::size_t Mismatches = 0;
  const std::set<std::u16string> Ran = RunEveryParser(M.Rows, Cases, Mismatches);
  EXPECT_EQ(Mismatches, 0u);
  for (const NodeFromTextEntry *Row = M.Rows; Row->Keyword != nullptr; Row++) {
    EXPECT_EQ(Ran.count(Row->Keyword), 1u) << "no case ran " << Narrow(Row->Keyword);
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
TEST_P(FromTextAfterEntry, ParsersRunWithTheEntryTablesUnmapped) {
  const Setting Which = GetParam();
  const std::vector<FromTextCase> Cases = AllCases();
  EXPECT_EXIT(
      {
        SimPlatform P(16u << 20);
        StartedModule M;
        std::string Error;
        if (!M.Start(Which, P, NodeFromTextTable, "NodeFromTextTable", Error)) _exit(2);
        P.PoisonEntryServices();
        P.ProtectEntryTables();
        std::size_t Mismatches = 0;
        RunEveryParser(M.Rows, Cases, Mismatches);
        _exit(Mismatches == 0 && P.PoisonedCalls().empty() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, FromTextAfterEntry, started_module::EverySetting(),
                         started_module::SettingName);

}  // namespace
