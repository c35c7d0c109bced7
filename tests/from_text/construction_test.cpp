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

// Each fixed form makes its node in room that holds other bytes: the node's
// bytes exactly, nothing written past it, no pool block; and the same bytes as
// the form's writer without room.
TEST(FixedNodeForms, MakeTheirNodesInDirtyRoom) {
  const struct {
    FixedFormId Form;
    const char *Params;
    const char *Expected;  // the whole node as hex
  } Cases[] = {
      {FixedPci, "0x1F,0x2", "01 01 0600 02 1F"},
      {FixedPci, "0x1FF,300", "01 01 0600 2C FF"},  // each truncated to a byte
      {FixedPci, "", "01 01 0600 00 00"},
      {FixedPciRoot, "0x0", "02 01 0C00 D041030A 00000000"},
      {FixedPciRoot, "7", "02 01 0C00 D041030A 07000000"},
      {FixedPcieRoot, "0x12345678", "02 01 0C00 D041080A 78563412"},
      {FixedSerial, "", "02 01 0C00 D0410105 00000000"},
      {FixedUsb, "0x3,0x0", "03 05 0600 03 00"},
      {FixedUsb, "1,2,3", "03 05 0600 01 02"},
      {FixedSata, "0x0,0xFFFF,0x0", "03 12 0A00 0000 FFFF 0000"},
      {FixedSata, "1,,2", "03 12 0A00 0100 FFFF 0200"},
      {FixedSata, "0x12345,0x1,", "03 12 0A00 4523 0100 0000"},
      {FixedHd, "1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x100000",
       "04 01 2A00 01000000 0008000000000000 0000100000000000"
       " 61DFE48BCA93D211AA0D00E098032B8C 02 02"},
      {FixedHd, "2,MBR,0x12345678,34,1000",
       "04 01 2A00 02000000 2200000000000000 E803000000000000"
       " 78563412000000000000000000000000 01 01"},
      {FixedHd, "", "04 01 2A00 00000000 0000000000000000 0000000000000000"
                    " 00000000000000000000000000000000 00 00"},
      {FixedUart, "115200,8,N,1", "03 0E 1300 00000000 00C2010000000000 08 01 01"},
      {FixedUart, "DEFAULT,DEFAULT,D,D", "03 0E 1300 00000000 00C2010000000000 08 00 00"},
      {FixedUart, "", "03 0E 1300 00000000 0000000000000000 00 00 00"},
      {FixedMac, "001122AABBCC,0x1",
       "03 0B 2500 001122AABBCC 0000000000000000000000000000000000000000000000000000 01"},
      {FixedMac, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F,6",
       "03 0B 2500 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F 06"},
      {FixedMac, "",
       "03 0B 2500 0000000000000000000000000000000000000000000000000000000000000000 00"},
      {FixedIpv4, "0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0",
       "03 0C 1B00 00000000 00000000 0000 0000 0000 00 00000000 00000000"},
      {FixedIpv4, "192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0",
       "03 0C 1B00 C0A80002 C0A80001 0000 0000 0600 01 C0A800FE FFFFFF00"},
      {FixedIpv4, "10.0.0.1,UDP,DHCP",
       "03 0C 1B00 00000000 0A000001 0000 0000 1100 00 00000000 00000000"},
      {FixedIpv4, "", "03 0C 1B00 00000000 00000000 0000 0000 0000 00 00000000 00000000"},
  };
  bool Covered[FixedFormCount] = {};
  for (const auto &Case : Cases) {
    Covered[Case.Form] = true;
  }
  for (UINTN Form = 0; Form < FixedFormCount; Form++) {
    EXPECT_TRUE(Covered[Form]) << "no case for fixed form " << Form;
  }
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Params);
    const FixedNodeForm &Form = FixedNodeForms[Case.Form];
    const Bytes Expected = HexBytes(Case.Expected);
    ASSERT_EQ(Form.Size, Expected.size());
    HostPool Pool;
    std::u16string Text = Utf16(Case.Params);
    UINT8 Room[64];
    for (UINT8 &Byte : Room) {
      Byte = 0xA5;
    }
    EXPECT_EQ(Form.Write(Text.data(), Room), reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Room));
    EXPECT_EQ(HexString(Bytes(Room, Room + Form.Size)), HexString(Expected));
    for (UINTN Index = Form.Size; Index < sizeof(Room); Index++) {
      EXPECT_EQ(Room[Index], 0xA5) << "byte " << Index;
    }
    EXPECT_EQ(Pool.Allocations(), 0u);
    Text = Utf16(Case.Params);
    EFI_DEVICE_PATH_PROTOCOL *Node = Form.Write(Text.data(), nullptr);
    ASSERT_NE(Node, nullptr);
    const UINT8 *Raw = reinterpret_cast<const UINT8 *>(Node);
    EXPECT_EQ(HexString(Bytes(Raw, Raw + NodeLength(Node))), HexString(Expected));
    PoolFree(Node);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

}  // namespace
