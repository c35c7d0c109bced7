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
