#include "walk/node_checks.h"

#include "devpath/known_guids.h"
#include "devpath/records.h"

namespace {

// The strings a handler reads up to their terminators.
enum TerminatorRule : UINT8 {
  NoTerminator,
  AsciiAt,     // one ASCII string from Offset
  ThreeAsciiAt,// three consecutive ASCII strings from Offset (AcpiEx)
  WideAt,      // one CHAR16 string from Offset (file path)
};

struct NodeRequirement {
  UINT8 Type;
  UINT8 SubType;
  UINT16 MinLength;  // bytes the handler reads whatever Length says
  TerminatorRule Rule;
  UINT8 StringOffset;
};

// clang-format off
constexpr NodeRequirement Requirements[] = {
    {PciNode::Type,           PciNode::SubType,           PciNode::Size,           NoTerminator, 0},
    {PcCardNode::Type,        PcCardNode::SubType,        PcCardNode::Size,        NoTerminator, 0},
    {MemoryMappedNode::Type,  MemoryMappedNode::SubType,  MemoryMappedNode::Size,  NoTerminator, 0},
    {HardwareDevicePath,      VendorNode::HardwareSubType, VendorNode::MinSize,    NoTerminator, 0},
    {ControllerNode::Type,    ControllerNode::SubType,    ControllerNode::Size,    NoTerminator, 0},
    {BmcNode::Type,           BmcNode::SubType,           BmcNode::Size,           NoTerminator, 0},
    {AcpiNode::Type,          AcpiNode::SubType,          AcpiNode::Size,          NoTerminator, 0},
    {AcpiExNode::Type,        AcpiExNode::SubType,        AcpiExNode::MinSize,     ThreeAsciiAt, AcpiExNode::HidStr},
    {AcpiAdrNode::Type,       AcpiAdrNode::SubType,       AcpiAdrNode::MinSize,    NoTerminator, 0},
    {AtaNode::Type,           AtaNode::SubType,           AtaNode::Size,           NoTerminator, 0},
    {ScsiNode::Type,          ScsiNode::SubType,          ScsiNode::Size,          NoTerminator, 0},
    {FibreNode::Type,         FibreNode::SubType,         FibreNode::Size,         NoTerminator, 0},
    {FibreExNode::Type,       FibreExNode::SubType,       FibreExNode::Size,       NoTerminator, 0},
    {SasExNode::Type,         SasExNode::SubType,         SasExNode::Size,         NoTerminator, 0},
    {NvmeNode::Type,          NvmeNode::SubType,          NvmeNode::Size,          NoTerminator, 0},
    {UfsNode::Type,           UfsNode::SubType,           UfsNode::Size,           NoTerminator, 0},
    {SdNode::Type,            SdNode::SubType,            SdNode::Size,            NoTerminator, 0},
    {EmmcNode::Type,          EmmcNode::SubType,          EmmcNode::Size,          NoTerminator, 0},
    {I1394Node::Type,         I1394Node::SubType,         I1394Node::Size,         NoTerminator, 0},
    {UsbNode::Type,           UsbNode::SubType,           UsbNode::Size,           NoTerminator, 0},
    {UsbWwidNode::Type,       UsbWwidNode::SubType,       UsbWwidNode::MinSize,    NoTerminator, 0},
    {UnitNode::Type,          UnitNode::SubType,          UnitNode::Size,          NoTerminator, 0},
    {UsbClassNode::Type,      UsbClassNode::SubType,      UsbClassNode::Size,      NoTerminator, 0},
    {SataNode::Type,          SataNode::SubType,          SataNode::Size,          NoTerminator, 0},
    {I2oNode::Type,           I2oNode::SubType,           I2oNode::Size,           NoTerminator, 0},
    {MacNode::Type,           MacNode::SubType,           MacNode::Size,           NoTerminator, 0},
    // Gateway and mask (IPv4), prefix and gateway (IPv6) are read only when
    // Length is the full record size.
    {Ipv4Node::Type,          Ipv4Node::SubType,          Ipv4Node::StaticIpAddress + 1, NoTerminator, 0},
    {Ipv6Node::Type,          Ipv6Node::SubType,          Ipv6Node::IpAddressOrigin + 1, NoTerminator, 0},
    {InfinibandNode::Type,    InfinibandNode::SubType,    InfinibandNode::Size,    NoTerminator, 0},
    {UartNode::Type,          UartNode::SubType,          UartNode::Size,          NoTerminator, 0},
    {MessagingDevicePath,     VendorNode::MessagingSubType, VendorNode::MinSize,   NoTerminator, 0},
    {IscsiNode::Type,         IscsiNode::SubType,         IscsiNode::MinSize,      AsciiAt,      IscsiNode::TargetName},
    {VlanNode::Type,          VlanNode::SubType,          VlanNode::Size,          NoTerminator, 0},
    {DnsNode::Type,           DnsNode::SubType,           DnsNode::DnsServerIp,    NoTerminator, 0},
    {UriNode::Type,           UriNode::SubType,           UriNode::MinSize,        NoTerminator, 0},
    {BluetoothNode::Type,     BluetoothNode::SubType,     BluetoothNode::Size,     NoTerminator, 0},
    {WifiNode::Type,          WifiNode::SubType,          WifiNode::Size,          NoTerminator, 0},
    {BluetoothLeNode::Type,   BluetoothLeNode::SubType,   BluetoothLeNode::Size,   NoTerminator, 0},
    {HdNode::Type,            HdNode::SubType,            HdNode::Size,            NoTerminator, 0},
    {CdromNode::Type,         CdromNode::SubType,         CdromNode::Size,         NoTerminator, 0},
    {MediaDevicePath,         VendorNode::MediaSubType,   VendorNode::MinSize,     NoTerminator, 0},
    {MediaProtocolNode::Type, MediaProtocolNode::SubType, MediaProtocolNode::Size, NoTerminator, 0},
    {FilePathNode::Type,      FilePathNode::SubType,      FilePathNode::MinSize,   WideAt,       FilePathNode::PathName},
    {FvNode::Type,            FvNode::SubType,            FvNode::Size,            NoTerminator, 0},
    {FvFileNode::Type,        FvFileNode::SubType,        FvFileNode::Size,        NoTerminator, 0},
    {OffsetNode::Type,        OffsetNode::SubType,        OffsetNode::Size,        NoTerminator, 0},
    {RamDiskNode::Type,       RamDiskNode::SubType,       RamDiskNode::Size,       NoTerminator, 0},
    {BbsNode::Type,           BbsNode::SubType,           BbsNode::MinSize,        AsciiAt,      BbsNode::Description},
    {EndDevicePath,           EndInstanceSubType,         EndNode::Size,           NoTerminator, 0},
};
// clang-format on

constexpr UINTN RequirementCount = sizeof(Requirements) / sizeof(Requirements[0]);
// The rows follow the host table's rows one for one, so a row number here is
// the kind's row there.
static_assert(RequirementCount == NodeKindCount, "one requirement row per to-text table row");
constexpr UINT8 NoRequirement = 0xFF;
constexpr UINTN FamilySlots = 6;  // types 1-5 and the end type
constexpr UINTN SubTypeSlots = 32;

constexpr UINTN FamilySlot(UINT8 Type) {
  return Type >= HardwareDevicePath && Type <= BbsDevicePath ? Type - HardwareDevicePath
         : Type == EndDevicePath                              ? FamilySlots - 1
                                                              : FamilySlots;
}

// The row of Requirements for each (Type, SubType), so that a node's row is
// found without a scan; built at compile time.
struct RequirementIndex {
  UINT8 Row[FamilySlots][SubTypeSlots];
};

constexpr RequirementIndex BuildRequirementIndex() {
  RequirementIndex Index = {};
  for (UINTN Family = 0; Family < FamilySlots; Family++) {
    for (UINTN SubType = 0; SubType < SubTypeSlots; SubType++) {
      Index.Row[Family][SubType] = NoRequirement;
    }
  }
  for (UINTN Row = 0; Row < RequirementCount; Row++) {
    Index.Row[FamilySlot(Requirements[Row].Type)][Requirements[Row].SubType] = static_cast<UINT8>(Row);
  }
  return Index;
}

constexpr bool RequirementsIndexable() {
  for (const NodeRequirement &Row : Requirements) {
    if (FamilySlot(Row.Type) >= FamilySlots || Row.SubType >= SubTypeSlots) {
      return false;
    }
  }
  return RequirementCount < NoRequirement;
}
static_assert(RequirementsIndexable(), "every requirement row must fit the index");

constexpr RequirementIndex RequirementRows = BuildRequirementIndex();

// Offset just past the NUL of the ASCII string at Offset, or 0 when no NUL lies
// before Length.
UINTN AsciiEnd(const VOID *Node, UINTN Offset, UINTN Length) {
  for (; Offset < Length; Offset++) {
    if (ReadU8(Node, Offset) == 0) {
      return Offset + 1;
    }
  }
  return 0;
}

BOOLEAN WideTerminated(const VOID *Node, UINTN Offset, UINTN Length) {
  for (; Offset + 1 < Length; Offset += 2) {
    if (ReadU16(Node, Offset) == 0) {
      return TRUE;
    }
  }
  return FALSE;
}

// The messaging vendor node's short forms read past the GUID.
UINTN VendorShortcutLength(const VOID *Node) {
  const UINT8 *Guid = NodeBytes(Node, VendorNode::Guid);
  if (CompareGuidBytes(Guid, &UartFlowControlGuid) == 0) {
    return UartFlowCtrlNode::Size;
  }
  if (CompareGuidBytes(Guid, &SasDeviceGuid) == 0) {
    return SasNode::Size;
  }
  return VendorNode::MinSize;
}

}  // namespace

namespace {

// The checks past the minimum length: the vendor short forms' lengths and the
// terminators. Out of line, so that the common node kinds, which need neither,
// take a short path.
__attribute__((noinline)) BOOLEAN NodeFitsStrings(const EFI_DEVICE_PATH_PROTOCOL *Node,
                                                  const NodeRequirement &Row, UINTN Length,
                                                  BOOLEAN AllowShortcuts) {
  if (NodeType(Node) == MessagingDevicePath && NodeSubType(Node) == VendorNode::MessagingSubType &&
      AllowShortcuts && Length < VendorShortcutLength(Node)) {
    return FALSE;
  }
  switch (Row.Rule) {
    case NoTerminator:
      return TRUE;
    case AsciiAt:
      return AsciiEnd(Node, Row.StringOffset, Length) != 0;
    case ThreeAsciiAt: {
      UINTN Offset = Row.StringOffset;
      for (int String = 0; String < 3; String++) {
        Offset = AsciiEnd(Node, Offset, Length);
        if (Offset == 0) {
          return FALSE;
        }
      }
      return TRUE;
    }
    case WideAt:
      return WideTerminated(Node, Row.StringOffset, Length);
  }
  return FALSE;
}

}  // namespace

UINTN NodeHandlerRow(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts) {
  const UINT8 Type = NodeType(Node);
  const UINT8 SubType = NodeSubType(Node);
  const UINTN Family = FamilySlot(Type);
  // A kind this table does not know: the walker writes the generic form.
  if (Family >= FamilySlots || SubType >= SubTypeSlots) {
    return NoNodeKind;
  }
  const UINT8 RowIndex = RequirementRows.Row[Family][SubType];
  if (RowIndex == NoRequirement) {
    return NoNodeKind;
  }
  const NodeRequirement &Row = Requirements[RowIndex];
  const UINTN Length = NodeLength(Node);
  if (Length < Row.MinLength) {
    return NoNodeKind;
  }
  // Only the messaging vendor node's short forms and the string kinds need
  // more than the minimum length.
  const BOOLEAN MessagingVendor =
      Type == MessagingDevicePath && SubType == VendorNode::MessagingSubType;
  if ((Row.Rule != NoTerminator || MessagingVendor) &&
      !NodeFitsStrings(Node, Row, Length, AllowShortcuts)) {
    return NoNodeKind;
  }
  return RowIndex;
}

BOOLEAN NodeFitsHandler(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts) {
  return NodeHandlerRow(Node, AllowShortcuts) != NoNodeKind;
}
