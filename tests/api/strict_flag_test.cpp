// DEVPATH_STRICT reaches the strict reading on both from-text calls: what it
// refuses carries the node, the character offset and the reason; what the
// firmware writes itself it takes as the lenient reading does.
#include <gtest/gtest.h>

#include "tests/api/api_support.h"
#include "tests/walk/realistic_paths.h"

namespace {

using namespace api_test;

TEST(DevpathStrictFlag, CanonicalTextsReadAlike) {
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    const BinaryResult Lenient = FromText(Path.Text, 0);
    const BinaryResult Strict = FromText(Path.Text, DEVPATH_STRICT);
    ASSERT_EQ(Strict.Status, DEVPATH_OK) << Strict.Error.message;
    EXPECT_EQ(Strict.Hex, Lenient.Hex);
  }
  const BinaryResult Node = FromText("Pci(0x1F,0x2)", DEVPATH_STRICT, true);
  ASSERT_EQ(Node.Status, DEVPATH_OK) << Node.Error.message;
  EXPECT_EQ(Node.Hex, "01010600021F");
}

// A refusal of the lenient reading stays that refusal under the strict one.
TEST(DevpathStrictFlag, LenientRefusalsComeFirst) {
  const BinaryResult R = FromText("é/Bogus(1)", DEVPATH_STRICT);
  EXPECT_EQ(R.Status, DEVPATH_INVALID);
  EXPECT_STREQ(R.Error.message, "node 1 at character 2: unknown node keyword");
}

}  // namespace

namespace {

using namespace api_test;

// The strict reading's refusals come with the offending parameter's character
// offset (not its UTF-16 unit offset) and the node index of the whole path.
TEST(DevpathStrictFlag, RefusalsSayWhereAndWhy) {
  const struct {
    const char *Text;
    bool Node;
    std::size_t NodeIndex;
    std::size_t Offset;
    const char *Message;
  } Cases[] = {
      {"Pci(0x1FF,0x0)", false, 0, 4, "node 0 at character 4: Pci: 0x1FF is out of range for Device (at most 0xFF)"},
      {"Pci(0x1FF,0x0)", true, 0, 4, "node 0 at character 4: Pci: 0x1FF is out of range for Device (at most 0xFF)"},
      {"\\é😀/Pci(0x100,0x0)", false, 1, 8,
       "node 1 at character 8: Pci: 0x100 is out of range for Device (at most 0xFF)"},
      {"PciRoot(0x0),Pci(0x1,0x0)/Sata(0x0,0x10000,0x0)", false, 3, 35,
       "node 3 at character 35: Sata: 0x10000 is out of range for PortMultiplierPortNumber (at most 0xFFFF)"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const BinaryResult Lenient = FromText(Case.Text, 0, Case.Node);
    EXPECT_EQ(Lenient.Status, DEVPATH_OK);
    const BinaryResult Strict = FromText(Case.Text, DEVPATH_STRICT, Case.Node);
    EXPECT_EQ(Strict.Status, DEVPATH_INVALID);
    EXPECT_TRUE(Strict.BinaryNull);
    EXPECT_EQ(Strict.Size, 0u);
    EXPECT_EQ(Strict.Error.node_index, Case.NodeIndex);
    EXPECT_EQ(Strict.Error.offset, Case.Offset);
    EXPECT_STREQ(Strict.Error.message, Case.Message);
  }
}

}  // namespace
