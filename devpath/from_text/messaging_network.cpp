// Network, serial and terminal nodes from text.
#include "devpath/from_text/number_fields.h"
#include "devpath/from_text/parse_helpers.h"
#include "devpath/from_text/parsers.h"
#include "devpath/known_guids.h"
#include "devpath/records.h"

namespace {

constexpr NumberNodeLayout VlanLayout =
    NumberLayout<VlanNode>({VlanNode::VlanId, 2, FieldReader::Number});

// Stores the low byte of each of the Count characters of Text at Offset.
void StoreAscii(VOID *Node, UINTN Offset, const CHAR16 *Text, UINTN Count) {
  for (UINTN I = 0; I < Count; I++) {
    WriteU8(Node, Offset + I, static_cast<UINT8>(Text[I]));
  }
}

// Converts the first 2 x Count characters of Text into the Count bytes at
// Offset. Fewer digits (the terminator counts as a bad digit) or a bad digit
// leave the bytes as they are (zero in a new node).
void ParseFixedHexBytes(VOID *Node, UINTN Offset, const CHAR16 *Text, UINTN Count) {
  ParseHexBytes(Text, 2 * Count, NodeBytes(Node, Offset), Count);
}

// Malformed addresses leave the field as it is (zero in a new node).
void ParseIpv4Into(VOID *Node, UINTN Offset, const CHAR16 *Text) {
  EFI_IPv4_ADDRESS Address;
  if (ParseIpv4Text(Text, &Address) == EFI_SUCCESS) {
    CopyBytes(NodeBytes(Node, Offset), Address.Addr, sizeof(Address.Addr));
  }
}

void ParseIpv6Into(VOID *Node, UINTN Offset, const CHAR16 *Text) {
  EFI_IPv6_ADDRESS Address;
  if (ParseIpv6Text(Text, &Address) == EFI_SUCCESS) {
    CopyBytes(NodeBytes(Node, Offset), Address.Addr, sizeof(Address.Addr));
  }
}

// A messaging vendor node of Length bytes carrying Guid; the rest stays zero.
EFI_DEVICE_PATH_PROTOCOL *MessagingVendorNode(const EFI_GUID &Guid, UINT16 Length) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(MessagingDevicePath, VendorNode::MessagingSubType, Length);
  if (Node != nullptr) {
    WriteGuid(Node, VendorNode::Guid, Guid);
  }
  return Node;
}

// IP protocol number: the words "UDP" and "TCP", otherwise a number.
UINT16 ProtocolFromText(const CHAR16 *Text) {
  if (WordEquals(Text, u"UDP")) {
    return 17;
  }
  if (WordEquals(Text, u"TCP")) {
    return 6;
  }
  return static_cast<UINT16>(ParseNumber(Text));
}

}  // namespace

// ---- Terminals, debug port and UART flow control ------------------------
// The terminal and debug port keywords take no parameters; their text is not
// read.

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenPcAnsiNodeFromText(CHAR16 *) {
  return MessagingVendorNode(PcAnsiTerminalGuid, VendorNode::MinSize);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100NodeFromText(CHAR16 *) {
  return MessagingVendorNode(Vt100TerminalGuid, VendorNode::MinSize);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100PlusNodeFromText(CHAR16 *) {
  return MessagingVendorNode(Vt100PlusTerminalGuid, VendorNode::MinSize);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenUtf8NodeFromText(CHAR16 *) {
  return MessagingVendorNode(VtUtf8TerminalGuid, VendorNode::MinSize);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI DebugPortNodeFromText(CHAR16 *) {
  return MessagingVendorNode(DebugPortGuid, VendorNode::MinSize);
}

// "XonXoff" 2, "Hardware" 1, anything else 0; there is no numeric form.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartFlowCtrlNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *FlowText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = MessagingVendorNode(UartFlowControlGuid, UartFlowCtrlNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  UINT32 Map = 0;
  if (WordEquals(FlowText, u"XonXoff")) {
    Map = 2;
  } else if (WordEquals(FlowText, u"Hardware")) {
    Map = 1;
  }
  WriteU32(Node, UartFlowCtrlNode::FlowControlMap, Map);
  return Node;
}

// ---- Serial line --------------------------------------------------------

// Baud rate, data bits, parity, stop bits. Parity is decided by its first
// character alone, so "Even" and "E" both give 2.
EFI_DEVICE_PATH_PROTOCOL *UartNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *BaudText = NextParam(&Cursor);
  CHAR16 *DataBitsText = NextParam(&Cursor);
  CHAR16 *ParityText = NextParam(&Cursor);
  CHAR16 *StopBitsText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      FixedNodeInRoom<UartNode::Size>(Room, UartNode::Type, UartNode::SubType);
  if (Node == nullptr) {
    return nullptr;
  }

  UINT64 BaudRate = 115200;
  if (!WordEquals(BaudText, u"DEFAULT")) {
    ParseNumber64(BaudText, &BaudRate);
  }
  WriteU64(Node, UartNode::BaudRate, BaudRate);

  UINT8 DataBits = 8;
  if (!WordEquals(DataBitsText, u"DEFAULT")) {
    DataBits = static_cast<UINT8>(ParseNumber(DataBitsText));
  }
  WriteU8(Node, UartNode::DataBits, DataBits);

  UINT8 Parity;
  switch (ParityText[0]) {
    case u'D': Parity = 0; break;
    case u'N': Parity = 1; break;
    case u'E': Parity = 2; break;
    case u'O': Parity = 3; break;
    case u'M': Parity = 4; break;
    case u'S': Parity = 5; break;
    default: Parity = static_cast<UINT8>(ParseNumber(ParityText)); break;
  }
  WriteU8(Node, UartNode::Parity, Parity);

  UINT8 StopBits;
  if (WordEquals(StopBitsText, u"D")) {
    StopBits = 0;
  } else if (WordEquals(StopBitsText, u"1")) {
    StopBits = 1;
  } else if (WordEquals(StopBitsText, u"1.5")) {
    StopBits = 2;
  } else if (WordEquals(StopBitsText, u"2")) {
    StopBits = 3;
  } else {
    StopBits = static_cast<UINT8>(ParseNumber(StopBitsText));
  }
  WriteU8(Node, UartNode::StopBits, StopBits);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartNodeFromText(CHAR16 *ParamText) {
  return UartNodeInRoom(ParamText, nullptr);
}

// ---- Network addresses --------------------------------------------------

// Address, interface type. Interface types 0 and 1 take a 6-byte address,
// every other type the whole 32-byte field; the type is judged by the byte
// stored, so 0x101 counts as 1.
EFI_DEVICE_PATH_PROTOCOL *MACNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *AddressText = NextParam(&Cursor);
  CHAR16 *IfTypeText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      FixedNodeInRoom<MacNode::Size>(Room, MacNode::Type, MacNode::SubType);
  if (Node == nullptr) {
    return nullptr;
  }
  UINT8 IfType = static_cast<UINT8>(ParseNumber(IfTypeText));
  WriteU8(Node, MacNode::IfType, IfType);
  UINTN Count = (IfType == 0 || IfType == 1) ? 6 : MacNode::MacAddressSize;
  ParseFixedHexBytes(Node, MacNode::MacAddress, AddressText, Count);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI MACNodeFromText(CHAR16 *ParamText) {
  return MACNodeInRoom(ParamText, nullptr);
}

// Remote address, protocol, address type, local address, gateway, subnet
// mask. The gateway and mask are stored only when both are given; the node is
// always the full 27 bytes.
EFI_DEVICE_PATH_PROTOCOL *IPv4NodeInRoom(CHAR16 *ParamText, VOID *Room) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *RemoteText = NextParam(&Cursor);
  CHAR16 *ProtocolText = NextParam(&Cursor);
  CHAR16 *TypeText = NextParam(&Cursor);
  CHAR16 *LocalText = NextParam(&Cursor);
  CHAR16 *GatewayText = NextParam(&Cursor);
  CHAR16 *MaskText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      FixedNodeInRoom<Ipv4Node::Size>(Room, Ipv4Node::Type, Ipv4Node::SubType);
  if (Node == nullptr) {
    return nullptr;
  }
  ParseIpv4Into(Node, Ipv4Node::RemoteIpAddress, RemoteText);
  WriteU16(Node, Ipv4Node::Protocol, ProtocolFromText(ProtocolText));
  WriteU8(Node, Ipv4Node::StaticIpAddress, WordEquals(TypeText, u"Static") ? 1 : 0);
  ParseIpv4Into(Node, Ipv4Node::LocalIpAddress, LocalText);
  if (GatewayText[0] != u'\0' && MaskText[0] != u'\0') {
    ParseIpv4Into(Node, Ipv4Node::GatewayIpAddress, GatewayText);
    ParseIpv4Into(Node, Ipv4Node::SubnetMask, MaskText);
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv4NodeFromText(CHAR16 *ParamText) {
  return IPv4NodeInRoom(ParamText, nullptr);
}

// Remote address, protocol, address origin, local address, gateway, prefix
// length. The gateway and prefix length are stored only when both are given;
// the node is always the full 60 bytes.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv6NodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *RemoteText = NextParam(&Cursor);
  CHAR16 *ProtocolText = NextParam(&Cursor);
  CHAR16 *OriginText = NextParam(&Cursor);
  CHAR16 *LocalText = NextParam(&Cursor);
  CHAR16 *GatewayText = NextParam(&Cursor);
  CHAR16 *PrefixText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(Ipv6Node::Type, Ipv6Node::SubType, Ipv6Node::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  ParseIpv6Into(Node, Ipv6Node::RemoteIpAddress, RemoteText);
  WriteU16(Node, Ipv6Node::Protocol, ProtocolFromText(ProtocolText));
  UINT8 Origin = 2;
  if (WordEquals(OriginText, u"Static")) {
    Origin = 0;
  } else if (WordEquals(OriginText, u"StatelessAutoConfigure")) {
    Origin = 1;
  }
  WriteU8(Node, Ipv6Node::IpAddressOrigin, Origin);
  ParseIpv6Into(Node, Ipv6Node::LocalIpAddress, LocalText);
  if (GatewayText[0] != u'\0' && PrefixText[0] != u'\0') {
    ParseIpv6Into(Node, Ipv6Node::GatewayIpAddress, GatewayText);
    WriteU8(Node, Ipv6Node::PrefixLength, static_cast<UINT8>(ParseNumber(PrefixText)));
  }
  return Node;
}

// ---- iSCSI and VLAN -----------------------------------------------------

// Target name, portal group tag, LUN, header digest, data digest,
// authentication, network protocol. A target name too long for a 65,535-byte
// node gives no node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI iSCSINodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *NameText = NextParam(&Cursor);
  CHAR16 *TagText = NextParam(&Cursor);
  CHAR16 *LunText = NextParam(&Cursor);
  CHAR16 *HeaderDigestText = NextParam(&Cursor);
  CHAR16 *DataDigestText = NextParam(&Cursor);
  CHAR16 *AuthText = NextParam(&Cursor);
  CHAR16 *ProtocolText = NextParam(&Cursor);

  UINTN NameLength = ParamLength(NameText);
  if (IscsiNode::MinSize + NameLength > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(IscsiNode::Type, IscsiNode::SubType,
                                                 static_cast<UINT16>(IscsiNode::MinSize + NameLength));
  if (Node == nullptr) {
    return nullptr;
  }
  // The terminator after the name is the node's last byte, already zero.
  StoreAscii(Node, IscsiNode::TargetName, NameText, NameLength);
  WriteU16(Node, IscsiNode::TargetPortalGroupTag, static_cast<UINT16>(ParseNumber(TagText)));
  UINT64 Lun;
  ParseNumber64(LunText, &Lun);
  WriteU64BigEndian(Node, IscsiNode::Lun, Lun);

  UINT16 LoginOption = 0;
  if (WordEquals(HeaderDigestText, u"CRC32C")) {
    LoginOption |= 0x0002;
  }
  if (WordEquals(DataDigestText, u"CRC32C")) {
    LoginOption |= 0x0008;
  }
  if (WordEquals(AuthText, u"None")) {
    LoginOption |= 0x0800;
  } else if (WordEquals(AuthText, u"CHAP_UNI")) {
    LoginOption |= 0x1000;
  }
  WriteU16(Node, IscsiNode::LoginOption, LoginOption);

  bool Tcp = ProtocolText[0] == u'\0' || WordEquals(ProtocolText, u"TCP");
  WriteU16(Node, IscsiNode::NetworkProtocol, Tcp ? 0 : 1);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VlanNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, VlanLayout);
}

// ---- DNS and URI ----------------------------------------------------------

// Any number of server addresses, all of the family that the first '.' or ':'
// of the whole text decides (IPv4 when it has neither). The parameters are
// counted on a private copy so that ParamText is still whole for that scan.
// No parameter, too many for a 65,535-byte node, or no pool gives no node;
// the copy is released before the node is made, so no path leaks it.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI DnsNodeFromText(CHAR16 *ParamText) {
  constexpr UINTN MaxServers = (MaxNodeLength - DnsNode::DnsServerIp) / DnsNode::ServerSize;

  UINTN TextLength = WideLengthBounded(ParamText, ~static_cast<UINTN>(0) / sizeof(CHAR16) - 1);
  CHAR16 *Copy = static_cast<CHAR16 *>(PoolDuplicate((TextLength + 1) * sizeof(CHAR16), ParamText));
  if (Copy == nullptr) {
    return nullptr;
  }
  UINTN Count = 0;
  CHAR16 *Cursor = Copy;
  while (*Cursor != u'\0') {
    NextParam(&Cursor);
    Count++;
  }
  PoolFree(Copy);
  if (Count == 0 || Count > MaxServers) {
    return nullptr;
  }

  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(DnsNode::Type, DnsNode::SubType,
                    static_cast<UINT16>(DnsNode::DnsServerIp + DnsNode::ServerSize * Count));
  if (Node == nullptr) {
    return nullptr;
  }
  UINT8 IsIpv6 = 0;
  for (const CHAR16 *Scan = ParamText; *Scan != u'\0'; Scan++) {
    if (*Scan == u'.') {
      break;
    }
    if (*Scan == u':') {
      IsIpv6 = 1;
      break;
    }
  }
  WriteU8(Node, DnsNode::IsIpv6, IsIpv6);

  Cursor = ParamText;
  for (UINTN K = 0; K < Count; K++) {
    CHAR16 *AddressText = NextParam(&Cursor);
    UINTN Slot = DnsNode::DnsServerIp + DnsNode::ServerSize * K;
    if (IsIpv6 != 0) {
      ParseIpv6Into(Node, Slot, AddressText);
    } else {
      ParseIpv4Into(Node, Slot, AddressText);
    }
  }
  return Node;
}

// The URI ends at the first comma and is stored without a terminator. A URI
// longer than the 65,531 characters that a node can hold gives no node rather
// than a shortened URI that would name something else.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UriNodeFromText(CHAR16 *ParamText) {
  constexpr UINTN MaxUriLength = MaxNodeLength - UriNode::MinSize;
  CHAR16 *Cursor = ParamText;
  CHAR16 *UriText = NextParam(&Cursor);
  UINTN Length = WideLengthBounded(UriText, MaxUriLength + 1);
  if (Length > MaxUriLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(UriNode::Type, UriNode::SubType, static_cast<UINT16>(UriNode::MinSize + Length));
  if (Node == nullptr) {
    return nullptr;
  }
  StoreAscii(Node, UriNode::Uri, UriText, Length);
  return Node;
}

// ---- Wireless -----------------------------------------------------------

// Device address as 12 hex digits in stored order; fewer digits, or a bad
// digit, leave it zero.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *AddressText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(BluetoothNode::Type, BluetoothNode::SubType, BluetoothNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  ParseFixedHexBytes(Node, BluetoothNode::BdAddr, AddressText, 6);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothLENodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *AddressText = NextParam(&Cursor);
  CHAR16 *TypeText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(BluetoothLeNode::Type, BluetoothLeNode::SubType, BluetoothLeNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  ParseFixedHexBytes(Node, BluetoothLeNode::BdAddr, AddressText, 6);
  WriteU8(Node, BluetoothLeNode::AddressType, static_cast<UINT8>(ParseNumber(TypeText)));
  return Node;
}

// The SSID, cut in place to the 32 characters the field holds; a 32-character
// SSID has no terminator in the node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI WiFiNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *SsidText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(WifiNode::Type, WifiNode::SubType, WifiNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  UINTN Length = WideLengthBounded(SsidText, WifiNode::SsIdSize + 1);
  if (Length > WifiNode::SsIdSize) {
    SsidText[WifiNode::SsIdSize] = u'\0';
    Length = WifiNode::SsIdSize;
  }
  StoreAscii(Node, WifiNode::SsId, SsidText, Length);
  return Node;
}
