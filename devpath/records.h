// Binary layout of every device path node kind that the two dispatch tables
// know. Each record gives its header values, the Length the from-text side
// writes (Size, or MinSize for records with a variable tail) and the byte offset
// of every field, header included. Read and write fields with the accessors of
// uefi/unaligned.h and devpath/node.h; nothing here is aligned.
#pragma once

#include "devpath/node.h"

// ---- Hardware (Type 0x01) -------------------------------------------------

struct PciNode {
  static constexpr UINT8 Type = HardwareDevicePath, SubType = 0x01;
  static constexpr UINT16 Size = 6;
  static constexpr UINTN Function = 4, Device = 5;  // stored function first
};

struct PcCardNode {
  static constexpr UINT8 Type = HardwareDevicePath, SubType = 0x02;
  static constexpr UINT16 Size = 5;
  static constexpr UINTN FunctionNumber = 4;
};

struct MemoryMappedNode {
  static constexpr UINT8 Type = HardwareDevicePath, SubType = 0x03;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN MemoryType = 4, StartingAddress = 8, EndingAddress = 16;
};

// Hardware (1,4), messaging (3,10) and media (4,3) vendor nodes share it.
struct VendorNode {
  static constexpr UINT8 HardwareSubType = 0x04, MessagingSubType = 0x0A, MediaSubType = 0x03;
  static constexpr UINT16 MinSize = 20;
  static constexpr UINTN Guid = 4, VendorData = 20;
};

struct ControllerNode {
  static constexpr UINT8 Type = HardwareDevicePath, SubType = 0x05;
  static constexpr UINT16 Size = 8;
  static constexpr UINTN ControllerNumber = 4;
};

struct BmcNode {
  static constexpr UINT8 Type = HardwareDevicePath, SubType = 0x06;
  static constexpr UINT16 Size = 13;
  static constexpr UINTN InterfaceType = 4, BaseAddress = 5;  // u64 at an odd offset
};

// ---- ACPI (Type 0x02) -----------------------------------------------------

// Hid and Cid are EISA-compressed: bits 10-14, 5-9 and 0-4 hold three letters
// (code - 0x40), bits 16-31 the product number. "PNP" is 0x41D0.
constexpr UINT32 PnpEisaId = 0x41D0;
constexpr UINT32 EisaPnpId(UINT32 Product) { return (Product << 16) | PnpEisaId; }

struct AcpiNode {
  static constexpr UINT8 Type = AcpiDevicePath, SubType = 0x01;
  static constexpr UINT16 Size = 12;
  static constexpr UINTN Hid = 4, Uid = 8;
};

// Strings stored HID, UID, CID (the text lists HID, CID, UID), each NUL-ended.
struct AcpiExNode {
  static constexpr UINT8 Type = AcpiDevicePath, SubType = 0x02;
  static constexpr UINT16 MinSize = 19;
  static constexpr UINTN Hid = 4, Uid = 8, Cid = 12, HidStr = 16;
};

struct AcpiAdrNode {
  static constexpr UINT8 Type = AcpiDevicePath, SubType = 0x03;
  static constexpr UINT16 MinSize = 8;  // 4 + 4n, n >= 1
  static constexpr UINTN Adr = 4;
};

// ---- Messaging (Type 0x03) ------------------------------------------------

struct AtaNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x01;
  static constexpr UINT16 Size = 8;
  static constexpr UINTN PrimarySecondary = 4, SlaveMaster = 5, Lun = 6;
};

struct ScsiNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x02;
  static constexpr UINT16 Size = 8;
  static constexpr UINTN Pun = 4, Lun = 6;
};

struct FibreNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x03;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN Reserved = 4, Wwn = 8, Lun = 16;
};

struct I1394Node {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x04;
  static constexpr UINT16 Size = 16;
  static constexpr UINTN Reserved = 4, Guid = 8;  // Guid is a u64
};

struct UsbNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x05;
  static constexpr UINT16 Size = 6;
  static constexpr UINTN ParentPortNumber = 4, InterfaceNumber = 5;
};

struct I2oNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x06;
  static constexpr UINT16 Size = 8;
  static constexpr UINTN Tid = 4;
};

struct InfinibandNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x09;
  static constexpr UINT16 Size = 48;
  static constexpr UINTN ResourceFlags = 4, PortGid = 8, ServiceId = 24, TargetPortId = 32,
                         DeviceId = 40;
};

// Messaging vendor node carrying the UART flow control GUID.
struct UartFlowCtrlNode {
  static constexpr UINT16 Size = 24;
  static constexpr UINTN FlowControlMap = 20;
};

// The device and topology word of SasNode and SasExNode: bits 0-3 the kind
// (0 none, 1 device only, 2 device and drive bay, others shown raw), bit 4 SATA,
// bit 5 external, bit 6 through an expander, bit 7 shown raw, bits 8-15 the
// drive bay number minus 1.
struct SasTopology {
  static constexpr UINT16 KindMask = 0x000F, Sata = 0x0010, External = 0x0020,
                          Expanded = 0x0040, Raw = 0x0080;
  static constexpr UINT16 DeviceOnly = 1, DeviceAndBay = 2;
  static constexpr UINT16 BayShift = 8;
};

// Messaging vendor node carrying the SAS device GUID.
struct SasNode {
  static constexpr UINT16 Size = 44;
  static constexpr UINTN Reserved = 20, SasAddress = 24, Lun = 32, DeviceTopology = 40,
                         RelativeTargetPort = 42;
};

struct MacNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x0B;
  static constexpr UINT16 Size = 37;
  static constexpr UINTN MacAddress = 4, IfType = 36;
  static constexpr UINTN MacAddressSize = 32;
};

// Gateway and mask are present only when Length is exactly Size.
struct Ipv4Node {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x0C;
  static constexpr UINT16 Size = 27;
  static constexpr UINTN LocalIpAddress = 4, RemoteIpAddress = 8, LocalPort = 12,
                         RemotePort = 14, Protocol = 16, StaticIpAddress = 18,
                         GatewayIpAddress = 19, SubnetMask = 23;
};

// PrefixLength and gateway are present only when Length is exactly Size.
struct Ipv6Node {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x0D;
  static constexpr UINT16 Size = 60;
  static constexpr UINTN LocalIpAddress = 4, RemoteIpAddress = 20, LocalPort = 36,
                         RemotePort = 38, Protocol = 40, IpAddressOrigin = 42,
                         PrefixLength = 43, GatewayIpAddress = 44;
};

struct UartNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x0E;
  static constexpr UINT16 Size = 19;
  static constexpr UINTN Reserved = 4, BaudRate = 8, DataBits = 16, Parity = 17, StopBits = 18;
};

struct UsbClassNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x0F;
  static constexpr UINT16 Size = 11;
  static constexpr UINTN VendorId = 4, ProductId = 6, DeviceClass = 8, DeviceSubClass = 9,
                         DeviceProtocol = 10;
};

// SerialNumber: (Length - 10) / 2 CHAR16 characters, no terminator required.
struct UsbWwidNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x10;
  static constexpr UINT16 MinSize = 10;
  static constexpr UINTN InterfaceNumber = 4, VendorId = 6, ProductId = 8, SerialNumber = 10;
};

struct UnitNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x11;
  static constexpr UINT16 Size = 5;
  static constexpr UINTN Lun = 4;
};

struct SataNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x12;
  static constexpr UINT16 Size = 10;
  static constexpr UINTN HbaPortNumber = 4, PortMultiplierPortNumber = 6, Lun = 8;
};

// Lun is 8 bytes, most significant first; TargetName an ASCII string.
struct IscsiNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x13;
  static constexpr UINT16 MinSize = 19;
  static constexpr UINTN NetworkProtocol = 4, LoginOption = 6, Lun = 8,
                         TargetPortalGroupTag = 16, TargetName = 18;
};

struct VlanNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x14;
  static constexpr UINT16 Size = 6;
  static constexpr UINTN VlanId = 4;
};

// Wwn and Lun are 8 bytes each, most significant first.
struct FibreExNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x15;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN Reserved = 4, Wwn = 8, Lun = 16;
};

// SasAddress and Lun are 8 bytes each, most significant first.
struct SasExNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x16;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN SasAddress = 4, Lun = 12, DeviceTopology = 20, RelativeTargetPort = 22;
};

// Eui64's text lists the bytes from offset 15 down to offset 8.
struct NvmeNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x17;
  static constexpr UINT16 Size = 16;
  static constexpr UINTN NamespaceId = 4, Eui64 = 8;
};

// Uri: Length - 4 ASCII characters, no terminator.
struct UriNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x18;
  static constexpr UINT16 MinSize = 4;
  static constexpr UINTN Uri = 4;
};

struct UfsNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x19;
  static constexpr UINT16 Size = 6;
  static constexpr UINTN Pun = 4, Lun = 5;
};

struct SdNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1A;
  static constexpr UINT16 Size = 5;
  static constexpr UINTN SlotNumber = 4;
};

struct BluetoothNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1B;
  static constexpr UINT16 Size = 10;
  static constexpr UINTN BdAddr = 4;  // 6 bytes, shown in stored order
};

// SsId: 32 ASCII bytes, zero-filled; a 32-character name has no terminator.
struct WifiNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1C;
  static constexpr UINT16 Size = 36;
  static constexpr UINTN SsId = 4;
  static constexpr UINTN SsIdSize = 32;
};

struct EmmcNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1D;
  static constexpr UINT16 Size = 5;
  static constexpr UINTN SlotNumber = 4;
};

struct BluetoothLeNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1E;
  static constexpr UINT16 Size = 11;
  static constexpr UINTN BdAddr = 4, AddressType = 10;
};

// Length 5 + 16n, n >= 1; an IPv4 server takes the first 4 bytes of its slot.
struct DnsNode {
  static constexpr UINT8 Type = MessagingDevicePath, SubType = 0x1F;
  static constexpr UINT16 MinSize = 21;
  static constexpr UINTN IsIpv6 = 4, DnsServerIp = 5;
  static constexpr UINTN ServerSize = 16;
};

// ---- Media (Type 0x04) ----------------------------------------------------

struct HdNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x01;
  static constexpr UINT16 Size = 42;
  static constexpr UINTN PartitionNumber = 4, PartitionStart = 8, PartitionSize = 16,
                         Signature = 24, MbrType = 40, SignatureType = 41;
};

struct CdromNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x02;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN BootEntry = 4, PartitionStart = 8, PartitionSize = 16;
};

// PathName: CHAR16 text and its NUL; Length 4 + 2(n + 1).
struct FilePathNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x04;
  static constexpr UINT16 MinSize = 6;
  static constexpr UINTN PathName = 4;
};

struct MediaProtocolNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x05;
  static constexpr UINT16 Size = 20;
  static constexpr UINTN Protocol = 4;
};

struct FvFileNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x06;
  static constexpr UINT16 Size = 20;
  static constexpr UINTN FvFileName = 4;
};

struct FvNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x07;
  static constexpr UINT16 Size = 20;
  static constexpr UINTN FvName = 4;
};

struct OffsetNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x08;
  static constexpr UINT16 Size = 24;
  static constexpr UINTN Reserved = 4, StartingOffset = 8, EndingOffset = 16;
};

// StartingAddress and EndingAddress are u64 at offsets 4 and 12.
struct RamDiskNode {
  static constexpr UINT8 Type = MediaDevicePath, SubType = 0x09;
  static constexpr UINT16 Size = 38;
  static constexpr UINTN StartingAddress = 4, EndingAddress = 12, TypeGuid = 20, Instance = 36;
};

// ---- BBS (Type 0x05) ------------------------------------------------------

struct BbsNode {
  static constexpr UINT8 Type = BbsDevicePath, SubType = 0x01;
  static constexpr UINT16 MinSize = 9;
  static constexpr UINTN DeviceType = 4, StatusFlag = 6, Description = 8;
};

// ---- End (Type 0x7F) ------------------------------------------------------

struct EndNode {
  static constexpr UINT8 Type = EndDevicePath;
  static constexpr UINT16 Size = 4;
};
