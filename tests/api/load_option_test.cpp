// The load option codec: build and parse against hand-made records, refusals
// with the byte offset of the part at fault, and bad arguments.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/api/api_support.h"

namespace {

using namespace api_test;

// Two whole paths: a disk partition and file, then a second device with two
// instances.
const char TwoPaths[] =
    "04012A00 01000000 0008000000000000 0000100000000000 61DFE48BCA93D211AA0D00E098032B8C 02 02"
    "0404 0A00 5C00 4100 0000"
    "7FFF0400"
    "01010600 0001 7F010400 01010600 0002 7FFF0400";

// Attributes 0x109, FilePathListLength 0x4C, "Ab é" and NUL, the paths, 3 bytes.
const char TwoPathsOption[] =
    "09010000 4C00 4100 6200 2000 E900 0000"
    "04012A00 01000000 0008000000000000 0000100000000000 61DFE48BCA93D211AA0D00E098032B8C 02 02"
    "0404 0A00 5C00 4100 0000"
    "7FFF0400"
    "01010600 0001 7F010400 01010600 0002 7FFF0400"
    "AABBCC";

// Builds a record from parts, compares it with the hand-made bytes, then parses the built record
// and expects the same parts back.
TEST(DevpathLoadOption, BuildsAndParsesTwoPaths) {
  Bytes Paths = FromHex(TwoPaths);
  // Guards the hand-made data: the nodes are 42 + 10 + 4 + 6 + 4 + 6 + 4 = 76 bytes, the 0x4C
  // written as the list length in TwoPathsOption.
  ASSERT_EQ(Paths.size(), 0x4Cu);
  Bytes Data = FromHex("AABBCC");
  devpath_load_option Option = {};
  Option.attributes = 0x109;
  // The field is a plain char pointer, hence the cast. Option borrows its memory from a literal
  // and two vectors, so it is never passed to devpath_load_option_clear; Parsed is.
  Option.description = const_cast<char *>("Ab é");
  Option.paths = Paths.data();
  Option.paths_size = Paths.size();
  Option.optional_data = Data.data();
  Option.optional_data_size = Data.size();
  void *Built = nullptr;
  std::size_t Size = 0;
  devpath_error Error;
  ASSERT_EQ(devpath_load_option_build(&Option, &Built, &Size, &Error), DEVPATH_OK) << Error.message;
  const Bytes Expected = FromHex(TwoPathsOption);
  EXPECT_EQ(ToHex(Built, Size), ToHex(Expected.data(), Expected.size()));

  devpath_load_option Parsed = {};
  ASSERT_EQ(devpath_load_option_parse(Built, Size, &Parsed, &Error), DEVPATH_OK) << Error.message;
  // Freed before Parsed is looked at, so the checks below hold only if parsing made its own copies
  // instead of pointing into the record.
  devpath_free(Built);
  EXPECT_EQ(Parsed.attributes, 0x109u);
  EXPECT_STREQ(Parsed.description, "Ab é");
  EXPECT_EQ(ToHex(Parsed.paths, Parsed.paths_size), ToHex(Paths.data(), Paths.size()));
  EXPECT_EQ(ToHex(Parsed.optional_data, Parsed.optional_data_size), "AABBCC");
  devpath_load_option_clear(&Parsed);
  EXPECT_EQ(Parsed.description, nullptr);
  EXPECT_EQ(Parsed.paths, nullptr);
  EXPECT_EQ(Parsed.paths_size, 0u);
  EXPECT_EQ(Parsed.optional_data, nullptr);
}

TEST(DevpathLoadOption, ParsesEdgeRecords) {
  // Each record is 4 bytes of attributes, 2 of list length, a NUL-terminated UTF-16 description,
  // the list, and whatever is left as optional data. The list here is a lone end-of-path node,
  // which already counts as a whole path. In the last case a single zero byte after it is data,
  // not padding.
  const struct {
    const char *What;
    const char *Hex;
    const char *Description;
    std::size_t PathsSize;
    std::size_t DataSize;
  } Cases[] = {
      {"empty description, no data", "01000000 0400 0000 7FFF0400", "", 4, 0},
      {"description beyond the BMP", "01000000 0400 3DD8 00DE 0000 7FFF0400", "😀", 4, 0},
      {"unpaired surrogate", "01000000 0400 3DD8 0000 7FFF0400", "\xEF\xBF\xBD", 4, 0},
      {"data after the list", "01000000 0400 4100 0000 7FFF0400 00", "A", 4, 1},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Bytes Input = FromHex(Case.Hex);
    // Left uninitialised on purpose of the checks below: a successful parse has to set each field
    // they read.
    devpath_load_option Option;
    ASSERT_EQ(devpath_load_option_parse(Input.data(), Input.size(), &Option, nullptr), DEVPATH_OK);
    EXPECT_STREQ(Option.description, Case.Description);
    EXPECT_EQ(Option.paths_size, Case.PathsSize);
    EXPECT_EQ(Option.optional_data_size, Case.DataSize);
    // Absent data must come back as a null pointer, and present data as a non-null one.
    EXPECT_EQ(Option.optional_data == nullptr, Case.DataSize == 0);
    devpath_load_option_clear(&Option);
  }
}

TEST(DevpathLoadOption, ParseRefusals) {
  // Offsets count from the start of the record and node indexes run on across paths. With an empty
  // description the list starts at 6 + 2 = 8, so in "second path unended" the 4-byte end node and
  // the 6-byte Pci node put the missing node 2 at 18. In "node past the list" the node claims 8
  // bytes and the input has them, but the list length of 6 is the limit that counts.
  const struct {
    const char *What;
    const char *Hex;
    std::size_t NodeIndex;
    std::size_t Offset;
    const char *Message;
  } Cases[] = {
      {"nothing", "", 0, 0, "load option is shorter than its 6-byte header"},
      {"five bytes", "0100000004", 0, 0, "load option is shorter than its 6-byte header"},
      {"header only", "010000000400", 0, 6, "description has no terminating NUL"},
      {"odd byte after the description", "010000000400 4100 00", 0, 6, "description has no terminating NUL"},
      {"list past the end", "01000000 0800 0000 7FFF0400", 0, 4,
       "FilePathListLength 8 runs past the end of the data"},
      {"empty list", "01000000 0000 0000", 0, 8, "file path list is not a sequence of whole device paths"},
      {"no end-of-path node", "01000000 0600 0000 01010600001F", 1, 14,
       "file path list is not a sequence of whole device paths"},
      {"node length below 4", "01000000 0400 0000 7FFF0200", 0, 8,
       "file path list is not a sequence of whole device paths"},
      {"node past the list", "01000000 0600 0000 01010800001F 7FFF", 0, 8,
       "file path list is not a sequence of whole device paths"},
      {"second path unended", "01000000 0A00 0000 7FFF0400 01010600001F", 2, 18,
       "file path list is not a sequence of whole device paths"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const Bytes Input = FromHex(Case.Hex);
    devpath_load_option Option;
    // The fill proves that a refused parse resets the whole option, since no field would be null
    // or 0 otherwise.
    std::memset(&Option, 0x55, sizeof Option);
    devpath_error Error;
    // An empty vector may return a null data pointer, which would be refused as a bad argument. A
    // real address with size 0 reaches the header check instead.
    const std::uint8_t Empty = 0;
    EXPECT_EQ(devpath_load_option_parse(Input.empty() ? &Empty : Input.data(), Input.size(), &Option, &Error),
              DEVPATH_INVALID);
    EXPECT_EQ(Error.status, DEVPATH_INVALID);
    EXPECT_EQ(Error.node_index, Case.NodeIndex);
    EXPECT_EQ(Error.offset, Case.Offset);
    EXPECT_STREQ(Error.message, Case.Message);
    EXPECT_EQ(Option.description, nullptr);
    EXPECT_EQ(Option.paths, nullptr);
    EXPECT_EQ(Option.paths_size, 0u);
    EXPECT_EQ(Option.optional_data, nullptr);
    EXPECT_EQ(Option.optional_data_size, 0u);
  }
}

TEST(DevpathLoadOption, BuildRefusals) {
  Bytes Path = FromHex("01010600001F 7FFF0400");
  // Two 6-byte nodes and no end, so the walk stops at node 2, byte 12. Build offsets count from
  // the start of the list, unlike those of a parse, which count from the start of the record.
  Bytes Unended = FromHex("01010600001F 01010600001F");
  // One byte more than the 16-bit list length can express. Its zero bytes are no valid path
  // either, so the expected message also shows that the length is checked before the nodes.
  Bytes Huge(65536, 0);
  // Just 2 real bytes stand behind the size SIZE_MAX - 8, so that case must be refused before the
  // data is read. Adding the header, description and paths, 6 + 4 + 10 = 20 bytes, would wrap the
  // total round to 11.
  std::uint8_t Data[2] = {1, 2};
  const struct {
    const char *What;
    const char *Description;
    void *Paths;
    std::size_t PathsSize;
    void *OptionalData;
    std::size_t OptionalSize;
    int Status;
    std::size_t NodeIndex;
    std::size_t Offset;
    const char *Message;
  } Cases[] = {
      {"null description", nullptr, Path.data(), Path.size(), nullptr, 0, DEVPATH_BAD_ARGUMENT, 0, 0,
       "description is null"},
      {"null paths", "A", nullptr, 10, nullptr, 0, DEVPATH_BAD_ARGUMENT, 0, 0, "paths is null"},
      {"no paths", "A", Path.data(), 0, nullptr, 0, DEVPATH_BAD_ARGUMENT, 0, 0, "paths_size is 0"},
      {"null optional data", "A", Path.data(), Path.size(), nullptr, 2, DEVPATH_BAD_ARGUMENT, 0, 0,
       "optional_data is null"},
      {"impossible optional data", "A", Path.data(), Path.size(), Data, SIZE_MAX - 8, DEVPATH_BAD_ARGUMENT,
       0, 0, "optional_data_size is impossibly large"},
      {"list too long", "A", Huge.data(), Huge.size(), nullptr, 0, DEVPATH_INVALID, 0, 0,
       "file path list is longer than 65,535 bytes"},
      {"unended path", "A", Unended.data(), Unended.size(), nullptr, 0, DEVPATH_INVALID, 2, 12,
       "file path list is not a sequence of whole device paths"},
      {"cut path", "A", Path.data(), 8, nullptr, 0, DEVPATH_INVALID, 1, 6,
       "file path list is not a sequence of whole device paths"},
      {"description not UTF-8", "Ab\xC3(", Path.data(), Path.size(), nullptr, 0, DEVPATH_INVALID, 0, 2,
       "description is not valid UTF-8"},
  };
  // In "cut path" 8 of the 10 bytes are given, which leaves 2 for the second node, less than its
  // 4-byte header: node 1, offset 6. For the description the offset counts characters, so the bad
  // byte after "Ab" is at 2.
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    devpath_load_option Option = {};
    Option.attributes = 1;
    Option.description = const_cast<char *>(Case.Description);
    Option.paths = Case.Paths;
    Option.paths_size = Case.PathsSize;
    Option.optional_data = Case.OptionalData;
    Option.optional_data_size = Case.OptionalSize;
    // Both outputs start with values a refusal must replace, so the null and 0 expected below
    // cannot be left over from here.
    void *Built = reinterpret_cast<void *>(1);
    std::size_t Size = 5;
    devpath_error Error;
    EXPECT_EQ(devpath_load_option_build(&Option, &Built, &Size, &Error), Case.Status);
    EXPECT_EQ(Error.status, Case.Status);
    EXPECT_EQ(Error.node_index, Case.NodeIndex);
    EXPECT_EQ(Error.offset, Case.Offset);
    EXPECT_STREQ(Error.message, Case.Message);
    EXPECT_EQ(Built, nullptr);
    EXPECT_EQ(Size, 0u);
  }
}

TEST(DevpathLoadOption, NullArguments) {
  const Bytes Input = FromHex("01000000 0400 0000 7FFF0400");
  devpath_load_option Option = {};
  Option.description = const_cast<char *>("");
  // The 6-byte header and the 2-byte empty description come first, so offset 8 is the end-of-path
  // node. The option borrows it from Input, which must outlive the build calls.
  Option.paths = const_cast<std::uint8_t *>(Input.data() + 8);
  Option.paths_size = 4;
  void *Built = nullptr;
  std::size_t Size = 0;
  devpath_error Error;
  EXPECT_EQ(devpath_load_option_parse(nullptr, 10, &Option, &Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_STREQ(Error.message, "data is null");
  EXPECT_EQ(devpath_load_option_parse(Input.data(), Input.size(), nullptr, &Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_STREQ(Error.message, "option output is null");
  // The parse above had Option as its output and a refused parse resets it, so the fields are set
  // again. Without them the build calls below could be refused for a null description instead of
  // the argument under test.
  Option.description = const_cast<char *>("");
  Option.paths = const_cast<std::uint8_t *>(Input.data() + 8);
  Option.paths_size = 4;
  EXPECT_EQ(devpath_load_option_build(nullptr, &Built, &Size, &Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_STREQ(Error.message, "option is null");
  EXPECT_EQ(devpath_load_option_build(&Option, nullptr, &Size, &Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_STREQ(Error.message, "data output is null");
  EXPECT_EQ(devpath_load_option_build(&Option, &Built, nullptr, &Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_STREQ(Error.message, "size output is null");
  EXPECT_EQ(Built, nullptr);
}

}  // namespace
