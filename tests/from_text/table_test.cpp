/*
 * Pins the keyword table NodeFromTextTable to a hand-kept copy, Rows, which pairs a keyword with
 * the type and subtype of the node its parser should build. The first test walks the table to its
 * null keyword and compares it with Rows position by position. The last test pairs the two by
 * index alone, so it relies on that order and length. Between them, the table's keywords are
 * checked against one another. A keyword added, removed or moved in the table needs the same
 * change in Rows, and a new total needs a new 86.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/from_text/parse_case.h"

namespace {

// Every row in table order with the header of the node its parser builds from
// Probe (for the generic keywords the probe names the subtype).
const struct {
  // Narrow text, while the table's keywords are 16-bit, so the first test passes those through
  // Narrow before comparing. The header alone does not identify a row: Acpi and PciRoot both build
  // type 2, subtype 1.
  const char *Keyword;
  UINT8 Type, SubType;
  const char *Probe;
} Rows[] = {
    {"Path", 9, 8, "9,8"},
    {"HardwarePath", 1, 8, "8"},
    {"Pci", 1, 1, ""},
    {"PcCard", 1, 2, ""},
    {"MemoryMapped", 1, 3, ""},
    {"VenHw", 1, 4, ""},
    {"Ctrl", 1, 5, ""},
    {"BMC", 1, 6, ""},
    {"AcpiPath", 2, 8, "8"},
    {"Acpi", 2, 1, ""},
    {"PciRoot", 2, 1, ""},
    {"PcieRoot", 2, 1, ""},
    {"Floppy", 2, 1, ""},
    {"Keyboard", 2, 1, ""},
    {"Serial", 2, 1, ""},
    {"ParallelPort", 2, 1, ""},
    {"AcpiEx", 2, 2, ""},
    {"AcpiExp", 2, 2, ""},
    {"AcpiAdr", 2, 3, ""},
    {"Msg", 3, 8, "8"},
    {"Ata", 3, 1, ""},
    {"Scsi", 3, 2, ""},
    {"Fibre", 3, 3, ""},
    {"FibreEx", 3, 21, ""},
    {"I1394", 3, 4, ""},
    {"USB", 3, 5, ""},
    {"I2O", 3, 6, ""},
    {"Infiniband", 3, 9, ""},
    {"VenMsg", 3, 10, ""},
    {"VenPcAnsi", 3, 10, ""},
    {"VenVt100", 3, 10, ""},
    {"VenVt100Plus", 3, 10, ""},
    {"VenUtf8", 3, 10, ""},
    {"UartFlowCtrl", 3, 10, ""},
    {"SAS", 3, 10, ""},
    {"SasEx", 3, 22, ""},
    {"NVMe", 3, 23, ""},
    {"UFS", 3, 25, ""},
    {"SD", 3, 26, ""},
    {"eMMC", 3, 29, ""},
    {"DebugPort", 3, 10, ""},
    {"MAC", 3, 11, ""},
    {"IPv4", 3, 12, ""},
    {"IPv6", 3, 13, ""},
    {"Uart", 3, 14, ""},
    {"UsbClass", 3, 15, ""},
    {"UsbAudio", 3, 15, ""},
    {"UsbCDCControl", 3, 15, ""},
    {"UsbHID", 3, 15, ""},
    {"UsbImage", 3, 15, ""},
    {"UsbPrinter", 3, 15, ""},
    {"UsbMassStorage", 3, 15, ""},
    {"UsbHub", 3, 15, ""},
    {"UsbCDCData", 3, 15, ""},
    {"UsbSmartCard", 3, 15, ""},
    {"UsbVideo", 3, 15, ""},
    {"UsbDiagnostic", 3, 15, ""},
    {"UsbWireless", 3, 15, ""},
    {"UsbDeviceFirmwareUpdate", 3, 15, ""},
    {"UsbIrdaBridge", 3, 15, ""},
    {"UsbTestAndMeasurement", 3, 15, ""},
    {"UsbWwid", 3, 16, ""},
    {"Unit", 3, 17, ""},
    {"iSCSI", 3, 19, ""},
    {"Vlan", 3, 20, ""},
    {"Dns", 3, 31, "1.2.3.4"},  // no node for an empty list
    {"Uri", 3, 24, ""},
    {"Bluetooth", 3, 27, ""},
    {"Wi-Fi", 3, 28, ""},
    {"BluetoothLE", 3, 30, ""},
    {"MediaPath", 4, 8, "8"},
    {"HD", 4, 1, ""},
    {"CDROM", 4, 2, ""},
    {"VenMedia", 4, 3, ""},
    {"Media", 4, 5, ""},
    {"Fv", 4, 7, ""},
    {"FvFile", 4, 6, ""},
    {"Offset", 4, 8, ""},
    {"RamDisk", 4, 9, ""},
    {"VirtualDisk", 4, 9, ""},
    {"VirtualCD", 4, 9, ""},
    {"PersistentVirtualDisk", 4, 9, ""},
    {"PersistentVirtualCD", 4, 9, ""},
    {"BbsPath", 5, 8, "8"},
    {"BBS", 5, 1, ""},
    {"Sata", 3, 18, ""},
};

TEST(NodeFromTextTable, HoldsEveryKeywordInOrderThenTheTerminator) {
  static_assert(sizeof(Rows) / sizeof(Rows[0]) == 86);
  std::size_t Index = 0;
  for (; NodeFromTextTable[Index].Keyword != nullptr; Index++) {
    SCOPED_TRACE(Index);
    // ASSERT rather than EXPECT: with an 87th keyword in the table the test ends here, before
    // Rows[86] is read.
    ASSERT_LT(Index, 86u);
    EXPECT_EQ(Narrow(NodeFromTextTable[Index].Keyword), Rows[Index].Keyword);
    EXPECT_NE(NodeFromTextTable[Index].Parser, nullptr);
  }
  EXPECT_EQ(Index, 86u);
  EXPECT_EQ(NodeFromTextTable[86].Keyword, nullptr);
  EXPECT_EQ(NodeFromTextTable[86].Parser, nullptr);
}

TEST(NodeFromTextTable, KeywordsAreDistinct) {
  // Holds strings, not pointers, so equal keywords stored at two addresses still collide.
  std::set<std::u16string> Seen;
  for (const NodeFromTextEntry *Row = NodeFromTextTable; Row->Keyword != nullptr; Row++) {
    EXPECT_TRUE(Seen.insert(Row->Keyword).second) << Narrow(Row->Keyword);
  }
  EXPECT_EQ(Seen.size(), 86u);
}

// Catches a row wired to the wrong family's parser.
TEST(NodeFromTextTable, EachParserBuildsItsKeywordsNodeKind) {
  for (std::size_t Index = 0; Index < 86; Index++) {
    SCOPED_TRACE(Rows[Index].Keyword);
    // A new pool for each row, so the live counts below belong to one parser call.
    HostPool Pool;
    std::u16string Probe = Utf16(Rows[Index].Probe);
    EFI_DEVICE_PATH_PROTOCOL *Node = NodeFromTextTable[Index].Parser(Probe.data());
    if (Node == nullptr) {
      ADD_FAILURE() << "no node";
      continue;
    }
    EXPECT_EQ(NodeType(Node), Rows[Index].Type);
    EXPECT_EQ(NodeSubType(Node), Rows[Index].SubType);
    EXPECT_GE(NodeLength(Node), 4);
    // The live bytes must equal the length in the node's header, so working memory the parser
    // kept, or a block larger than its node, breaks the equality.
    EXPECT_EQ(Pool.LiveBytes(), NodeLength(Node));
    PoolFree(Node);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
  }
}

}  // namespace
