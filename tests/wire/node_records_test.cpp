// Device path node layouts as the published definitions give them: the header
// values of every kind, the Length written for it, and the byte offset of every
// field, header included.
#include <gtest/gtest.h>

#include "devpath/records.h"

namespace {

// Compares constants of the device path records with literal numbers, one table row per constant.
// Each test fills a local array with rows of a label, the value the records give and the number
// expected, then passes both ends of the array to one checking loop. Macros write the repetitive
// rows and build the label from the same tokens as the value, so a failure names the constant it
// concerns. The tests share no state and can run in any order. A new record needs rows in both the
// length table and the offset table to be covered.
struct ValueRow {
  // Streamed into the failure message. One statement checks all the rows, so its source position
  // alone cannot tell which constant is off.
  const char *Name;
  // UINTN lets type bytes, lengths, offsets and masks share one table. The rows are
  // brace-initialised, so a constant that does not fit, such as a negative one, is rejected at
  // compile time instead of wrapping.
  UINTN Actual;
  UINTN Expected;
};

// End points one past the last row. Equal pointers check nothing and pass.
void CheckRows(const ValueRow *Begin, const ValueRow *End) {
  for (const ValueRow *Row = Begin; Row != End; ++Row) {
    // EXPECT_EQ records a failure and carries on, so one run reports each wrong row and not just
    // the first.
    EXPECT_EQ(Row->Actual, Row->Expected) << Row->Name;
  }
}

// Expands to three rows with no comma after the last one; the place of use supplies it.
// HEADER(PciNode, 0x01, 0x01, 6) gives rows labelled "PciNode type", "PciNode sub-type" and
// "PciNode length". R must define Type, SubType and Size.
#define HEADER(R, T, S, L) \
  {#R " type", R::Type, T}, {#R " sub-type", R::SubType, S}, {#R " length", R::Size, L}
// For records that give a MinSize instead of a fixed Size because their tail varies in length. The
// minimum may include part of that tail: the IscsiNode name starts at 18 and MinSize is 19, while
// for UriNode both numbers are 4, so the header alone is long enough.
#define HEADER_MIN(R, T, S, L) \
  {#R " type", R::Type, T}, {#R " sub-type", R::SubType, S}, {#R " length", R::MinSize, L}
// Reads a constant R::F and labels it with its own name, so it serves sizes and bit masks as well
// as offsets; O is simply the number expected.
#define FIELD(R, F, O) {#R "::" #F, R::F, O}

TEST(WireNodeRecords, FamiliesAndHeader) {
  // The two end sub-types, 0x01 and 0xFF, tell the end of one instance from the end of the whole
  // path under the same type 0x7F. EndNode has no payload, so its length equals the header size.
  // 65535 is the most a 16-bit Length can hold. In the PNP0A03 row the product number 0x0A03 fills
  // the upper 16 bits and the EISA id 0x41D0 the lower 16, giving 0x0A0341D0.
  const ValueRow Rows[] = {
      {"hardware", HardwareDevicePath, 0x01},
      {"ACPI", AcpiDevicePath, 0x02},
      {"messaging", MessagingDevicePath, 0x03},
      {"media", MediaDevicePath, 0x04},
      {"BBS", BbsDevicePath, 0x05},
      {"end", EndDevicePath, 0x7F},
      {"end of instance", EndInstanceSubType, 0x01},
      {"end of path", EndEntireSubType, 0xFF},
      {"header size", NodeHeaderSize, 4},
      {"largest node", MaxNodeLength, 65535},
      {"EndNode type", EndNode::Type, 0x7F},
      {"EndNode length", EndNode::Size, 4},
      {"PNP EISA id", PnpEisaId, 0x41D0},
      {"PNP0A03", EisaPnpId(0x0A03), 0x0A0341D0},
  };
  // The bounds come from the array type, so an added row is checked without a count to keep in
  // step.
  CheckRows(std::begin(Rows), std::end(Rows));
}

TEST(WireNodeRecords, TypeSubTypeAndLength) {
  // Lengths include the 4-byte header. UartFlowCtrlNode and SasNode have length rows only: their
  // own fields start at 20, where the vendor data of a VendorNode starts, so the 24 and 44 include
  // the header and the 16-byte GUID.
  const ValueRow Rows[] = {
      HEADER(PciNode, 0x01, 0x01, 6),
      HEADER(PcCardNode, 0x01, 0x02, 5),
      HEADER(MemoryMappedNode, 0x01, 0x03, 24),
      HEADER(ControllerNode, 0x01, 0x05, 8),
      HEADER(BmcNode, 0x01, 0x06, 13),
      HEADER(AcpiNode, 0x02, 0x01, 12),
      HEADER_MIN(AcpiExNode, 0x02, 0x02, 19),
      HEADER_MIN(AcpiAdrNode, 0x02, 0x03, 8),
      HEADER(AtaNode, 0x03, 0x01, 8),
      HEADER(ScsiNode, 0x03, 0x02, 8),
      HEADER(FibreNode, 0x03, 0x03, 24),
      HEADER(I1394Node, 0x03, 0x04, 16),
      HEADER(UsbNode, 0x03, 0x05, 6),
      HEADER(I2oNode, 0x03, 0x06, 8),
      HEADER(InfinibandNode, 0x03, 0x09, 48),
      HEADER(MacNode, 0x03, 0x0B, 37),
      HEADER(Ipv4Node, 0x03, 0x0C, 27),
      HEADER(Ipv6Node, 0x03, 0x0D, 60),
      HEADER(UartNode, 0x03, 0x0E, 19),
      HEADER(UsbClassNode, 0x03, 0x0F, 11),
      HEADER_MIN(UsbWwidNode, 0x03, 0x10, 10),
      HEADER(UnitNode, 0x03, 0x11, 5),
      HEADER(SataNode, 0x03, 0x12, 10),
      HEADER_MIN(IscsiNode, 0x03, 0x13, 19),
      HEADER(VlanNode, 0x03, 0x14, 6),
      HEADER(FibreExNode, 0x03, 0x15, 24),
      HEADER(SasExNode, 0x03, 0x16, 24),
      HEADER(NvmeNode, 0x03, 0x17, 16),
      HEADER_MIN(UriNode, 0x03, 0x18, 4),
      HEADER(UfsNode, 0x03, 0x19, 6),
      HEADER(SdNode, 0x03, 0x1A, 5),
      HEADER(BluetoothNode, 0x03, 0x1B, 10),
      HEADER(WifiNode, 0x03, 0x1C, 36),
      HEADER(EmmcNode, 0x03, 0x1D, 5),
      HEADER(BluetoothLeNode, 0x03, 0x1E, 11),
      HEADER_MIN(DnsNode, 0x03, 0x1F, 21),
      HEADER(HdNode, 0x04, 0x01, 42),
      HEADER(CdromNode, 0x04, 0x02, 24),
      HEADER_MIN(FilePathNode, 0x04, 0x04, 6),
      HEADER(MediaProtocolNode, 0x04, 0x05, 20),
      HEADER(FvFileNode, 0x04, 0x06, 20),
      HEADER(FvNode, 0x04, 0x07, 20),
      HEADER(OffsetNode, 0x04, 0x08, 24),
      HEADER(RamDiskNode, 0x04, 0x09, 38),
      HEADER_MIN(BbsNode, 0x05, 0x01, 9),
      // Vendor nodes: one layout, three sub-types.
      {"VendorNode hardware sub-type", VendorNode::HardwareSubType, 0x04},
      {"VendorNode messaging sub-type", VendorNode::MessagingSubType, 0x0A},
      {"VendorNode media sub-type", VendorNode::MediaSubType, 0x03},
      {"VendorNode length", VendorNode::MinSize, 20},
      {"UartFlowCtrlNode length", UartFlowCtrlNode::Size, 24},
      {"SasNode length", SasNode::Size, 44},
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

// Offsets are pinned apart from the lengths, yet the two must agree: the Ipv4Node SubnetMask
// starts at 23 and takes 4 bytes, which gives the length 27 in the table above.
TEST(WireNodeRecords, FieldOffsets) {
  // Fields are packed, so some sit off their natural alignment, such as the 8-byte RamDiskNode
  // EndingAddress at 12; an ordinary struct would place them elsewhere. Three rows hold sizes and
  // not offsets: MacAddressSize, SsIdSize and ServerSize. They tie in with the rest: 4 + 32 is 36,
  // the MacNode IfType offset and the WifiNode length, and 5 + 16 is 21, the DnsNode minimum.
  const ValueRow Rows[] = {
      FIELD(PciNode, Function, 4), FIELD(PciNode, Device, 5),
      FIELD(PcCardNode, FunctionNumber, 4),
      FIELD(MemoryMappedNode, MemoryType, 4), FIELD(MemoryMappedNode, StartingAddress, 8),
      FIELD(MemoryMappedNode, EndingAddress, 16),
      FIELD(VendorNode, Guid, 4), FIELD(VendorNode, VendorData, 20),
      FIELD(ControllerNode, ControllerNumber, 4),
      FIELD(BmcNode, InterfaceType, 4), FIELD(BmcNode, BaseAddress, 5),
      FIELD(AcpiNode, Hid, 4), FIELD(AcpiNode, Uid, 8),
      FIELD(AcpiExNode, Hid, 4), FIELD(AcpiExNode, Uid, 8), FIELD(AcpiExNode, Cid, 12),
      FIELD(AcpiExNode, HidStr, 16),
      FIELD(AcpiAdrNode, Adr, 4),
      FIELD(AtaNode, PrimarySecondary, 4), FIELD(AtaNode, SlaveMaster, 5), FIELD(AtaNode, Lun, 6),
      FIELD(ScsiNode, Pun, 4), FIELD(ScsiNode, Lun, 6),
      FIELD(FibreNode, Reserved, 4), FIELD(FibreNode, Wwn, 8), FIELD(FibreNode, Lun, 16),
      FIELD(I1394Node, Reserved, 4), FIELD(I1394Node, Guid, 8),
      FIELD(UsbNode, ParentPortNumber, 4), FIELD(UsbNode, InterfaceNumber, 5),
      FIELD(I2oNode, Tid, 4),
      FIELD(InfinibandNode, ResourceFlags, 4), FIELD(InfinibandNode, PortGid, 8),
      FIELD(InfinibandNode, ServiceId, 24), FIELD(InfinibandNode, TargetPortId, 32),
      FIELD(InfinibandNode, DeviceId, 40),
      FIELD(UartFlowCtrlNode, FlowControlMap, 20),
      FIELD(SasNode, Reserved, 20), FIELD(SasNode, SasAddress, 24), FIELD(SasNode, Lun, 32),
      FIELD(SasNode, DeviceTopology, 40), FIELD(SasNode, RelativeTargetPort, 42),
      FIELD(MacNode, MacAddress, 4), FIELD(MacNode, IfType, 36), FIELD(MacNode, MacAddressSize, 32),
      FIELD(Ipv4Node, LocalIpAddress, 4), FIELD(Ipv4Node, RemoteIpAddress, 8),
      FIELD(Ipv4Node, LocalPort, 12), FIELD(Ipv4Node, RemotePort, 14),
      FIELD(Ipv4Node, Protocol, 16), FIELD(Ipv4Node, StaticIpAddress, 18),
      FIELD(Ipv4Node, GatewayIpAddress, 19), FIELD(Ipv4Node, SubnetMask, 23),
      FIELD(Ipv6Node, LocalIpAddress, 4), FIELD(Ipv6Node, RemoteIpAddress, 20),
      FIELD(Ipv6Node, LocalPort, 36), FIELD(Ipv6Node, RemotePort, 38),
      FIELD(Ipv6Node, Protocol, 40), FIELD(Ipv6Node, IpAddressOrigin, 42),
      FIELD(Ipv6Node, PrefixLength, 43), FIELD(Ipv6Node, GatewayIpAddress, 44),
      FIELD(UartNode, Reserved, 4), FIELD(UartNode, BaudRate, 8), FIELD(UartNode, DataBits, 16),
      FIELD(UartNode, Parity, 17), FIELD(UartNode, StopBits, 18),
      FIELD(UsbClassNode, VendorId, 4), FIELD(UsbClassNode, ProductId, 6),
      FIELD(UsbClassNode, DeviceClass, 8), FIELD(UsbClassNode, DeviceSubClass, 9),
      FIELD(UsbClassNode, DeviceProtocol, 10),
      FIELD(UsbWwidNode, InterfaceNumber, 4), FIELD(UsbWwidNode, VendorId, 6),
      FIELD(UsbWwidNode, ProductId, 8), FIELD(UsbWwidNode, SerialNumber, 10),
      FIELD(UnitNode, Lun, 4),
      FIELD(SataNode, HbaPortNumber, 4), FIELD(SataNode, PortMultiplierPortNumber, 6),
      FIELD(SataNode, Lun, 8),
      FIELD(IscsiNode, NetworkProtocol, 4), FIELD(IscsiNode, LoginOption, 6),
      FIELD(IscsiNode, Lun, 8), FIELD(IscsiNode, TargetPortalGroupTag, 16),
      FIELD(IscsiNode, TargetName, 18),
      FIELD(VlanNode, VlanId, 4),
      FIELD(FibreExNode, Reserved, 4), FIELD(FibreExNode, Wwn, 8), FIELD(FibreExNode, Lun, 16),
      FIELD(SasExNode, SasAddress, 4), FIELD(SasExNode, Lun, 12),
      FIELD(SasExNode, DeviceTopology, 20), FIELD(SasExNode, RelativeTargetPort, 22),
      FIELD(NvmeNode, NamespaceId, 4), FIELD(NvmeNode, Eui64, 8),
      FIELD(UriNode, Uri, 4),
      FIELD(UfsNode, Pun, 4), FIELD(UfsNode, Lun, 5),
      FIELD(SdNode, SlotNumber, 4),
      FIELD(BluetoothNode, BdAddr, 4),
      FIELD(WifiNode, SsId, 4), FIELD(WifiNode, SsIdSize, 32),
      FIELD(EmmcNode, SlotNumber, 4),
      FIELD(BluetoothLeNode, BdAddr, 4), FIELD(BluetoothLeNode, AddressType, 10),
      FIELD(DnsNode, IsIpv6, 4), FIELD(DnsNode, DnsServerIp, 5), FIELD(DnsNode, ServerSize, 16),
      FIELD(HdNode, PartitionNumber, 4), FIELD(HdNode, PartitionStart, 8),
      FIELD(HdNode, PartitionSize, 16), FIELD(HdNode, Signature, 24), FIELD(HdNode, MbrType, 40),
      FIELD(HdNode, SignatureType, 41),
      FIELD(CdromNode, BootEntry, 4), FIELD(CdromNode, PartitionStart, 8),
      FIELD(CdromNode, PartitionSize, 16),
      FIELD(FilePathNode, PathName, 4),
      FIELD(MediaProtocolNode, Protocol, 4),
      FIELD(FvFileNode, FvFileName, 4),
      FIELD(FvNode, FvName, 4),
      FIELD(OffsetNode, Reserved, 4), FIELD(OffsetNode, StartingOffset, 8),
      FIELD(OffsetNode, EndingOffset, 16),
      FIELD(RamDiskNode, StartingAddress, 4), FIELD(RamDiskNode, EndingAddress, 12),
      FIELD(RamDiskNode, TypeGuid, 20), FIELD(RamDiskNode, Instance, 36),
      FIELD(BbsNode, DeviceType, 4), FIELD(BbsNode, StatusFlag, 6), FIELD(BbsNode, Description, 8),
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

// The SAS device and topology word: bit positions of the published layout.
TEST(WireNodeRecords, SasTopologyBits) {
  // The rows mix masks, values and a shift. The masks 0x0F, 0x10, 0x20, 0x40 and 0x80 do not
  // overlap and together fill the low byte, so the bay part starts at bit 8. DeviceOnly and
  // DeviceAndBay are values that fit inside KindMask, not flags. For example, 0x0352 has kind 2,
  // the Sata and Expanded bits set, and 3 above the shift.
  const ValueRow Rows[] = {
      FIELD(SasTopology, KindMask, 0x000F), FIELD(SasTopology, Sata, 0x0010),
      FIELD(SasTopology, External, 0x0020), FIELD(SasTopology, Expanded, 0x0040),
      FIELD(SasTopology, Raw, 0x0080),      FIELD(SasTopology, DeviceOnly, 1),
      FIELD(SasTopology, DeviceAndBay, 2),  FIELD(SasTopology, BayShift, 8),
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

}  // namespace
