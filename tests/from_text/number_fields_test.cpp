// The layout-driven routine behind the number-only parsers, with hand-built
// layouts: widths and readers in combinations no keyword uses yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "devpath/from_text/number_fields.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"

namespace {

using enum FieldReader;

// Fields out of offset order and one at an odd offset, so a reader that
// assumed either would show.
constexpr NumberNodeLayout Mixed = {
    0x7E, 0x01, 13, {{9, 4, NumberMsbFirst}, {5, 2, Hex}, {4, 1, NumberOrAllOnes}}};
constexpr NumberNodeLayout Wide = {0x7E, 0x02, 20, {{4, 8, NumberOrAllOnes}, {12, 8, Hex}}};
static_assert(NumberFieldsFit(Mixed) && NumberFieldsFit(Wide));

// Fields that the check must refuse.
constexpr NumberNodeLayout PastTheEnd = {0x7E, 0x03, 8, {{6, 4, Number}}};
constexpr NumberNodeLayout OddWidth = {0x7E, 0x03, 8, {{4, 3, Number}}};
constexpr NumberNodeLayout OverTheHeader = {0x7E, 0x03, 8, {{2, 2, Number}}};
static_assert(!NumberFieldsFit(PastTheEnd) && !NumberFieldsFit(OddWidth) &&
              !NumberFieldsFit(OverTheHeader));

// Parameters and the node each layout makes of them.
struct NumberCase {
  const NumberNodeLayout *Layout;
  const char *Params;
  const char *Expected;  // the whole node as hex
};
const NumberCase NumberCases[] = {
    {&Mixed, "0x12345678,ABCD,7", "7E 01 0D00 07 CDAB 0000 12345678"},
    {&Mixed, "0x1234567890,12345,0x1FF", "7E 01 0D00 FF 4523 0000 34567890"},  // truncated
    {&Mixed, ",,", "7E 01 0D00 FF 0000 0000 00000000"},       // empty: all ones only where asked
    {&Mixed, "", "7E 01 0D00 FF 0000 0000 00000000"},         // missing parameters read as empty
    {&Mixed, "1,2,3,4,5", "7E 01 0D00 03 0200 0000 00000001"},  // parameters past the list ignored
    {&Mixed, "1,2, ", "7E 01 0D00 00 0200 0000 00000001"},      // a blank is not empty
    {&Wide, ",FFFFFFFFFFFFFFFF", "7E 02 1400 FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"},
    {&Wide, "0x0102030405060708,0x10", "7E 02 1400 0807060504030201 1000000000000000"},
    // Decimal numbers around 64 bits: 19 digits always fit, a 20th may not.
    {&Wide, "9999999999999999999", "7E 02 1400 FFFFE7890423C78A 0000000000000000"},
    {&Wide, "00012345678901234567890", "7E 02 1400 D20A1FEB8CA954AB 0000000000000000"},
    {&Wide, "18446744073709551614", "7E 02 1400 FEFFFFFFFFFFFFFF 0000000000000000"},
    {&Wide, "18446744073709551616", "7E 02 1400 FFFFFFFFFFFFFFFF 0000000000000000"},
    {&Wide, "184467440737095516150", "7E 02 1400 FFFFFFFFFFFFFFFF 0000000000000000"},
    // Blanks before the digits: spaces and tabs; a tab after zeros ends the number.
    {&Wide, " \t5", "7E 02 1400 0500000000000000 0000000000000000"},
    {&Wide, "\t 0x5", "7E 02 1400 0000000000000000 0000000000000000"},
    {&Wide, "00\t5", "7E 02 1400 0000000000000000 0000000000000000"},
    {&Wide, "  007x", "7E 02 1400 0700000000000000 0000000000000000"},
    {&Wide, "0x", "7E 02 1400 0000000000000000 0000000000000000"},
};

TEST(NumberNodeFromText, StoresEachParameterTruncatedToItsField) {
  for (const NumberCase &Case : NumberCases) {
    SCOPED_TRACE(Case.Params);
    HostPool Pool;
    const std::u16string Params = Utf16(Case.Params);
    std::unique_ptr<CHAR16[]> Text(new CHAR16[Params.size() + 1]);
    std::copy(Params.begin(), Params.end(), Text.get());
    Text[Params.size()] = 0;
    EFI_DEVICE_PATH_PROTOCOL *Node = NumberNodeFromText(Text.get(), *Case.Layout);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Pool.LiveBytes(), Case.Layout->Size);
    const UINT8 *Raw = reinterpret_cast<const UINT8 *>(Node);
    EXPECT_EQ(HexString(Bytes(Raw, Raw + NodeLength(Node))), HexString(HexBytes(Case.Expected)));
    PoolFree(Node);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

// The inline form of the routine for one layout makes the same node in room
// that holds other bytes, and touches nothing past the node.
TEST(NumberNodeInRoom, MakesTheSameNodeInDirtyRoom) {
  for (const NumberCase &Case : NumberCases) {
    SCOPED_TRACE(Case.Params);
    HostPool Pool;
    std::u16string Text = Utf16(Case.Params);
    UINT8 Room[40];
    std::fill(std::begin(Room), std::end(Room), UINT8{0xA5});
    EFI_DEVICE_PATH_PROTOCOL *Node =
        Case.Layout == &Mixed ? NumberNodeInRoom<Mixed>(Text.data(), Room)
                              : NumberNodeInRoom<Wide>(Text.data(), Room);
    ASSERT_EQ(Node, reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Room));
    EXPECT_EQ(HexString(Bytes(Room, Room + Case.Layout->Size)), HexString(HexBytes(Case.Expected)));
    for (UINTN Index = Case.Layout->Size; Index < sizeof(Room); Index++) {
      EXPECT_EQ(Room[Index], 0xA5) << "byte " << Index;
    }
    EXPECT_EQ(Pool.LiveBlocks(), 0u);  // no block when room is given
  }
}

// Without room it is the pool node of NumberNodeFromText.
TEST(NumberNodeInRoom, MakesAPoolNodeWithoutRoom) {
  HostPool Pool;
  std::u16string Text = Utf16("0x12345678,ABCD,7");
  EFI_DEVICE_PATH_PROTOCOL *Node = NumberNodeInRoom<Mixed>(Text.data(), nullptr);
  ASSERT_NE(Node, nullptr);
  const UINT8 *Raw = reinterpret_cast<const UINT8 *>(Node);
  EXPECT_EQ(HexString(Bytes(Raw, Raw + NodeLength(Node))),
            HexString(HexBytes("7E 01 0D00 07 CDAB 0000 12345678")));
  PoolFree(Node);
  Pool.FailAllocationsFrom(1);
  Text = Utf16("1,2,3");
  EXPECT_EQ(NumberNodeInRoom<Mixed>(Text.data(), nullptr), nullptr);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

TEST(NumberNodeFromText, GivesNoneWhenThePoolIsExhausted) {
  HostPool Pool;
  Pool.FailAllocationsFrom(1);
  CHAR16 Text[] = u"1,2,3";
  EXPECT_EQ(NumberNodeFromText(Text, Mixed), nullptr);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

}  // namespace
