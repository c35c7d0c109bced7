// make-ffs as a separate process: the file it writes, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firmware/notifier_file.h"
#include "tests/support/tool_folder_test.h"

namespace {

// Runs make-ffs on the built notifier image and on damaged copies of it, and checks the file
// written, the exit status and the messages. A good run must give the same bytes as
// notifier_file::Build. Refused runs and --help must leave no output file. The tests need the real
// image and are skipped when it has not been built.
class MakeFfs : public ToolFolderTest {
 protected:
  MakeFfs() : ToolFolderTest("make-ffs") {}
  void SetUp() override {
    ToolFolderTest::SetUp();
    // A skip in SetUp also keeps the test body from running, so the tests can read the image
    // without checking for it.
    if (std::string(NOTIFIER_IMAGE_PATH).empty() || !std::filesystem::exists(NOTIFIER_IMAGE_PATH)) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
};

TEST_F(MakeFfs, WritesTheNotifierFileAroundTheImage) {
  const std::string Out = (Dir_ / "out.ffs").string();
  // The local Run hides the member function from its own initializer on, hence this->.
  const ToolRun Run = this->Run({"--build-number", "7", "--version-text", "2.5.1",
                                 NOTIFIER_IMAGE_PATH, Out});
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "");
  const std::string Image = ReadWholeFile(NOTIFIER_IMAGE_PATH);
  std::vector<std::uint8_t> Expected;
  std::string Error;
  ASSERT_TRUE(notifier_file::Build(
      std::vector<std::uint8_t>(Image.begin(), Image.end()), 7, "2.5.1", Expected, Error));
  EXPECT_EQ(ReadWholeFile(Out), std::string(Expected.begin(), Expected.end()));
}

TEST_F(MakeFfs, RefusesBadInputAndUsage) {
  WriteWholeFile(Dir_ / "text.efi", "this is not an image at all, just some words in a file\n");
  WriteWholeFile(Dir_ / "short.efi", "MZ");
  std::string Pe32 = ReadWholeFile(NOTIFIER_IMAGE_PATH);
  // Offset 0x3C of an MZ file holds the position of the PE header, low byte first. The casts keep
  // bytes from 0x80 up from turning negative.
  const std::size_t Pe = static_cast<unsigned char>(Pe32[0x3C]) |
                         static_cast<unsigned char>(Pe32[0x3D]) << 8;
  // The optional header starts after the 4-byte signature and the 20-byte COFF header, hence 24.
  // Its magic is stored low byte first.
  Pe32[Pe + 24] = 0x0B;  // optional header magic 0x10B: PE32, not PE32+
  Pe32[Pe + 25] = 0x01;
  WriteWholeFile(Dir_ / "pe32.efi", Pe32);
  // A valid header in front of 16 MiB: no 24-bit section size can hold it.
  std::string Huge = ReadWholeFile(NOTIFIER_IMAGE_PATH);
  // 1 << 24 is 16,777,216, one more than the largest 24-bit number.
  Huge.resize(std::size_t{1} << 24, '\0');
  WriteWholeFile(Dir_ / "huge.efi", Huge);
  const std::string Out = (Dir_ / "out.ffs").string();
  struct Case {
    std::vector<std::string> Arguments;
    int Exit;
    const char *Message;
  };
  // Exit status 1 is for files that cannot be read, used or written, 2 for a wrong command line.
  // "-" does not mean standard input here. The build number takes digits only and must fit 16
  // bits; " 5" and "+5" are refused although strtoul would accept them.
  const Case Cases[] = {
      {{(Dir_ / "text.efi").string(), Out}, 1, "no MZ header"},
      {{(Dir_ / "short.efi").string(), Out}, 1, "no MZ header"},
      {{(Dir_ / "pe32.efi").string(), Out}, 1, "not a PE32+ image"},
      {{(Dir_ / "huge.efi").string(), Out}, 1, "too large for a 24-bit size"},
      {{(Dir_ / "missing.efi").string(), Out}, 1, "cannot read"},
      {{"-", Out}, 1, "cannot read -"},
      {{Dir_.string(), Out}, 1, "cannot read"},  // a folder opens, then fails to read
      {{NOTIFIER_IMAGE_PATH, (Dir_ / "no" / "such" / "dir.ffs").string()}, 1, "cannot write"},
      {{NOTIFIER_IMAGE_PATH}, 2, "IMAGE and OUTPUT are needed"},
      {{"--build-number", "65536", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number"},
      {{"--build-number", "-1", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number '-1'"},
      {{"--build-number", "", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number ''"},
      {{"--build-number", "12x", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number '12x'"},
      {{"--build-number", "99999999999999999999", NOTIFIER_IMAGE_PATH, Out}, 2,
       "bad build number '99999999999999999999'"},
      {{"--build-number", " 5", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number ' 5'"},
      {{"--build-number", "+5", NOTIFIER_IMAGE_PATH, Out}, 2, "bad build number '+5'"},
      {{"--version-text", "1.0\t", NOTIFIER_IMAGE_PATH, Out}, 2, "printable ASCII"},
      {{"--version-text", "1.0\x7F", NOTIFIER_IMAGE_PATH, Out}, 2, "printable ASCII"},
      {{"--version-text", "1.0\xC3\xA9", NOTIFIER_IMAGE_PATH, Out}, 2, "printable ASCII"},
      {{"--bogus", NOTIFIER_IMAGE_PATH, Out}, 2, "unknown option '--bogus'"},
      {{"--version-text"}, 2, "--version-text needs a value"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Message);
    const ToolRun Run = this->Run(C.Arguments);
    EXPECT_EQ(Run.Exit, C.Exit);
    EXPECT_EQ(Run.Out, "");
    EXPECT_EQ(Run.Err.rfind("make-ffs: ", 0), 0u) << Run.Err;
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
    // The rows share Out, so a file left behind by one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(Out));
  }
}

TEST_F(MakeFfs, HelpPrintsUsageAndWritesNothing) {
  for (const char *Option : {"--help", "-h"}) {
    SCOPED_TRACE(Option);
    // Image and output are valid here, so the option alone must keep the file from being written.
    const ToolRun Run = this->Run({Option, NOTIFIER_IMAGE_PATH, (Dir_ / "out.ffs").string()});
    EXPECT_EQ(Run.Exit, 0);
    EXPECT_EQ(Run.Out.rfind("usage: make-ffs ", 0), 0u) << Run.Out;
    EXPECT_EQ(Run.Err, "");
    EXPECT_FALSE(std::filesystem::exists(Dir_ / "out.ffs"));
  }
}

}  // namespace
