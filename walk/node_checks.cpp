#include "walk/node_checks.h"

#include "devpath/known_guids.h"
#include "devpath/records.h"
#include "walk/string_read_back.h"

namespace {

// The string fields a handler writes as text. Each rule's check (see
// walk/string_read_back.h) is TRUE when the handler may read the string and its
// text reads back into the same bytes; a node that fails it is written in the
// generic form.
enum StringRule : UINT8 {
  NoString,
  AsciiParam,    // one NUL-terminated ASCII string from Offset, ending the node
  AcpiExStrings, // three NUL-terminated ASCII strings from Offset, ending the node
  AsciiToEnd,    // ASCII from Offset to Length, no terminator (URI)
  AsciiField,    // ASCII in the zero-filled 32-byte field at Offset (Wi-Fi SSID)
  WideToEnd,     // CHAR16 units from Offset to Length, no terminator (USB WWID serial)
  BarePath,      // NUL-terminated CHAR16 path from Offset that is the node's whole text
};

struct NodeRequirement {
  UINT8 Type;
  UINT8 SubType;
  UINT16 MinLength;  // bytes the handler reads whatever Length says
  StringRule Rule;
  UINT8 StringOffset;
};

// clang-format off
constexpr NodeRequirement Requirements[] = {
    {PciNode::Type,           PciNode::SubType,           PciNode::Size,           NoString,      0},
    {PcCardNode::Type,        PcCardNode::SubType,        PcCardNode::Size,        NoString,      0},
    {MemoryMappedNode::Type,  MemoryMappedNode::SubType,  MemoryMappedNode::Size,  NoString,      0},
    {HardwareDevicePath,      VendorNode::HardwareSubType, VendorNode::MinSize,    NoString,      0},
    {ControllerNode::Type,    ControllerNode::SubType,    ControllerNode::Size,    NoString,      0},
    {BmcNode::Type,           BmcNode::SubType,           BmcNode::Size,           NoString,      0},
    {AcpiNode::Type,          AcpiNode::SubType,          AcpiNode::Size,          NoString,      0},
    {AcpiExNode::Type,        AcpiExNode::SubType,        AcpiExNode::MinSize,     AcpiExStrings, AcpiExNode::HidStr},
    {AcpiAdrNode::Type,       AcpiAdrNode::SubType,       AcpiAdrNode::MinSize,    NoString,      0},
    {AtaNode::Type,           AtaNode::SubType,           AtaNode::Size,           NoString,      0},
    {ScsiNode::Type,          ScsiNode::SubType,          ScsiNode::Size,          NoString,      0},
    {FibreNode::Type,         FibreNode::SubType,         FibreNode::Size,         NoString,      0},
    {FibreExNode::Type,       FibreExNode::SubType,       FibreExNode::Size,       NoString,      0},
    {SasExNode::Type,         SasExNode::SubType,         SasExNode::Size,         NoString,      0},
    {NvmeNode::Type,          NvmeNode::SubType,          NvmeNode::Size,          NoString,      0},
    {UfsNode::Type,           UfsNode::SubType,           UfsNode::Size,           NoString,      0},
    {SdNode::Type,            SdNode::SubType,            SdNode::Size,            NoString,      0},
    {EmmcNode::Type,          EmmcNode::SubType,          EmmcNode::Size,          NoString,      0},
    {I1394Node::Type,         I1394Node::SubType,         I1394Node::Size,         NoString,      0},
    {UsbNode::Type,           UsbNode::SubType,           UsbNode::Size,           NoString,      0},
    {UsbWwidNode::Type,       UsbWwidNode::SubType,       UsbWwidNode::MinSize,    WideToEnd,     UsbWwidNode::SerialNumber},
    {UnitNode::Type,          UnitNode::SubType,          UnitNode::Size,          NoString,      0},
    {UsbClassNode::Type,      UsbClassNode::SubType,      UsbClassNode::Size,      NoString,      0},
    {SataNode::Type,          SataNode::SubType,          SataNode::Size,          NoString,      0},
    {I2oNode::Type,           I2oNode::SubType,           I2oNode::Size,           NoString,      0},
    {MacNode::Type,           MacNode::SubType,           MacNode::Size,           NoString,      0},
    // Gateway and mask (IPv4), prefix and gateway (IPv6) are read only when
    // Length is the full record size.
    {Ipv4Node::Type,          Ipv4Node::SubType,          Ipv4Node::StaticIpAddress + 1, NoString,      0},
    {Ipv6Node::Type,          Ipv6Node::SubType,          Ipv6Node::IpAddressOrigin + 1, NoString,      0},
    {InfinibandNode::Type,    InfinibandNode::SubType,    InfinibandNode::Size,    NoString,      0},
    {UartNode::Type,          UartNode::SubType,          UartNode::Size,          NoString,      0},
    {MessagingDevicePath,     VendorNode::MessagingSubType, VendorNode::MinSize,   NoString,      0},
    {IscsiNode::Type,         IscsiNode::SubType,         IscsiNode::MinSize,      AsciiParam,    IscsiNode::TargetName},
    {VlanNode::Type,          VlanNode::SubType,          VlanNode::Size,          NoString,      0},
    {DnsNode::Type,           DnsNode::SubType,           DnsNode::DnsServerIp,    NoString,      0},
    {UriNode::Type,           UriNode::SubType,           UriNode::MinSize,        AsciiToEnd,    UriNode::Uri},
    {BluetoothNode::Type,     BluetoothNode::SubType,     BluetoothNode::Size,     NoString,      0},
    {WifiNode::Type,          WifiNode::SubType,          WifiNode::Size,          AsciiField,    WifiNode::SsId},
    {BluetoothLeNode::Type,   BluetoothLeNode::SubType,   BluetoothLeNode::Size,   NoString,      0},
    {HdNode::Type,            HdNode::SubType,            HdNode::Size,            NoString,      0},
    {CdromNode::Type,         CdromNode::SubType,         CdromNode::Size,         NoString,      0},
    {MediaDevicePath,         VendorNode::MediaSubType,   VendorNode::MinSize,     NoString,      0},
    {MediaProtocolNode::Type, MediaProtocolNode::SubType, MediaProtocolNode::Size, NoString,      0},
    {FilePathNode::Type,      FilePathNode::SubType,      FilePathNode::MinSize,   BarePath,      FilePathNode::PathName},
    {FvNode::Type,            FvNode::SubType,            FvNode::Size,            NoString,      0},
    {FvFileNode::Type,        FvFileNode::SubType,        FvFileNode::Size,        NoString,      0},
    {OffsetNode::Type,        OffsetNode::SubType,        OffsetNode::Size,        NoString,      0},
    {RamDiskNode::Type,       RamDiskNode::SubType,       RamDiskNode::Size,       NoString,      0},
    {BbsNode::Type,           BbsNode::SubType,           BbsNode::MinSize,        AsciiParam,    BbsNode::Description},
    {EndDevicePath,           EndInstanceSubType,         EndNode::Size,           NoString,      0},
};
// clang-format on

static_assert(WifiNode::SsId + WifiNode::SsIdSize <= WifiNode::Size,
              "the SSID field lies within the length the Wi-Fi row requires");

constexpr UINTN RequirementCount = sizeof(Requirements) / sizeof(Requirements[0]);
// The rows follow the host table's rows one for one, so a row number here is
// the kind's row there.
static_assert(RequirementCount == NodeKindCount, "one requirement row per to-text table row");

// Whether a row needs more than its minimum length: a string rule, or the
// messaging vendor node's short forms.
consteval BOOLEAN NeedsMoreChecks(const NodeRequirement &Row) {
  return Row.Rule != NoString ||
         (Row.Type == MessagingDevicePath && Row.SubType == VendorNode::MessagingSubType);
}

// The slot of each (Type, SubType), so that a node's row and minimum length
// are found with one load; built at compile time.
consteval NodeKindIndex BuildNodeKindIndex() {
  NodeKindIndex Index = {};
  for (UINTN Family = 0; Family < NodeKindFamilySlots; Family++) {
    for (UINTN SubType = 0; SubType < NodeKindSubTypeSlots; SubType++) {
      Index.Slot[Family][SubType] = {0, static_cast<UINT8>(NoNodeKind), FALSE};
    }
  }
  for (UINTN Row = 0; Row < RequirementCount; Row++) {
    const NodeRequirement &R = Requirements[Row];
    Index.Slot[NodeKindFamilySlot(R.Type)][R.SubType] = {R.MinLength, static_cast<UINT8>(Row),
                                                         NeedsMoreChecks(R)};
  }
  return Index;
}

consteval bool RequirementsIndexable() {
  for (const NodeRequirement &Row : Requirements) {
    if (NodeKindFamilySlot(Row.Type) >= NodeKindFamilySlots || Row.SubType >= NodeKindSubTypeSlots) {
      return false;
    }
  }
  return NoNodeKind <= 0xFF;
}
static_assert(RequirementsIndexable(), "every requirement row must fit the index");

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

constinit const NodeKindIndex NodeKindSlots = BuildNodeKindIndex();

BOOLEAN NodeFitsMoreChecks(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Kind, BOOLEAN DisplayOnly,
                           BOOLEAN AllowShortcuts, BOOLEAN InPath) {
  const NodeRequirement &Row = Requirements[Kind];
  const UINTN Length = NodeLength(Node);
  if (NodeType(Node) == MessagingDevicePath && NodeSubType(Node) == VendorNode::MessagingSubType &&
      AllowShortcuts && Length < VendorShortcutLength(Node)) {
    return FALSE;
  }
  switch (Row.Rule) {
    case NoString:
      return TRUE;
    case AsciiParam:
      return AsciiParamReadsBack(Node, Row.StringOffset, Length);
    case AcpiExStrings:
      return AcpiExStringsReadBack(Node, Row.StringOffset, Length, DisplayOnly != 0);
    case AsciiToEnd:
      return AsciiToEndReadsBack(Node, Row.StringOffset, Length);
    case AsciiField:
      return AsciiFieldReadsBack(Node, Row.StringOffset, Row.StringOffset + WifiNode::SsIdSize);
    case WideToEnd:
      return WideToEndReadsBack(Node, Row.StringOffset, Length);
    case BarePath:
      return BarePathReadsBack(Node, Row.StringOffset, Length, InPath);
  }
  // Not reached: the switch names every rule. Kept so that a rule added
  // without a case gives the generic form rather than a missing return.
  return FALSE;
}

BOOLEAN NodeFitsHandler(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts) {
  return NodeHandlerRow(Node, FALSE, AllowShortcuts, FALSE) != NoNodeKind;
}

