// Property test over generated nodes of every kind whose text holds a string,
// the strings full of characters that the from-text side reads as structure:
// - the text of the node, inside a path and alone, reads back into the same
//   bytes, and the text of those bytes is the first text again;
// - the walker keeps the handler's own text exactly when that text reads back,
//   and writes the generic form only when it does not;
// - a display form, which need not read back into the same node, still reads
//   back as one node that leaves the nodes around it as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "devpath/to_text/handlers.h"
#include "notifier/pool.h"
#include "tests/roundtrip/node_generators.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

constexpr std::size_t NodesPerKind = 20000;

// Around the node: a node before it, and an instance after it.
const Bytes Before = HexBytes("02010C00D041030A00000000");      // PciRoot(0x0)
const Bytes After = HexBytes("7F010400" "010106000001");        // "," then Pci(0x1,0x0)
const Bytes EndOfPath = HexBytes("7FFF0400");
const std::u16string BeforeText = u"PciRoot(0x0)/";
const std::u16string AfterText = u",Pci(0x1,0x0)";

std::u16string ToText(const Bytes &Input, bool WholePath, bool DisplayOnly = false) {
  UINTN Length = 0;
  CHAR16 *Text = WholePath ? DevicePathToText(&HostToTextTables, Input.data(), Input.size(),
                                              DisplayOnly ? TRUE : FALSE, FALSE, &Length, nullptr)
                           : DeviceNodeToText(&HostToTextTables, Input.data(), Input.size(), FALSE,
                                              FALSE, &Length, nullptr);
  EXPECT_NE(Text, nullptr);
  if (Text == nullptr) return u"";
  std::u16string Out(Text, Length);
  PoolFree(Text);
  return Out;
}

std::optional<Bytes> FromText(const std::u16string &Text, bool WholePath) {
  UINTN Size = 0;
  UINT8 *Back = WholePath ? DevicePathFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr)
                          : DeviceNodeFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr);
  if (Back == nullptr) return std::nullopt;
  Bytes Out(Back, Back + Size);
  PoolFree(Back);
  return Out;
}

// What the kind's handler itself writes for Node.
std::u16string HandlerText(const Bytes &Node) {
  TextBuffer Buffer = {};
  HandlerFor(Node[0], Node[1])(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Node.data()),
                               FALSE, FALSE);
  EXPECT_NE(Buffer.Text, nullptr);
  if (Buffer.Text == nullptr) return u"";
  std::u16string Out(Buffer.Text, Buffer.Length);
  PoolFree(Buffer.Text);
  return Out;
}

struct Tally {
  std::size_t HandlerKept = 0;  // the handler's text read back and was kept
  std::size_t Generic = 0;      // it did not, and the generic form was written
};

// One context: the node inside a path, or alone. Returns false on a failure
// (reported).
bool Check(const Bytes &Node, bool WholePath, Tally *Counts) {
  Bytes Input = Node;
  std::u16string Handler = HandlerText(Node);
  if (WholePath) {
    Input.insert(Input.begin(), Before.begin(), Before.end());
    Input.insert(Input.end(), After.begin(), After.end());
    Input.insert(Input.end(), EndOfPath.begin(), EndOfPath.end());
    Handler = BeforeText + Handler + AfterText;
  }
  const char *Where = WholePath ? "in a path" : "alone";
  const std::u16string Text = ToText(Input, WholePath);
  const std::optional<Bytes> Back = FromText(Text, WholePath);
  if (!Back || *Back != Input) {
    ADD_FAILURE() << Where << ": node " << HexString(Node) << "\n text " << Narrow(Text)
                  << "\n reads back as " << (Back ? HexString(*Back) : std::string("nothing"));
    return false;
  }
  const std::u16string Again = ToText(*Back, WholePath);
  if (Again != Text) {
    ADD_FAILURE() << Where << ": node " << HexString(Node) << "\n text " << Narrow(Text) << "\n then "
                  << Narrow(Again);
    return false;
  }
  const std::optional<Bytes> HandlerBack = FromText(Handler, WholePath);
  const bool HandlerReadsBack = HandlerBack && *HandlerBack == Input;
  if (HandlerReadsBack != (Text == Handler)) {
    ADD_FAILURE() << Where << ": node " << HexString(Node) << "\n handler's text " << Narrow(Handler)
                  << (HandlerReadsBack ? " reads back" : " does not read back") << "\n walker's text "
                  << Narrow(Text);
    return false;
  }
  (HandlerReadsBack ? Counts->HandlerKept : Counts->Generic)++;
  return true;
}

// The display form of Node inside a path: read back, the path holds the nodes
// around it unchanged and one node where Node was.
bool CheckDisplay(const Bytes &Node) {
  Bytes Input = Before;
  Input.insert(Input.end(), Node.begin(), Node.end());
  Input.insert(Input.end(), After.begin(), After.end());
  Input.insert(Input.end(), EndOfPath.begin(), EndOfPath.end());
  const std::u16string Text = ToText(Input, true, true);
  const std::optional<Bytes> Back = FromText(Text, true);
  const std::size_t Around = Before.size() + After.size() + EndOfPath.size();
  bool Good = Back && Back->size() >= Around + 4 &&
              std::equal(Before.begin(), Before.end(), Back->begin()) &&
              std::equal(After.begin(), After.end(), Back->end() - After.size() - EndOfPath.size());
  if (Good) {
    const std::size_t Middle = Back->size() - Around;
    const std::uint8_t *Start = Back->data() + Before.size();
    Good = (Start[2] | (Start[3] << 8)) == static_cast<int>(Middle);
  }
  if (!Good) {
    ADD_FAILURE() << "display form: node " << HexString(Node) << "\n text " << Narrow(Text)
                  << "\n reads back as " << (Back ? HexString(*Back) : std::string("nothing"));
  }
  return Good;
}

class StringRoundTrip : public ::testing::TestWithParam<NodeKind> {};

TEST_P(StringRoundTrip, TextReadsBackAndTheGenericFormOnlyWhenNeeded) {
  const NodeKind &Kind = GetParam();
  HostPool Pool;
  NodeRandom Random(0x57C0000u + (static_cast<std::uint64_t>(Kind.Type) << 8) + Kind.SubType);
  Tally InPath, Alone;
  std::size_t Failures = 0;
  for (std::size_t Iteration = 0; Iteration < NodesPerKind && Failures < 5; Iteration++) {
    const Bytes Node = Kind.Generate(Random);
    Failures += Check(Node, true, &InPath) ? 0 : 1;
    Failures += Check(Node, false, &Alone) ? 0 : 1;
    Failures += CheckDisplay(Node) ? 0 : 1;
  }
  // The alphabet reaches both sides of the check in both contexts.
  EXPECT_GT(InPath.HandlerKept, NodesPerKind / 20);
  EXPECT_GT(InPath.Generic, NodesPerKind / 20);
  EXPECT_GT(Alone.HandlerKept, NodesPerKind / 20);
  EXPECT_GT(Alone.Generic, NodesPerKind / 20);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  EXPECT_EQ(Pool.BadFrees(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryStringKind, StringRoundTrip, ::testing::ValuesIn(StringNodeKinds()),
                         [](const ::testing::TestParamInfo<NodeKind> &Info) {
                           return std::string(Info.param.Name);
                         });

// Every kind the walker checks a string of has a generator here.
TEST(StringRoundTripCoverage, EveryStringKindHasAGenerator) {
  std::size_t Kinds = 0;
  for (const NodeKind &Kind : StringNodeKinds()) {
    SCOPED_TRACE(Kind.Name);
    EXPECT_NE(HandlerFor(Kind.Type, Kind.SubType), nullptr);
    NodeRandom Random(1);
    const Bytes Node = Kind.Generate(Random);
    EXPECT_EQ(Node[0], Kind.Type);
    EXPECT_EQ(Node[1], Kind.SubType);
    Kinds++;
  }
  EXPECT_EQ(Kinds, 7u);
}

}  // namespace
