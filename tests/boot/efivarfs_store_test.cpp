// The efivarfs store on plain temporary folders laid out like efivarfs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boot/efivarfs_store.h"

namespace {

namespace fs = std::filesystem;
using Data = std::vector<std::uint8_t>;

// Gives each test a folder of its own, named after the test and the process, so tests can run side
// by side. Files are written and read back here with plain streams, so the store is checked
// against bytes it did not handle itself.
class EfivarfsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *Info = ::testing::UnitTest::GetInstance()->current_test_info();
    Dir_ = fs::temp_directory_path() / (std::string("boot_store_") + Info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
  }
  void TearDown() override {
    // An immutable file cannot be unlinked, so remove_all would throw on one that a test left
    // behind. The result is ignored because many file systems have no such attribute, and only
    // entries directly in the folder are visited.
    for (const auto &Entry : fs::directory_iterator(Dir_)) SetImmutable(Entry.path(), false);
    fs::remove_all(Dir_);
  }
  // Gives the attribute word along with the data. A file that cannot be opened reads as an empty
  // string.
  std::string FileBytes(const std::string &Name) const {
    std::ifstream In(Dir_ / Name, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
  }
  void WriteFile(const std::string &Name, const std::string &Bytes) const {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the store opens it.
    std::ofstream(Dir_ / Name, std::ios::binary) << Bytes;
  }
  // False when the file system or the process cannot set the attribute.
  static bool SetImmutable(const fs::path &Path, bool On) {
    // Read-only is enough for the ioctl, and an immutable file could not be opened for writing.
    // O_NONBLOCK keeps the open from waiting on special files.
    int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK);
    if (Fd < 0) return false;
    int Flags = 0;
    bool Ok = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    // FS_IOC_SETFLAGS takes the whole flag word, so the flags just read are changed in one bit and
    // written back. If reading them failed, the && below skips the write, which would otherwise
    // clear the others.
    Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Ok = Ok && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    ::close(Fd);
    return Ok;
  }
  // Any failure gives false as well, so false does not prove that the attribute could be read.
  static bool IsImmutable(const fs::path &Path) {
    int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK);
    int Flags = 0;
    bool Got = Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    if (Fd >= 0) ::close(Fd);
    return Got && (Flags & FS_IMMUTABLE_FL) != 0;
  }
  // Makes a new store for each call, so what one call did can reach the next only through the
  // folder.
  boot::EfivarfsStore Store() const { return boot::EfivarfsStore(Dir_, false); }

  fs::path Dir_;
};

TEST_F(EfivarfsStoreTest, ReadsTheAttributeWordAndTheData) {
  // The explicit length keeps the zero bytes; a string made from the bare literal would end at the
  // first one.
  WriteFile("BootNext-x", std::string("\x07\x00\x00\x00\x01\x00", 6));
  // Four bytes are a whole variable with no data, while three, as in the next file, are not even a
  // full attribute word.
  WriteFile("Empty-x", std::string("\x06\x00\x00\x00", 4));
  WriteFile("Short-x", std::string("\x07\x00\x00", 3));
  // A folder is there but cannot be read as a file, which has to come out as Failed and not as
  // Missing.
  fs::create_directories(Dir_ / "Folder-x");
  const struct {
    const char *Name;
    boot::ReadStatus Status;
    std::uint32_t Attributes;
    Data Value;
    const char *Why;  // part of the reason for Failed
  } Cases[] = {
      {"BootNext-x", boot::ReadStatus::Found, 7, {0x01, 0x00}, ""},
      {"Empty-x", boot::ReadStatus::Found, 6, {}, ""},
      {"Absent-x", boot::ReadStatus::Missing, 0, {}, ""},
      {"Short-x", boot::ReadStatus::Failed, 0, {}, "fewer than the 4-byte attribute word"},
      {"Folder-x", boot::ReadStatus::Failed, 0, {}, "cannot read"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    boot::Variable Value;
    std::string Why;
    EXPECT_EQ(Store().Read(Case.Name, &Value, &Why), Case.Status);
    // Attributes and Value in the table count only for Found; the other rows just fill them in.
    if (Case.Status == boot::ReadStatus::Found) {
      EXPECT_EQ(Value.Attributes, Case.Attributes);
      EXPECT_EQ(Value.Data, Case.Value);
    }
    if (Case.Status == boot::ReadStatus::Failed) {
      EXPECT_NE(Why.find(Case.Why), std::string::npos) << Why;
      EXPECT_NE(Why.find(Case.Name), std::string::npos) << Why;
    }
  }
}

TEST_F(EfivarfsStoreTest, WritesTheWholeFileAndReplacesALongerOne) {
  std::string Why;
  ASSERT_TRUE(Store().Write("Timeout-x", {7, {0x05, 0x00}}, &Why)) << Why;
  EXPECT_EQ(FileBytes("Timeout-x"), std::string("\x07\x00\x00\x00\x05\x00", 6));
  // The new content is 6 bytes against 10 here, so without truncation the last four old bytes
  // would still follow it.
  WriteFile("BootOrder-x", std::string("\x07\x00\x00\x00\x01\x00\x02\x00\x03\x00", 10));
  // The high bit checks that all four attribute bytes are written, low byte first: 07 00 00 80.
  ASSERT_TRUE(Store().Write("BootOrder-x", {0x80000007u, {0x02, 0x00}}, &Why)) << Why;
  EXPECT_EQ(FileBytes("BootOrder-x"), std::string("\x07\x00\x00\x80\x02\x00", 6));
}

TEST_F(EfivarfsStoreTest, RemovesAFileAndFailsOnOneThatIsNotThere) {
  WriteFile("Boot0001-x", "\x07\x00\x00\x00");
  std::string Why;
  EXPECT_TRUE(Store().Remove("Boot0001-x", &Why)) << Why;
  EXPECT_FALSE(fs::exists(Dir_ / "Boot0001-x"));
  // The same name a second time: removing an absent file is a failure with a reason, not a silent
  // success.
  EXPECT_FALSE(Store().Remove("Boot0001-x", &Why));
  EXPECT_NE(Why.find("cannot remove"), std::string::npos) << Why;
}

TEST_F(EfivarfsStoreTest, ClearsTheImmutableAttributeBeforeWritingOrRemoving) {
  WriteFile("Boot0001-x", std::string("\x07\x00\x00\x00\xAA", 5));
  WriteFile("Boot0002-x", std::string("\x07\x00\x00\x00\xBB", 5));
  // Setting the attribute takes a privilege and a file system that has it, so the test skips where
  // either is lacking. TearDown still runs after a skip and clears the attribute if only the first
  // file got it.
  if (!SetImmutable(Dir_ / "Boot0001-x", true) || !SetImmutable(Dir_ / "Boot0002-x", true)) {
    GTEST_SKIP() << "this file system or process cannot set the immutable attribute";
  }
  std::string Why;
  ASSERT_TRUE(Store().Write("Boot0001-x", {7, {0xCC}}, &Why)) << Why;
  EXPECT_EQ(FileBytes("Boot0001-x"), std::string("\x07\x00\x00\x00\xCC", 5));
  // The attribute stays off after the write; the store does not put it back.
  EXPECT_FALSE(IsImmutable(Dir_ / "Boot0001-x"));
  ASSERT_TRUE(Store().Remove("Boot0002-x", &Why)) << Why;
  EXPECT_FALSE(fs::exists(Dir_ / "Boot0002-x"));
}

TEST_F(EfivarfsStoreTest, ImmutableClearingIsNoFailureWhereThereIsNothingToClear) {
  std::string Why;
  // An absent file counts as cleared, since a variable written for the first time has no file yet.
  EXPECT_TRUE(boot::ClearImmutable(Dir_ / "absent", &Why)) << Why;
  WriteFile("Plain-x", "x");
  EXPECT_TRUE(boot::ClearImmutable(Dir_ / "Plain-x", &Why)) << Why;
  // A file system without the attribute at all (procfs answers the ioctl
  // with an error) is no failure either.
  EXPECT_TRUE(boot::ClearImmutable("/proc/self/status", &Why)) << Why;
}

TEST_F(EfivarfsStoreTest, ListsTheFolderSorted) {
  // Written in reverse, so the order of creation would not give the expected list.
  WriteFile("b", "");
  WriteFile("a", "");
  std::vector<std::string> Names;
  std::string Why;
  ASSERT_TRUE(Store().ListFiles(&Names, &Why)) << Why;
  EXPECT_EQ(Names, (std::vector<std::string>{"a", "b"}));
  // An absent folder is a failure, so it cannot be taken for a folder without variables.
  EXPECT_FALSE(boot::EfivarfsStore(Dir_ / "absent", false).ListFiles(&Names, &Why));
}

// The first argument wins over the second, and the default folder comes last. A second argument
// that is empty counts as not given, just like null.
TEST_F(EfivarfsStoreTest, FolderChoiceAndOpening) {
  EXPECT_EQ(boot::ChooseFolder(std::string("/a"), "/b").Dir, "/a");
  EXPECT_EQ(boot::ChooseFolder(std::nullopt, "/b").Dir, "/b");
  EXPECT_FALSE(boot::ChooseFolder(std::nullopt, "/b").IsDefault);
  EXPECT_TRUE(boot::ChooseFolder(std::nullopt, "").IsDefault);
  EXPECT_TRUE(boot::ChooseFolder(std::nullopt, nullptr).IsDefault);
  EXPECT_EQ(boot::ChooseFolder(std::nullopt, nullptr).Dir, boot::DefaultEfivarsFolder);

  WriteFile("file", "");
  const struct {
    boot::FolderChoice Choice;
    bool Opens;
    std::string Why;
  } Cases[] = {
      {{Dir_, false}, true, ""},
      {{Dir_ / "absent", false}, false, (Dir_ / "absent").string() + " is not there: "},
      {{Dir_ / "file", false}, false, (Dir_ / "file").string() + " is not a folder"},
      // The default folder must be an efivarfs; a plain folder in its place
      // gets the message for a machine without one.
      {{Dir_, true}, false,
       Dir_.string() + " is not there: this machine was not booted through UEFI, or efivarfs is not mounted"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Choice.Dir.string());
    std::string Why;
    EXPECT_EQ(boot::OpenStore(Case.Choice, &Why).has_value(), Case.Opens);
    // rfind from position 0 tests for a prefix, so the system's own error text after "is not
    // there: " is left open. An empty Why matches any text, which leaves the row that opens
    // unchecked here.
    EXPECT_EQ(Why.rfind(Case.Why, 0), 0u) << Why;
  }
}

}  // namespace
