// The to-text dispatch table and the family keyword table: rows, order,
// terminators.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "devpath/to_text/handlers.h"

namespace {

// Pins the contents of two lookup tables by walking each next to a list written out by hand. The
// rows are read by index, so a row that moves fails just as a row that changes does. Both tables
// end in a row of zero and null, and the tests read that row at the index right after the last
// expected one. A row added to either table therefore has to be added to the expectation here as
// well.
TEST(NodeToTextTable, HoldsTheFortyNineRowsInStoredOrderThenAZeroRow) {
  // The order is not sorted: under type 0x03, sub-type 0x1D is followed by 0x04. VendorNodeToText
  // stands in three rows, (0x01, 0x04), (0x03, 0x0A) and (0x04, 0x03), so a handler may repeat
  // while a pair may not.
  const NodeToTextEntry Expected[] = {
      {0x01, 0x01, PciNodeToText},          {0x01, 0x02, PcCardNodeToText},
      {0x01, 0x03, MemoryMappedNodeToText}, {0x01, 0x04, VendorNodeToText},
      {0x01, 0x05, ControllerNodeToText},   {0x01, 0x06, BmcNodeToText},
      {0x02, 0x01, AcpiNodeToText},         {0x02, 0x02, AcpiExNodeToText},
      {0x02, 0x03, AcpiAdrNodeToText},      {0x03, 0x01, AtaNodeToText},
      {0x03, 0x02, ScsiNodeToText},         {0x03, 0x03, FibreNodeToText},
      {0x03, 0x15, FibreExNodeToText},      {0x03, 0x16, SasExNodeToText},
      {0x03, 0x17, NvmeNodeToText},         {0x03, 0x19, UfsNodeToText},
      {0x03, 0x1A, SdNodeToText},           {0x03, 0x1D, EmmcNodeToText},
      {0x03, 0x04, I1394NodeToText},        {0x03, 0x05, UsbNodeToText},
      {0x03, 0x10, UsbWwidNodeToText},      {0x03, 0x11, UnitNodeToText},
      {0x03, 0x0F, UsbClassNodeToText},     {0x03, 0x12, SataNodeToText},
      {0x03, 0x06, I2oNodeToText},          {0x03, 0x0B, MacNodeToText},
      {0x03, 0x0C, Ipv4NodeToText},         {0x03, 0x0D, Ipv6NodeToText},
      {0x03, 0x09, InfinibandNodeToText},   {0x03, 0x0E, UartNodeToText},
      {0x03, 0x0A, VendorNodeToText},       {0x03, 0x13, IscsiNodeToText},
      {0x03, 0x14, VlanNodeToText},         {0x03, 0x1F, DnsNodeToText},
      {0x03, 0x18, UriNodeToText},          {0x03, 0x1B, BluetoothNodeToText},
      {0x03, 0x1C, WifiNodeToText},         {0x03, 0x1E, BluetoothLeNodeToText},
      {0x04, 0x01, HdNodeToText},           {0x04, 0x02, CdromNodeToText},
      {0x04, 0x03, VendorNodeToText},       {0x04, 0x05, MediaProtocolNodeToText},
      {0x04, 0x04, FilePathNodeToText},     {0x04, 0x07, FvNodeToText},
      {0x04, 0x06, FvFileNodeToText},       {0x04, 0x08, OffsetNodeToText},
      {0x04, 0x09, RamDiskNodeToText},      {0x05, 0x01, BbsNodeToText},
      {0x7F, 0x01, EndInstanceNodeToText},
  };
  constexpr std::size_t Rows = sizeof(Expected) / sizeof(Expected[0]);
  static_assert(Rows == 49);
  // Collects the pairs read from the real table; insert returns false in second when a pair was
  // there already, which marks a duplicate row.
  std::set<std::pair<int, int>> Seen;
  for (std::size_t I = 0; I < Rows; I++) {
    SCOPED_TRACE("row " + std::to_string(I));
    EXPECT_EQ(NodeToTextTable[I].Type, Expected[I].Type);
    EXPECT_EQ(NodeToTextTable[I].SubType, Expected[I].SubType);
    EXPECT_EQ(NodeToTextTable[I].Handler, Expected[I].Handler);
    EXPECT_NE(NodeToTextTable[I].Handler, nullptr);
    EXPECT_TRUE(Seen.insert({NodeToTextTable[I].Type, NodeToTextTable[I].SubType}).second) << "duplicate";
  }
  // Index 49 is one past the last expected row, so a fiftieth row in the table would show here as
  // a type that is not zero.
  EXPECT_EQ(NodeToTextTable[Rows].Type, 0);
  EXPECT_EQ(NodeToTextTable[Rows].SubType, 0);
  EXPECT_EQ(NodeToTextTable[Rows].Handler, nullptr);
  // The end-of-path node has no row.
  EXPECT_EQ(Seen.count({0x7F, 0xFF}), 0u);
}

TEST(NodeTypeNameTable, HoldsTheFiveFamilyKeywordsThenANullRow) {
  const struct {
    std::uint8_t Type;
    // A string object, so that the names are compared by content and not by pointer.
    std::u16string Name;
  } Expected[] = {
      {0x01, u"HardwarePath"}, {0x02, u"AcpiPath"}, {0x03, u"Msg"}, {0x04, u"MediaPath"}, {0x05, u"BbsPath"},
  };
  for (std::size_t I = 0; I < 5; I++) {
    SCOPED_TRACE("row " + std::to_string(I));
    EXPECT_EQ(NodeTypeNameTable[I].Type, Expected[I].Type);
    // This must stop the test, because the next check builds a string from the pointer and that is
    // undefined for null.
    ASSERT_NE(NodeTypeNameTable[I].Name, nullptr);
    EXPECT_EQ(std::u16string(NodeTypeNameTable[I].Name), Expected[I].Name);
  }
  EXPECT_EQ(NodeTypeNameTable[5].Type, 0);
  EXPECT_EQ(NodeTypeNameTable[5].Name, nullptr);
}

}  // namespace
