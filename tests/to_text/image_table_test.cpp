// The image's own copy of the to-text table: notifier.efi loaded on the
// simulated platform, its entry point run (which sets up its pool), and every
// case of the family tests converted through the image's exported
// NodeToTextTable by the host's walker. The texts must be those of the host
// build.
//
// The walker's own appends (separators, generic forms, the reserved block) go
// through the host build's pool while the image's handlers use the image's, so
// the host build's module globals are pointed at the same platform for the
// test and restored afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/pe_image.h"
#include "notifier/entry.h"
#include "notifier/pool.h"
#include "notifier/services.h"
#include "platform/sim_platform.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "walk/node_checks.h"
#include "walk/to_text_walker.h"

namespace {

// Saves the host build's module globals and restores them when it goes.
class HostModuleGlobals {
 public:
  HostModuleGlobals()
      : BootServices_(ModuleBootServices),
        RuntimeServices_(ModuleRuntimeServices),
        Smst_(ModuleSmst),
        SmmBase2_(ModuleSmmBase2),
        Ranges_(SmramRanges),
        RangeCount_(SmramRangeCount) {}
  ~HostModuleGlobals() {
    ModuleBootServices = BootServices_;
    ModuleRuntimeServices = RuntimeServices_;
    ModuleSmst = Smst_;
    ModuleSmmBase2 = SmmBase2_;
    SmramRanges = Ranges_;
    SmramRangeCount = RangeCount_;
  }

 private:
  EFI_BOOT_SERVICES *BootServices_;
  EFI_RUNTIME_SERVICES *RuntimeServices_;
  EFI_SMM_SYSTEM_TABLE2 *Smst_;
  EFI_SMM_BASE2_PROTOCOL *SmmBase2_;
  EFI_SMRAM_DESCRIPTOR *Ranges_;
  UINTN RangeCount_;
};

struct Converted {
  std::optional<std::string> Text;
  DevicePathError Error;
};

Converted Convert(const ToTextTables *Tables, const Bytes &Input, bool WholePath, bool DisplayOnly,
                  bool Shortcuts) {
  // An exact-size block, so AddressSanitizer sees a read past the input.
  std::unique_ptr<std::uint8_t[]> Block(new std::uint8_t[Input.size() + 1]);
  if (!Input.empty()) {
    std::memcpy(Block.get(), Input.data(), Input.size());
  }
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = WholePath ? DevicePathToText(Tables, Block.get(), Input.size(), DisplayOnly ? TRUE : FALSE,
                                              Shortcuts ? TRUE : FALSE, &Length, &Info)
                           : DeviceNodeToText(Tables, Block.get(), Input.size(), DisplayOnly ? TRUE : FALSE,
                                              Shortcuts ? TRUE : FALSE, &Length, &Info);
  if (Text == nullptr) {
    return {std::nullopt, Info.Error};
  }
  std::string Out = Narrow(std::u16string(Text, Length));
  PoolFree(Text);
  return {Out, Info.Error};
}

TEST(ImageNodeToTextTable, GivesTheHostTextsForEveryFamilyCase) {
  const std::vector<ToTextCase> Cases = CollectToTextCases();
  ASSERT_GT(Cases.size(), 200u) << "the family tables were not collected";

  std::string Error;
  std::unique_ptr<PeImage> Image = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
  ASSERT_NE(Image, nullptr) << Error;
  SimPlatform Platform;
  Platform.SetSetupVariable(5409, 0);
  ASSERT_EQ(Image->Start(Image->Base(), Platform.SystemTable()), EFI_SUCCESS);
  const auto *ImageTable = static_cast<const NodeToTextEntry *>(Image->FindExport("NodeToTextTable", &Error));
  ASSERT_NE(ImageTable, nullptr) << Error;
  ASSERT_TRUE(Image->Contains(ImageTable));
  ASSERT_TRUE(Image->Contains(reinterpret_cast<const void *>(ImageTable[0].Handler)));

  HostModuleGlobals Saved;
  RunStartupList(nullptr, Platform.SystemTable());
  ASSERT_EQ(ModuleSmst, Platform.Smst());
  ASSERT_NE(SmramRangeCount, 0u);

  const ToTextTables ImageTables = {ImageTable, NodeTypeNameTable};
  const std::size_t LiveBefore = Platform.Pool().LiveBlocks();
  const std::size_t AllocationsBefore = Platform.Pool().Allocations();
  std::size_t ThroughHandlers = 0;
  std::string WholePath;
  for (const ToTextCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected + (Case.DisplayOnly ? " (display only)" : "") +
                 (Case.AllowShortcuts ? " (shortcuts)" : "") + " " + HexString(Case.Node));
    const Converted FromImage = Convert(&ImageTables, Case.Node, false, Case.DisplayOnly, Case.AllowShortcuts);
    const Converted FromHost =
        Convert(&HostToTextTables, Case.Node, false, Case.DisplayOnly, Case.AllowShortcuts);
    ASSERT_TRUE(FromImage.Text.has_value()) << DevicePathErrorText(FromImage.Error);
    EXPECT_EQ(FromImage.Text, FromHost.Text);
    // Nodes the walker hands to their handler give the family table's text.
    if (NodeFitsHandler(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Case.Node.data()),
                        Case.AllowShortcuts ? TRUE : FALSE)) {
      EXPECT_EQ(*FromImage.Text, Case.Expected);
      ThroughHandlers++;
      if (!Case.DisplayOnly && !Case.AllowShortcuts) {
        WholePath += HexString(Bytes(Case.Node.begin(), Case.Node.begin() + (Case.Node[2] | Case.Node[3] << 8)));
      }
    }
    EXPECT_EQ(Platform.Pool().LiveBlocks(), LiveBefore) << "a block was left behind";
  }
  EXPECT_GT(ThroughHandlers, Cases.size() * 9 / 10);

  // All of them as one path, cut into instances: same text both ways.
  const Bytes Path = HexBytes(WholePath + "7F010400" + WholePath + "7FFF0400");
  for (bool DisplayOnly : {false, true}) {
    for (bool Shortcuts : {false, true}) {
      const Converted FromImage = Convert(&ImageTables, Path, true, DisplayOnly, Shortcuts);
      ASSERT_TRUE(FromImage.Text.has_value());
      EXPECT_EQ(FromImage.Text, Convert(&HostToTextTables, Path, true, DisplayOnly, Shortcuts).Text);
    }
  }

  EXPECT_GT(Platform.Pool().Allocations(), AllocationsBefore) << "the pool was not the platform's";
  EXPECT_EQ(Platform.Pool().LiveBlocks(), LiveBefore);
  EXPECT_EQ(Platform.Pool().BadFrees(), 0u);
  EXPECT_EQ(Platform.Pool().Overruns(), 0u);
  PoolFree(SmramRanges);  // the host build's copy of the range list
}

}  // namespace
