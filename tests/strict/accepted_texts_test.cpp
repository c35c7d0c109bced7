// Texts the strict reading must keep accepting: the realistic boot and console
// paths, the README's examples, and the text of every generated node in the
// canonical form, which the lenient reading reads back into the same node.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "notifier/pool.h"
#include "tests/roundtrip/node_generators.h"
#include "tests/strict/readings.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

TEST(StrictReading, AcceptsTheRealisticPaths) {
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    const devpath_api::StrictFinding Finding = Strict(Wide(Path.Text));
    EXPECT_FALSE(Finding.Refused) << Finding.Message;
  }
}

// The README's examples, with its "..." placeholders written out.
TEST(StrictReading, AcceptsTheReadmeExamples) {
  const char *const Texts[] = {
      "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)",
      "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\linux.efi",
      "HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000)/\\EFI\\debian\\shimx64.efi",
      "Msg(12,0A000000)",
      "Path(6,1,0102)",
  };
  for (const char *Text : Texts) {
    SCOPED_TRACE(Text);
    ASSERT_TRUE(LenientHex(Wide(Text)).has_value());
    const devpath_api::StrictFinding Finding = Strict(Wide(Text));
    EXPECT_FALSE(Finding.Refused) << Finding.Message;
  }
}

// A file path node alone whose name has no '\' or '.' has nothing that shows
// it is meant as a file path; strict refuses that text on purpose.
bool IsBareNameAlone(const Bytes &Path) {
  if (Path.size() < 4 || Path[0] != 0x04 || Path[1] != 0x04) {
    return false;
  }
  for (std::size_t Offset = 4; Offset + 1 < Path.size(); Offset += 2) {
    if ((Path[Offset] == '\\' || Path[Offset] == '.') && Path[Offset + 1] == 0) {
      return false;
    }
  }
  return true;
}

constexpr std::size_t NodesPerKind = 20000;

class GeneratedNodeText : public ::testing::TestWithParam<NodeKind> {};

// Each generated node reads back through the lenient reading into itself, so
// its text loses nothing and must pass the strict reading.
TEST_P(GeneratedNodeText, PassesTheStrictReading) {
  const NodeKind &Kind = GetParam();
  HostPool Pool;
  NodeRandom Random(0x57A1C700u + (static_cast<std::uint64_t>(Kind.Type) << 8) + Kind.SubType +
                    (Kind.AllowShortcuts ? 0x100000u : 0u));
  std::size_t Failures = 0;
  for (std::size_t Iteration = 0; Iteration < NodesPerKind && Failures < 5; Iteration++) {
    Bytes Path = Kind.Generate(Random);
    Path.insert(Path.end(), {0x7F, 0xFF, 0x04, 0x00});
    UINTN Length = 0;
    CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE,
                                    Kind.AllowShortcuts ? TRUE : FALSE, &Length, nullptr);
    ASSERT_NE(Text, nullptr);
    const std::u16string Written(Text, Length);
    PoolFree(Text);
    if (IsBareNameAlone(Path)) {
      continue;
    }
    const devpath_api::StrictFinding Finding = Strict(Written);
    if (Finding.Refused) {
      ADD_FAILURE() << "node " << HexString(Path) << "\n text " << Narrow(Written)
                    << "\n refused: " << Finding.Message;
      Failures++;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GeneratedNodeText, ::testing::ValuesIn(NodeKinds()),
                         [](const ::testing::TestParamInfo<NodeKind> &Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
