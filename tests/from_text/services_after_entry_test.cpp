// Once the entry point has returned, the library runs on the SMST alone: every
// from-text parser of the module, the host build's and the loaded image's,
// builds and frees the node of every family case with the boot and runtime
// services poisoned, on a platform with an SMRAM map and on one without SMM
// Access2 (no map recorded). No poisoned service is called and every block
// goes back to SMRAM.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "loader/pe_image.h"
#include "notifier/entry.h"
#include "notifier/pool.h"
#include "platform/sim_platform.h"
#include "tests/from_text/cases.h"
#include "tests/support/module_state.h"
#include "tests/support/node_bytes.h"

namespace {

enum class Target { Host, Image };

struct Setting {
  Target Which;
  bool WithSmramMap;
};
void PrintTo(const Setting &S, std::ostream *Out) {
  *Out << (S.Which == Target::Host ? "host build" : "image")
       << (S.WithSmramMap ? "" : " without an SMRAM map");
}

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

// The module started on a platform: the host build, or a loaded image whose
// nodes the host build's pool (pointed at the same platform) releases.
struct StartedModule {
  std::unique_ptr<PeImage> Image;
  const NodeFromTextEntry *Rows = nullptr;

  bool Start(Setting S, SimPlatform &P, std::string &Error) {
    ResetModuleState();
    if (!S.WithSmramMap) P.Uninstall(SimProtocol::SmmAccess2);
    if (S.Which == Target::Host) {
      Rows = NodeFromTextTable;
      return NotifierEntry(&P, P.SystemTable()) == EFI_SUCCESS;
    }
    Image = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
    if (Image == nullptr || Image->Start(Image->Base(), P.SystemTable()) != EFI_SUCCESS) {
      return false;
    }
    Rows = static_cast<const NodeFromTextEntry *>(Image->FindExport("NodeFromTextTable", &Error));
    RunStartupList(nullptr, P.SystemTable());
    return Rows != nullptr;
  }
};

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

class FromTextAfterEntry : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    if (GetParam().Which == Target::Image && (std::string(NOTIFIER_IMAGE_PATH).empty() ||
                                              !std::filesystem::exists(NOTIFIER_IMAGE_PATH))) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
  void TearDown() override { ResetModuleState(); }
};

TEST_P(FromTextAfterEntry, ParsersUseTheSmstOnly) {
  const std::vector<FromTextCase> Cases = AllCases();
  ASSERT_GT(Cases.size(), 200u);
  SimPlatform P(16u << 20);
  StartedModule M;
  std::string Error;
  ASSERT_TRUE(M.Start(GetParam(), P, Error)) << Error;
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
        if (!M.Start(Which, P, Error)) _exit(2);
        P.PoisonEntryServices();
        P.ProtectEntryTables();
        std::size_t Mismatches = 0;
        RunEveryParser(M.Rows, Cases, Mismatches);
        _exit(Mismatches == 0 && P.PoisonedCalls().empty() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, FromTextAfterEntry,
                         ::testing::Values(Setting{Target::Host, true}, Setting{Target::Image, true},
                                           Setting{Target::Host, false}, Setting{Target::Image, false}),
                         [](const ::testing::TestParamInfo<Setting> &Info) {
                           return std::string(Info.param.Which == Target::Host ? "Host" : "Image") +
                                  (Info.param.WithSmramMap ? "" : "WithoutSmramMap");
                         });

}  // namespace
