// Property test over generated nodes of every kind: the text of a node reads
// back into the same node, and that node's text is the first text again,
// through the host build's walkers in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "devpath/to_text/handlers.h"
#include "notifier/pool.h"
#include "tests/roundtrip/node_generators.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

// Nodes per kind. 51 kinds of 100,000 each run in about a minute of the
// default build; every kind gets the full count.
constexpr std::size_t NodesPerKind = 100000;

std::string Hex(const std::uint8_t *Data, std::size_t Size) {
  return HexString(Bytes(Data, Data + Size));
}

std::string Printable(const CHAR16 *Text, std::size_t Length) {
  return Narrow(std::u16string(Text, Length));
}

class RoundTrip : public ::testing::TestWithParam<NodeKind> {};

TEST_P(RoundTrip, TextReadsBackIntoTheSameNode) {
  const NodeKind &Kind = GetParam();
  HostPool Pool;
  NodeRandom Random(0x5EED0000u + (static_cast<std::uint64_t>(Kind.Type) << 8) + Kind.SubType +
                    (Kind.AllowShortcuts ? 0x100000u : 0u));
  const BOOLEAN Shortcuts = Kind.AllowShortcuts ? TRUE : FALSE;
  std::size_t Failures = 0;
  for (std::size_t Iteration = 0; Iteration < NodesPerKind && Failures < 5; Iteration++) {
    Bytes Path = Kind.Generate(Random);
    Path.insert(Path.end(), {0x7F, 0xFF, 0x04, 0x00});

    UINTN FirstLength = 0;
    CHAR16 *First = DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, Shortcuts,
                                     &FirstLength, nullptr);
    ASSERT_NE(First, nullptr) << Hex(Path.data(), Path.size());

    UINTN BackSize = 0;
    TextPathErrorInfo Info = {};
    UINT8 *Back = DevicePathFromText(&HostFromTextTables, First, &BackSize, &Info);
    if (Back == nullptr || BackSize != Path.size() ||
        !std::equal(Path.begin(), Path.end(), Back)) {
      ADD_FAILURE() << "node " << Hex(Path.data(), Path.size()) << "\n text "
                    << Printable(First, FirstLength) << "\n reads back as "
                    << (Back ? Hex(Back, BackSize) : std::string("nothing: ") +
                                                         TextPathErrorText(Info.Error));
      Failures++;
    } else {
      UINTN SecondLength = 0;
      CHAR16 *Second = DevicePathToText(&HostToTextTables, Back, BackSize, FALSE, Shortcuts,
                                        &SecondLength, nullptr);
      ASSERT_NE(Second, nullptr);
      if (SecondLength != FirstLength || !std::equal(First, First + FirstLength, Second)) {
        ADD_FAILURE() << "node " << Hex(Path.data(), Path.size()) << "\n text "
                      << Printable(First, FirstLength) << "\n then "
                      << Printable(Second, SecondLength);
        Failures++;
      }
      PoolFree(Second);
    }
    if (Back != nullptr) PoolFree(Back);
    PoolFree(First);
  }
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  EXPECT_EQ(Pool.BadFrees(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RoundTrip, ::testing::ValuesIn(NodeKinds()),
                         [](const ::testing::TestParamInfo<NodeKind> &Info) {
                           return std::string(Info.param.Name);
                         });

// The generators cover every row of the to-text table, the messaging vendor
// row with and without shortcuts.
TEST(RoundTripCoverage, EveryRowOfTheToTextTableHasAGenerator) {
  std::set<std::pair<int, int>> Covered;
  std::set<bool> VendorMessagingFlags;
  for (const NodeKind &Kind : NodeKinds()) {
    Covered.insert({Kind.Type, Kind.SubType});
    if (Kind.Type == 3 && Kind.SubType == 0x0A) VendorMessagingFlags.insert(Kind.AllowShortcuts);
  }
  std::size_t Rows = 0;
  for (const NodeToTextEntry *Row = NodeToTextTable; Row->Handler != nullptr; Row++, Rows++) {
    EXPECT_EQ(Covered.count({Row->Type, Row->SubType}), 1u)
        << "no generator for " << int(Row->Type) << "," << int(Row->SubType);
  }
  EXPECT_EQ(Rows, 49u);
  EXPECT_EQ(VendorMessagingFlags.size(), 2u);
}

// Each generator makes nodes of its own kind (the generic one: of no row).
TEST(RoundTripCoverage, GeneratorsMakeTheirKind) {
  for (const NodeKind &Kind : NodeKinds()) {
    SCOPED_TRACE(Kind.Name);
    NodeRandom Random(1);
    for (int Index = 0; Index < 1000; Index++) {
      Bytes Node = Kind.Generate(Random);
      ASSERT_GE(Node.size(), 4u);
      ASSERT_EQ(Node[2] | (Node[3] << 8), static_cast<int>(Node.size()));
      if (Kind.Type != 0) {
        ASSERT_EQ(Node[0], Kind.Type);
        ASSERT_EQ(Node[1], Kind.SubType);
      } else {
        for (const NodeToTextEntry *Row = NodeToTextTable; Row->Handler != nullptr; Row++) {
          ASSERT_FALSE(Row->Type == Node[0] && Row->SubType == Node[1]);
        }
      }
    }
  }
}

}  // namespace
