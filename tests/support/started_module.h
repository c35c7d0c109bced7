// The module started on a simulated platform for the tests that run the
// library after the entry point has returned: the host build, or the loaded
// image, whose blocks the host build's pool (pointed at the same platform)
// releases; each with an SMRAM map, and without SMM Access2, where the entry
// point succeeds with no map recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "loader/pe_image.h"
#include "notifier/entry.h"
#include "platform/sim_platform.h"
#include "tests/support/module_state.h"

namespace started_module {

enum class Target { Host, Image };

struct Setting {
  Target Which;
  bool WithSmramMap;
};

inline void PrintTo(const Setting &S, std::ostream *Out) {
  *Out << (S.Which == Target::Host ? "host build" : "image")
       << (S.WithSmramMap ? "" : " without an SMRAM map");
}

// Rows is the table the tests run: HostRows for the host build, the image's
// export of that name for the image.
template <typename Row>
struct StartedModule {
  std::unique_ptr<PeImage> Image;
  const Row *Rows = nullptr;

  bool Start(Setting S, SimPlatform &P, const Row *HostRows, const char *ExportName,
             std::string &Error) {
    ResetModuleState();
    if (!S.WithSmramMap) P.Uninstall(SimProtocol::SmmAccess2);
    if (S.Which == Target::Host) {
      Rows = HostRows;
      return NotifierEntry(&P, P.SystemTable()) == EFI_SUCCESS;
    }
    Image = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
    if (Image == nullptr || Image->Start(Image->Base(), P.SystemTable()) != EFI_SUCCESS) {
      return false;
    }
    Rows = static_cast<const Row *>(Image->FindExport(ExportName, &Error));
    RunStartupList(nullptr, P.SystemTable());
    return Rows != nullptr;
  }
};

// Skips the image's settings when no image was built; resets the module after
// each test.
class AfterEntryTest : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    if (GetParam().Which == Target::Image && (std::string(NOTIFIER_IMAGE_PATH).empty() ||
                                              !std::filesystem::exists(NOTIFIER_IMAGE_PATH))) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
  void TearDown() override { ResetModuleState(); }
};

inline auto EverySetting() {
  return ::testing::Values(Setting{Target::Host, true}, Setting{Target::Image, true},
                           Setting{Target::Host, false}, Setting{Target::Image, false});
}

inline std::string SettingName(const ::testing::TestParamInfo<Setting> &Info) {
  return std::string(Info.param.Which == Target::Host ? "Host" : "Image") +
         (Info.param.WithSmramMap ? "" : "WithoutSmramMap");
}

}  // namespace started_module
