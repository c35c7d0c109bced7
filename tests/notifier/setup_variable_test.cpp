// The Setup option at the edges of the variable's size, in the host build and
// the loaded image, against a GetVariable of this test's own that fills the caller's buffer past the data it reports
// with 0x01: an option read from a byte the platform did not write shows as 1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loader/pe_image.h"
#include "notifier/entry.h"
#include "notifier/handlers.h"
#include "platform/sim_platform.h"
#include "tests/support/module_state.h"

namespace {

// What the fixture GetVariable answers, and what it was called with.
struct VariableAnswer {
  EFI_STATUS Status;
  UINTN ReportedSize;     // written to *DataSize
  UINTN WrittenBytes;     // data bytes written from the start of the buffer
  UINT8 OptionByte;       // data byte at offset 5261, when written
};
// What it was called with.
struct VariableRequest {
  std::u16string Name;
  std::vector<UINT8> Vendor;
  bool AttributesNull = false;
  UINTN OfferedSize = 0;
  unsigned Calls = 0;
};
VariableAnswer Answer;
VariableRequest Request;

EFIAPI EFI_STATUS FixtureGetVariable(const CHAR16 *Name, const EFI_GUID *Vendor,
                                     UINT32 *Attributes, UINTN *DataSize, VOID *Data) {
  const VariableAnswer &A = Answer;
  VariableRequest &R = Request;
  R.Calls++;
  R.Name = Name;
  R.Vendor.assign(reinterpret_cast<const UINT8 *>(Vendor),
                  reinterpret_cast<const UINT8 *>(Vendor) + 16);
  R.AttributesNull = Attributes == nullptr;
  R.OfferedSize = *DataSize;
  UINT8 *Bytes = static_cast<UINT8 *>(Data);
  std::memset(Bytes, 0x01, *DataSize);
  const UINTN Written = A.WrittenBytes < *DataSize ? A.WrittenBytes : *DataSize;
  std::memset(Bytes, 0, Written);
  if (Written > 5261) Bytes[5261] = A.OptionByte;
  *DataSize = A.ReportedSize;
  return A.Status;
}

enum class Target { Host, Image };

// Runs the entry point of the host build or of a freshly loaded image on P.
EFI_STATUS StartModule(Target Which, SimPlatform &P, std::unique_ptr<PeImage> &Image) {
  if (Which == Target::Host) return NotifierEntry(&P, P.SystemTable());
  std::string Error;
  Image = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
  EXPECT_NE(Image, nullptr) << Error;
  return Image == nullptr ? EFI_LOAD_ERROR : Image->Start(Image->Base(), P.SystemTable());
}

class SetupVariable : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    if (GetParam() == Target::Image && (std::string(NOTIFIER_IMAGE_PATH).empty() ||
                                        !std::filesystem::exists(NOTIFIER_IMAGE_PATH))) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
  void TearDown() override { ResetModuleState(); }
};

TEST_P(SetupVariable, OptionByteAtTheEdgesOfTheData) {
  struct Case {
    const char *What;
    EFI_STATUS Status;
    UINTN Reported;
    UINTN Written;
    UINT8 Byte;
    UINT8 Option;
  };
  const Case Cases[] = {
      {"data ends just before the byte", EFI_SUCCESS, 5261, 5261, 0, 0},
      {"data ends just after the byte, 1", EFI_SUCCESS, 5262, 5262, 1, 1},
      {"data ends just after the byte, 0", EFI_SUCCESS, 5262, 5262, 0, 0},
      {"whole buffer", EFI_SUCCESS, 5409, 5409, 1, 1},
      {"no data", EFI_SUCCESS, 0, 0, 0, 0},
      {"too large: size reported, nothing written", EFI_BUFFER_TOO_SMALL, 100000, 0, 0, 0},
      {"too large: just over the buffer", EFI_BUFFER_TOO_SMALL, 5410, 0, 0, 0},
      {"device error after writing", EFI_DEVICE_ERROR, 5409, 5409, 1, 0},
      {"not found", EFI_NOT_FOUND, 0, 0, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    ResetModuleState();
    SimPlatform P;
    std::unique_ptr<PeImage> Image;
    Answer = {C.Status, C.Reported, C.Written, C.Byte};
    Request = {};
    P.RuntimeServices()->GetVariable = FixtureGetVariable;
    SetupS3Option = 0x77;
    EXPECT_EQ(StartModule(GetParam(), P, Image), EFI_SUCCESS);
    if (GetParam() == Target::Host) {
      EXPECT_EQ(SetupS3Option, C.Option);
    }
    EXPECT_EQ(Request.Calls, 1u);
    // The command the S3 handler sends first follows the option.
    P.RaiseSx(SxS3);
    ASSERT_FALSE(P.Commands().empty());
    EXPECT_EQ(P.Commands().front().Code, C.Option == 1 ? 0x35u : 0x34u);
  }
}

// The request itself: name, vendor GUID bytes, no attributes, the buffer size.
TEST_P(SetupVariable, Request) {
  ResetModuleState();
  SimPlatform P;
  std::unique_ptr<PeImage> Image;
  Answer = {EFI_NOT_FOUND, 0, 0, 0};
  Request = {};
  P.RuntimeServices()->GetVariable = FixtureGetVariable;
  ASSERT_EQ(StartModule(GetParam(), P, Image), EFI_SUCCESS);
  EXPECT_EQ(Request.Name, u"Setup");
  const std::vector<UINT8> Vendor = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                                     0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};
  EXPECT_EQ(Request.Vendor, Vendor);
  EXPECT_TRUE(Request.AttributesNull);
  EXPECT_EQ(Request.OfferedSize, 5409u);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, SetupVariable, ::testing::Values(Target::Host, Target::Image),
                         [](const ::testing::TestParamInfo<Target> &Info) {
                           return Info.param == Target::Host ? "Host" : "Image";
                         });

}  // namespace
