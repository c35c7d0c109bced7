// The loaded notifier.efi's own NodeFromTextTable: every row of the family
// case tables, run through the image's parsers (directly and through the text
// walker), builds the same bytes as the host build.
//
// The image runs on a simulated platform, and its parsers allocate from that
// platform's SMRAM pool through the image's own ModuleSmst, set by its entry
// point. The nodes are released with the host build's PoolFree, so for the
// duration of a test the host build's module globals point at the same
// platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/pe_image.h"
#include "notifier/pool.h"
#include "notifier/services.h"
#include "platform/sim_platform.h"
#include "tests/from_text/cases.h"
#include "walk/from_text_walker.h"

namespace {

// Points the host build's pool at Platform and restores the previous state.
class HostPoolOnPlatform {
 public:
  explicit HostPoolOnPlatform(SimPlatform &Platform)
      : Range_(Platform.SmramRegionDescriptor()),
        SavedSmst_(ModuleSmst),
        SavedBootServices_(ModuleBootServices),
        SavedRanges_(SmramRanges),
        SavedRangeCount_(SmramRangeCount) {
    ModuleSmst = Platform.Smst();
    ModuleBootServices = Platform.BootServices();
    SmramRanges = &Range_;
    SmramRangeCount = 1;
  }
  ~HostPoolOnPlatform() {
    ModuleSmst = SavedSmst_;
    ModuleBootServices = SavedBootServices_;
    SmramRanges = SavedRanges_;
    SmramRangeCount = SavedRangeCount_;
  }
  HostPoolOnPlatform(const HostPoolOnPlatform &) = delete;
  HostPoolOnPlatform &operator=(const HostPoolOnPlatform &) = delete;

 private:
  EFI_SMRAM_DESCRIPTOR Range_;
  EFI_SMM_SYSTEM_TABLE2 *SavedSmst_;
  EFI_BOOT_SERVICES *SavedBootServices_;
  EFI_SMRAM_DESCRIPTOR *SavedRanges_;
  UINTN SavedRangeCount_;
};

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

bool Balanced(const std::u16string &Text) {
  int Depth = 0;
  for (char16_t C : Text) {
    if (C == u'(') Depth++;
    if (C == u')' && --Depth < 0) return false;
  }
  return Depth == 0;
}

class ImageFromTextTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string Path = NOTIFIER_IMAGE_PATH;
    if (Path.empty() || !std::filesystem::exists(Path)) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
    std::string Error;
    Image_ = PeImage::LoadFile(Path, Error);
    ASSERT_NE(Image_, nullptr) << Error;
    Platform_ = std::make_unique<SimPlatform>(16u << 20);
    Platform_->SetSetupVariable(5409, 0);
    ASSERT_EQ(Image_->Start(Image_->Base(), Platform_->SystemTable()), EFI_SUCCESS);
    Rows_ = static_cast<const NodeFromTextEntry *>(Image_->FindExport("NodeFromTextTable", &Error));
    ASSERT_NE(Rows_, nullptr) << Error;
    HostPool_ = std::make_unique<HostPoolOnPlatform>(*Platform_);
    BlocksAtStart_ = Platform_->Pool().LiveBlocks();
  }
  void TearDown() override {
    if (Platform_ != nullptr && HostPool_ != nullptr) {
      EXPECT_EQ(Platform_->Pool().LiveBlocks(), BlocksAtStart_);
      EXPECT_EQ(Platform_->Pool().BadFrees(), 0u);
      EXPECT_EQ(Platform_->Pool().Overruns(), 0u);
    }
    HostPool_.reset();
    Platform_.reset();
    Image_.reset();
  }

  std::unique_ptr<PeImage> Image_;
  std::unique_ptr<SimPlatform> Platform_;
  std::unique_ptr<HostPoolOnPlatform> HostPool_;
  const NodeFromTextEntry *Rows_ = nullptr;
  std::size_t BlocksAtStart_ = 0;
};

TEST_F(ImageFromTextTable, HasTheHostTablesKeywordsInOrder) {
  std::size_t Index = 0;
  for (; NodeFromTextTable[Index].Keyword != nullptr; Index++) {
    SCOPED_TRACE(Index);
    ASSERT_NE(Rows_[Index].Keyword, nullptr);
    EXPECT_TRUE(Image_->Contains(Rows_[Index].Keyword));
    EXPECT_TRUE(Image_->Contains(reinterpret_cast<const void *>(Rows_[Index].Parser)));
    EXPECT_EQ(std::u16string(Rows_[Index].Keyword), std::u16string(NodeFromTextTable[Index].Keyword));
  }
  EXPECT_EQ(Index, 86u);
  EXPECT_EQ(Rows_[Index].Keyword, nullptr);
  EXPECT_EQ(Rows_[Index].Parser, nullptr);
}

TEST_F(ImageFromTextTable, BuildsTheSameNodesAsTheHostBuild) {
  const std::vector<FromTextCase> Cases = AllCases();
  ASSERT_GT(Cases.size(), 200u);
  const FromTextTables ImageTables = {Rows_};
  for (const FromTextCase &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Keyword) + "(" + Case.Params + ")");
    const std::u16string Keyword = Utf16(Case.Keyword), Params = Utf16(Case.Params);
    const std::string Expected = HexString(HexBytes(Case.Expected));
    NodeFromTextParser ImageParser = ParserFor(Keyword, Rows_);
    ASSERT_NE(ImageParser, nullptr);
    ASSERT_TRUE(Image_->Contains(reinterpret_cast<const void *>(ImageParser)));

    std::optional<Bytes> FromImage = RunParser(ImageParser, Params);
    std::optional<Bytes> FromHost = RunParser(ParserFor(Keyword), Params);
    ASSERT_TRUE(FromImage.has_value());
    ASSERT_TRUE(FromHost.has_value());
    EXPECT_EQ(HexString(*FromImage), Expected);
    EXPECT_EQ(HexString(*FromImage), HexString(*FromHost));

    // The walker with the image's table, where the parameters hold no
    // parenthesis that would unbalance the node's text.
    if (Balanced(Params)) {
      const std::u16string Text = Keyword + u"(" + Params + u")";
      UINTN Size = 0;
      TextPathErrorInfo Info = {};
      UINT8 *Node = DeviceNodeFromText(&ImageTables, Text.c_str(), &Size, &Info);
      ASSERT_NE(Node, nullptr) << TextPathErrorText(Info.Error);
      EXPECT_EQ(HexString(Bytes(Node, Node + Size)), Expected);
      PoolFree(Node);
    }
  }
}

// With the platform's SMRAM pool refusing every allocation, every parser of the
// image gives none (the empty text: "Dns" gives none for it anyway).
TEST_F(ImageFromTextTable, ParsersGiveNoneWithoutPool) {
  Platform_->FailCall(PlatformCall::SmmAllocatePool, 0, EFI_OUT_OF_RESOURCES);
  for (const NodeFromTextEntry *Row = Rows_; Row->Keyword != nullptr; Row++) {
    SCOPED_TRACE(Narrow(Row->Keyword));
    EXPECT_FALSE(RunParser(Row->Parser, u"1,2,3").has_value());
  }
  Platform_->ClearFaults();
}

}  // namespace
