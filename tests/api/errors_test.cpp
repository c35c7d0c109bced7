// Refusals: the status, the failing node, the offset (bytes into a binary
// path, characters into a text) and the devpath tool's words; the outputs
// null and 0.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/api/api_support.h"

namespace {

using namespace api_test;

struct Refusal {
  const char *Input;  // hex for to-text, text for from-text
  bool Node;
  std::size_t NodeIndex;
  std::size_t Offset;
  const char *Message;
};

TEST(DevpathApi, BinaryPathRefusals) {
  const Refusal Cases[] = {
      {"01", false, 0, 0, "node 0 at byte 0: node header runs past the end of the input"},
      {"01010200", false, 0, 0, "node 0 at byte 0: node length is below 4"},
      {"0101060000", false, 0, 0, "node 0 at byte 0: node length runs past the end of the input"},
      {"01010600001F", false, 1, 6, "node 1 at byte 6: path has no end-of-path node"},
      {"01010600001F 7F010400", false, 2, 10, "node 2 at byte 10: path has no end-of-path node"},
      {"01010600001F 0101", false, 1, 6, "node 1 at byte 6: node header runs past the end of the input"},
      {"01010600001F 01010300", false, 1, 6, "node 1 at byte 6: node length is below 4"},
      {"0101", true, 0, 0, "node 0 at byte 0: node header runs past the end of the input"},
      {"01010700001F", true, 0, 0, "node 0 at byte 0: node length runs past the end of the input"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Input);
    const TextResult R = ToText(FromHex(Case.Input), 0, Case.Node);
    EXPECT_EQ(R.Status, DEVPATH_INVALID);
    EXPECT_TRUE(R.TextNull);
    EXPECT_EQ(R.Error.status, DEVPATH_INVALID);
    EXPECT_EQ(R.Error.node_index, Case.NodeIndex);
    EXPECT_EQ(R.Error.offset, Case.Offset);
    EXPECT_STREQ(R.Error.message, Case.Message);
  }
}

// Offsets count characters (code points), not bytes of UTF-8 or UTF-16 code
// units: é is 2 bytes and 1 unit, 😀 4 bytes and 2 units, each 1 character.
TEST(DevpathApi, TextRefusals) {
  const Refusal Cases[] = {
      {"PciRoot(0x0)/Pci(0x1F", false, 1, 13, "node 1 at character 13: unbalanced parentheses"},
      {"Pci(0x1F))", false, 0, 0, "node 0 at character 0: unbalanced parentheses"},
      {"Pci(0x0)x", false, 0, 0, "node 0 at character 0: text after the node's closing parenthesis"},
      {"Bogus(1)", false, 0, 0, "node 0 at character 0: unknown node keyword"},
      {"é/Bogus(1)", false, 1, 2, "node 1 at character 2: unknown node keyword"},
      {"😀/Bogus(1)", false, 1, 2, "node 1 at character 2: unknown node keyword"},
      {"\\é😀€/PciRoot(0x0),Bogus(1)", false, 3, 18, "node 3 at character 18: unknown node keyword"},
      {"Bogus(1)", true, 0, 0, "node 0 at character 0: unknown node keyword"},
      {"Pci(", true, 0, 0, "node 0 at character 0: unbalanced parentheses"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Input);
    const BinaryResult R = FromText(Case.Input, 0, Case.Node);
    EXPECT_EQ(R.Status, DEVPATH_INVALID);
    EXPECT_TRUE(R.BinaryNull);
    EXPECT_EQ(R.Size, 0u);
    EXPECT_EQ(R.Error.status, DEVPATH_INVALID);
    EXPECT_EQ(R.Error.node_index, Case.NodeIndex);
    EXPECT_EQ(R.Error.offset, Case.Offset);
    EXPECT_STREQ(R.Error.message, Case.Message);
  }
}

// A text longer than the walker reads is refused as a whole.
TEST(DevpathApi, OverlongTextIsRefusedWhole) {
  const std::string Text(1000001, 'a');
  const BinaryResult R = FromText(Text, 0);
  EXPECT_EQ(R.Status, DEVPATH_INVALID);
  EXPECT_TRUE(R.BinaryNull);
  EXPECT_EQ(R.Error.node_index, 0u);
  EXPECT_EQ(R.Error.offset, 0u);
  EXPECT_STREQ(R.Error.message, "text is longer than 1,000,000 characters");
}

// Every ill-formed UTF-8 sequence is refused, with the character offset of its
// first byte, by both from-text calls.
TEST(DevpathApi, InvalidUtf8IsRefused) {
  const struct {
    const char *What;
    const char *Text;
    std::size_t Offset;
  } Cases[] = {
      {"stray continuation byte", "Pci(0x1,0x0)/\x80", 13},
      {"lead byte without continuation", "ab\xC3", 2},
      {"lead byte before ASCII", "\xC3(", 0},
      {"three-byte form cut short", "é\xE2\x82", 1},
      {"four-byte form cut short", "\xF0\x9F\x98", 0},
      {"overlong two-byte NUL", "\xC0\x80", 0},
      {"overlong two-byte slash", "a\xC1\xAF", 1},
      {"overlong three-byte", "\xE0\x80\xAF", 0},
      {"overlong four-byte", "\xF0\x80\x80\xAF", 0},
      {"UTF-16 surrogate encoded", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "😀\xF4\x90\x80\x80", 1},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 0},
      {"byte 0xFF", "\\EFI\xFF", 4},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    for (const bool Node : {false, true}) {
      for (const unsigned Flags : {0u, DEVPATH_STRICT}) {
        const BinaryResult R = FromText(Case.Text, Flags, Node);
        EXPECT_EQ(R.Status, DEVPATH_INVALID);
        EXPECT_TRUE(R.BinaryNull);
        EXPECT_EQ(R.Size, 0u);
        EXPECT_EQ(R.Error.node_index, 0u);
        EXPECT_EQ(R.Error.offset, Case.Offset);
        EXPECT_STREQ(R.Error.message, "text is not valid UTF-8");
      }
    }
  }
}

// A null error is allowed on success and on failure.
TEST(DevpathApi, ErrorMayBeNull) {
  const Bytes Path = FromHex("01010600001F7FFF0400");
  char *Text = nullptr;
  EXPECT_EQ(devpath_to_text(Path.data(), Path.size(), 0, &Text, nullptr), DEVPATH_OK);
  ASSERT_NE(Text, nullptr);
  EXPECT_STREQ(Text, "Pci(0x1F,0x0)");
  devpath_free(Text);
  EXPECT_EQ(devpath_to_text(Path.data(), 4, 0, &Text, nullptr), DEVPATH_INVALID);
  EXPECT_EQ(Text, nullptr);
  void *Binary = nullptr;
  std::size_t Size = 0;
  EXPECT_EQ(devpath_from_text("Bogus(1)", 0, &Binary, &Size, nullptr), DEVPATH_INVALID);
  EXPECT_EQ(Binary, nullptr);
}

// A call that succeeds clears what an earlier failure left in the error.
TEST(DevpathApi, SuccessClearsTheError) {
  devpath_error Error;
  std::memset(&Error, 0x55, sizeof Error);
  void *Binary = nullptr;
  std::size_t Size = 0;
  ASSERT_EQ(devpath_from_text("Pci(0x1,0x0)", 0, &Binary, &Size, &Error), DEVPATH_OK);
  devpath_free(Binary);
  EXPECT_EQ(Error.status, DEVPATH_OK);
  EXPECT_EQ(Error.node_index, 0u);
  EXPECT_EQ(Error.offset, 0u);
  EXPECT_STREQ(Error.message, "");
}

}  // namespace
