#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"

namespace {

TEST(NewDeviceNode, RefusesLengthsBelowTheHeader) {
  HostPool Pool;
  for (UINT16 Length : {0, 1, 3}) {
    SCOPED_TRACE(Length);
    EXPECT_EQ(NewDeviceNode(1, 1, Length), nullptr);
  }
  EXPECT_EQ(Pool.Allocations(), 0u);
}

TEST(NewDeviceNode, BuildsZeroFilledNodesOfExactlyTheirLength) {
  const struct {
    UINT8 Type, SubType;
    UINT16 Length;
  } Cases[] = {
      {0x01, 0x02, 4},  // header only
      {0x03, 0x0A, 44},
      {0x7F, 0xFF, 0xFFFF},  // the longest node
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Length);
    HostPool Pool;
    EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(Case.Type, Case.SubType, Case.Length);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Pool.LiveBytes(), Case.Length);
    EXPECT_EQ(NodeType(Node), Case.Type);
    EXPECT_EQ(NodeSubType(Node), Case.SubType);
    EXPECT_EQ(NodeLength(Node), Case.Length);
    const UINT8 *Raw = reinterpret_cast<const UINT8 *>(Node);
    EXPECT_EQ(std::vector<UINT8>(Raw + 4, Raw + Case.Length),
              std::vector<UINT8>(Case.Length - 4, 0));
    PoolFree(Node);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

TEST(NewDeviceNode, GivesNoneWhenThePoolIsExhausted) {
  HostPool Pool;
  Pool.FailAllocationsFrom(1);
  EXPECT_EQ(NewDeviceNode(1, 1, 6), nullptr);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

// Each case lists the parameters returned by successive calls until the text is
// used up, then the text's end must keep coming back as the empty string.
TEST(NextParam, SplitsAtEveryCommaInPlace) {
  const struct {
    const char *Text;
    std::vector<std::string> Params;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,", {"a", ""}},            // trailing comma: one empty parameter after it
      {",b", {"", "b"}},            // leading comma: empty first parameter
      {"a,,b", {"a", "", "b"}},     // adjacent commas delimit an empty parameter
      {",,", {"", "", ""}},
      {" a , b ", {" a ", " b "}},  // blanks stay part of the parameter
      {"(x,y)", {"(x", "y)"}},      // no nesting: a comma always separates
      {"\"a,b\"", {"\"a", "b\""}},  // no quoting either
      {"+-.,-+", {"+-.", "-+"}},    // the characters next to ',' are ordinary
      // Separators and characters below ',' at every place of a longer text.
      {"abcd,efghi,jklmnopq,r", {"abcd", "efghi", "jklmnopq", "r"}},
      {"abcdefg,", {"abcdefg", ""}},
      {"a b+c d!e,fghi jklm", {"a b+c d!e", "fghi jklm"}},
      {"abcd efg+hij,k", {"abcd efg+hij", "k"}},
      {"abcdefghijklm", {"abcdefghijklm"}},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::u16string Text = Utf16(Case.Text);
    CHAR16 *Cursor = Text.data();
    for (const std::string &Expected : Case.Params) {
      CHAR16 *Param = NextParam(&Cursor);
      ASSERT_NE(Param, nullptr);
      EXPECT_EQ(Narrow(Param), Expected);
      // The parameter lies inside the caller's text: it is cut in place.
      EXPECT_GE(Param, Text.data());
      EXPECT_LE(Param, Text.data() + Text.size());
    }
    CHAR16 *End = Text.data() + Text.size();
    // Trailing-comma texts still have their last empty parameter at the end.
    EXPECT_EQ(Cursor, End);
    for (int Repeat = 0; Repeat < 2; Repeat++) {
      CHAR16 *Param = NextParam(&Cursor);
      EXPECT_EQ(Param, End);
      EXPECT_EQ(*Param, u'\0');
      EXPECT_EQ(Cursor, End);
    }
  }
}

TEST(NextParam, OverwritesOnlyTheSeparatorThatEndsTheParameter) {
  std::u16string Text = u"ab,cd,ef";
  CHAR16 *Cursor = Text.data();
  NextParam(&Cursor);
  EXPECT_EQ(Text, std::u16string(u"ab\0cd,ef", 8));
  EXPECT_EQ(Cursor, Text.data() + 3);
}

}  // namespace
