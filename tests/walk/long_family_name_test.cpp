// The generic form under a family table whose name is long enough to use up
// the room the walker reserved for the node: the separators and the hex digits
// then take the text buffer's growth rule, and the text must be the same
// whichever way each piece was written.
#include <gtest/gtest.h>

#include <string>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/to_text_walker.h"

namespace {

constexpr std::uint8_t FamilyType = 0x7E;
const NodeToTextEntry NoHandlers[] = {{0, 0, nullptr}};
const Bytes EndNode = HexBytes("7FFF0400");

// The node of the sweep with a body of BodyBytes bytes 0xA0, 0xA1, ...
Bytes SweepNode(std::size_t BodyBytes) {
  Bytes Body;
  for (std::size_t I = 0; I < BodyBytes; I++) {
    Body.push_back(static_cast<std::uint8_t>(0xA0 + I));
  }
  return MakeNode(FamilyType, 3, Body);
}

std::string GenericText(const std::string &Family, const Bytes &Node) {
  const Bytes Body(Node.begin() + 4, Node.end());
  std::string Text = Family;
  Text += "(3";
  if (!Body.empty()) {
    Text += ',';
    Text += HexString(Body);
  }
  Text += ')';
  return Text;
}

struct Conversion {
  const char *What;
  bool WholePath;  // two nodes and the end node, or the one node
};

const Conversion Conversions[] = {{"node", false}, {"path", true}};

CHAR16 *Convert(const ToTextTables &Tables, const Conversion &C, const Bytes &Node, UINTN *Length,
                DevicePathErrorInfo *Info) {
  if (!C.WholePath) {
    return DeviceNodeToText(&Tables, Node.data(), Node.size(), FALSE, FALSE, Length, Info);
  }
  Bytes Path = Node;
  Path.insert(Path.end(), Node.begin(), Node.end());
  Path.insert(Path.end(), EndNode.begin(), EndNode.end());
  return DevicePathToText(&Tables, Path.data(), Path.size(), FALSE, FALSE, Length, Info);
}

// Name lengths from short to well past the node's reserve (two characters a
// byte and 32), so that the name piece, the ',' , every hex byte and the ')'
// each meet a block that is just full, one character short or roomy.
TEST(GenericFormWithALongFamilyName, TextIsTheSameAtEveryRoomEdge) {
  for (std::size_t BodyBytes : {0u, 1u, 2u, 3u, 5u, 8u}) {
    for (std::size_t NameLength = 1; NameLength <= 80; NameLength++) {
      const std::string Family(NameLength, 'F');
      const std::u16string WideFamily = Utf16(Family);
      const NodeTypeNameEntry Families[] = {{FamilyType, WideFamily.c_str()}, {0, nullptr}};
      const ToTextTables Tables = {NoHandlers, Families};
      const Bytes Node = SweepNode(BodyBytes);
      for (const Conversion &C : Conversions) {
        SCOPED_TRACE(std::string(C.What) + ", body " + std::to_string(BodyBytes) + ", name " +
                     std::to_string(NameLength));
        HostPool Pool;
        UINTN Length = 0;
        DevicePathErrorInfo Info = {};
        CHAR16 *Text = Convert(Tables, C, Node, &Length, &Info);
        ASSERT_NE(Text, nullptr);
        const std::string One = GenericText(Family, Node);
        EXPECT_EQ(Narrow(std::u16string(Text, Length)), C.WholePath ? One + "/" + One : One);
        EXPECT_EQ(Text[Length], 0);
        PoolFree(Text);
        EXPECT_EQ(Pool.LiveBlocks(), 0u);
      }
    }
  }
}

// A growth that fails inside the node (the name piece, a separator or a hex
// byte) loses the whole text: a clean refusal naming the node, nothing leaked.
TEST(GenericFormWithALongFamilyName, FailedGrowthInsideTheNodeIsACleanRefusal) {
  for (std::size_t NameLength : {45u, 46u, 47u, 60u}) {
    const std::string Family(NameLength, 'F');
    const std::u16string WideFamily = Utf16(Family);
    const NodeTypeNameEntry Families[] = {{FamilyType, WideFamily.c_str()}, {0, nullptr}};
    const ToTextTables Tables = {NoHandlers, Families};
    const Bytes Node = SweepNode(8);
    for (const Conversion &C : Conversions) {
      // Count the allocations of a conversion that succeeds, then fail each.
      std::size_t Needed = 0;
      {
        HostPool Pool;
        CHAR16 *Text = Convert(Tables, C, Node, nullptr, nullptr);
        ASSERT_NE(Text, nullptr);
        PoolFree(Text);
        Needed = Pool.Allocations();
      }
      ASSERT_GT(Needed, 1u) << "the name must make the block grow inside the node";
      for (std::size_t K = 1; K <= Needed; K++) {
        SCOPED_TRACE(std::string(C.What) + ", name " + std::to_string(NameLength) +
                     ", allocation " + std::to_string(K));
        HostPool Pool;
        Pool.FailAllocationsFrom(K);
        DevicePathErrorInfo Info = {};
        EXPECT_EQ(Convert(Tables, C, Node, nullptr, &Info), nullptr);
        EXPECT_EQ(Info.Error, DevicePathOutOfMemory);
        EXPECT_EQ(Pool.LiveBlocks(), 0u);
        EXPECT_EQ(Pool.BadFrees(), 0u);
      }
    }
  }
}

}  // namespace
