// Network, serial and wireless nodes to text: MAC, IPv4, IPv6, InfiniBand,
// UART, iSCSI, VLAN, DNS, URI, Bluetooth, Wi-Fi and Bluetooth LE.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

namespace {

constexpr UINT16 IpProtocolTcp = 6;
constexpr UINT16 IpProtocolUdp = 17;

// Four octets, first octet first, in decimal.
void AppendIpv4Address(TextBuffer *Buffer, const UINT8 *Address) {
  TextBufferAppend(Buffer, u"%d.%d.%d.%d", ReadU8(Address, 0), ReadU8(Address, 1),
                   ReadU8(Address, 2), ReadU8(Address, 3));
}

// Always eight groups of four digits: zero groups are never shortened.
void EFIAPI AppendIpv6Address(TextBuffer *Buffer, const UINT8 *Address) {
  TextBufferAppend(Buffer, u"%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x",
                   ReadU8(Address, 0), ReadU8(Address, 1), ReadU8(Address, 2), ReadU8(Address, 3),
                   ReadU8(Address, 4), ReadU8(Address, 5), ReadU8(Address, 6), ReadU8(Address, 7),
                   ReadU8(Address, 8), ReadU8(Address, 9), ReadU8(Address, 10), ReadU8(Address, 11),
                   ReadU8(Address, 12), ReadU8(Address, 13), ReadU8(Address, 14),
                   ReadU8(Address, 15));
}

void EFIAPI AppendIpProtocol(TextBuffer *Buffer, UINT16 Protocol) {
  if (Protocol == IpProtocolTcp) {
    TextBufferAppend(Buffer, u"TCP");
  } else if (Protocol == IpProtocolUdp) {
    TextBufferAppend(Buffer, u"UDP");
  } else {
    TextBufferAppend(Buffer, u"0x%x", Protocol);
  }
}

// Indexed by the Parity field; any larger value shows as 'x'.
const CHAR16 UartParityLetters[] = u"DNEOMS";
constexpr UINT8 UartParityCount = 6;

// Indexed by the StopBits field; any larger value shows as "x)".
const CHAR16 *const UartStopBitsTexts[] = {u"D)", u"1)", u"1.5)", u"2)"};
constexpr UINT8 UartStopBitsCount = 4;

constexpr UINT16 IscsiHeaderDigestBit = 1u << 1;
constexpr UINT16 IscsiDataDigestBit = 1u << 3;
constexpr UINT16 IscsiNoAuthenticationBit = 1u << 11;
constexpr UINT16 IscsiChapOneWayBit = 1u << 12;

}  // namespace

void EFIAPI MacNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  const UINT8 IfType = ReadU8(Node, MacNode::IfType);
  // Interface types 0 and 1 use a 6-byte address; others show the whole field.
  const UINTN Count = IfType <= 1 ? 6 : MacNode::MacAddressSize;
  TextBufferAppend(Buffer, u"MAC(");
  for (UINTN I = 0; I < Count; I++) {
    TextBufferAppend(Buffer, u"%02x", ReadU8(Node, MacNode::MacAddress + I));
  }
  TextBufferAppend(Buffer, u",0x%x)", IfType);
}

// Gateway and mask are shown only when Length is exactly the full record size.
void EFIAPI Ipv4NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                           BOOLEAN DisplayOnly, BOOLEAN) {
  TextBufferAppend(Buffer, u"IPv4(");
  AppendIpv4Address(Buffer, NodeBytes(Node, Ipv4Node::RemoteIpAddress));
  if (DisplayOnly) {
    TextBufferAppend(Buffer, u")");
    return;
  }
  TextBufferAppend(Buffer, u",");
  AppendIpProtocol(Buffer, ReadU16(Node, Ipv4Node::Protocol));
  const BOOLEAN Static = ReadU8(Node, Ipv4Node::StaticIpAddress);
  TextBufferAppend(Buffer, u",%s,", Static != 0 ? u"Static" : u"DHCP");
  AppendIpv4Address(Buffer, NodeBytes(Node, Ipv4Node::LocalIpAddress));
  if (NodeLength(Node) == Ipv4Node::Size) {
    TextBufferAppend(Buffer, u",");
    AppendIpv4Address(Buffer, NodeBytes(Node, Ipv4Node::GatewayIpAddress));
    TextBufferAppend(Buffer, u",");
    AppendIpv4Address(Buffer, NodeBytes(Node, Ipv4Node::SubnetMask));
  }
  TextBufferAppend(Buffer, u")");
}

// Prefix length and gateway are shown only when Length is exactly the full
// record size. The text puts the prefix length before the gateway while the
// "IPv6" parser reads the gateway first, so such a node does not read back into
// itself; the order is kept because it is the established output form.
void EFIAPI Ipv6NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                           BOOLEAN DisplayOnly, BOOLEAN) {
  TextBufferAppend(Buffer, u"IPv6(");
  AppendIpv6Address(Buffer, NodeBytes(Node, Ipv6Node::RemoteIpAddress));
  if (DisplayOnly) {
    TextBufferAppend(Buffer, u")");
    return;
  }
  TextBufferAppend(Buffer, u",");
  AppendIpProtocol(Buffer, ReadU16(Node, Ipv6Node::Protocol));
  const UINT8 Origin = ReadU8(Node, Ipv6Node::IpAddressOrigin);
  if (Origin == 0) {
    TextBufferAppend(Buffer, u",Static,");
  } else if (Origin == 1) {
    TextBufferAppend(Buffer, u",StatelessAutoConfigure,");
  } else {
    TextBufferAppend(Buffer, u",StatefulAutoConfigure,");
  }
  AppendIpv6Address(Buffer, NodeBytes(Node, Ipv6Node::LocalIpAddress));
  if (NodeLength(Node) == Ipv6Node::Size) {
    TextBufferAppend(Buffer, u",0x%x,", ReadU8(Node, Ipv6Node::PrefixLength));
    AppendIpv6Address(Buffer, NodeBytes(Node, Ipv6Node::GatewayIpAddress));
  }
  TextBufferAppend(Buffer, u")");
}

void EFIAPI InfinibandNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                                 BOOLEAN) {
  TextBufferAppend(Buffer, u"Infiniband(0x%x,%g,0x%lx,0x%lx,0x%lx)",
                   ReadU32(Node, InfinibandNode::ResourceFlags),
                   reinterpret_cast<const EFI_GUID *>(NodeBytes(Node, InfinibandNode::PortGid)),
                   ReadU64(Node, InfinibandNode::ServiceId),
                   ReadU64(Node, InfinibandNode::TargetPortId),
                   ReadU64(Node, InfinibandNode::DeviceId));
}

void EFIAPI UartNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  const UINT8 Parity = ReadU8(Node, UartNode::Parity);
  const CHAR16 ParityLetter = Parity < UartParityCount ? UartParityLetters[Parity] : u'x';
  const UINT64 BaudRate = ReadU64(Node, UartNode::BaudRate);
  if (BaudRate == 0) {
    TextBufferAppend(Buffer, u"Uart(DEFAULT,");
  } else {
    TextBufferAppend(Buffer, u"Uart(%ld,", BaudRate);
  }
  const UINT8 DataBits = ReadU8(Node, UartNode::DataBits);
  if (DataBits == 0) {
    TextBufferAppend(Buffer, u"DEFAULT,");
  } else {
    TextBufferAppend(Buffer, u"%d,", DataBits);
  }
  TextBufferAppend(Buffer, u"%c,", ParityLetter);
  const UINT8 StopBits = ReadU8(Node, UartNode::StopBits);
  TextBufferAppend(Buffer, StopBits < UartStopBitsCount ? UartStopBitsTexts[StopBits] : u"x)");
}

// Relies on TargetName's terminator lying within Length.
void EFIAPI IscsiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                            BOOLEAN) {
  TextBufferAppend(Buffer, u"iSCSI(%a,0x%x,0x", NodeBytes(Node, IscsiNode::TargetName),
                   ReadU16(Node, IscsiNode::TargetPortalGroupTag));
  // The LUN is stored most significant byte first, so stored order reads as
  // one 16-digit number.
  for (UINTN I = 0; I < 8; I++) {
    TextBufferAppend(Buffer, u"%02x", ReadU8(Node, IscsiNode::Lun + I));
  }
  const UINT16 LoginOption = ReadU16(Node, IscsiNode::LoginOption);
  TextBufferAppend(Buffer, u",%s,",
                   (LoginOption & IscsiHeaderDigestBit) != 0 ? u"CRC32C" : u"None");
  TextBufferAppend(Buffer, u"%s,", (LoginOption & IscsiDataDigestBit) != 0 ? u"CRC32C" : u"None");
  const CHAR16 *Authentication = (LoginOption & IscsiNoAuthenticationBit) != 0 ? u"None"
                                 : (LoginOption & IscsiChapOneWayBit) != 0     ? u"CHAP_UNI"
                                                                               : u"CHAP_BI";
  TextBufferAppend(Buffer, u"%s,", Authentication);
  const UINT16 NetworkProtocol = ReadU16(Node, IscsiNode::NetworkProtocol);
  TextBufferAppend(Buffer, u"%s)", NetworkProtocol == 0 ? u"TCP" : u"reserved");
}

void EFIAPI VlanNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  TextBufferAppend(Buffer, u"Vlan(%d)", ReadU16(Node, VlanNode::VlanId));
}

// Shows (Length - 5) / 16 whole server slots; a partial slot at the end is not
// shown. Relies on Length being at least 5.
void EFIAPI DnsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  const UINTN Count = (NodeLength(Node) - DnsNode::DnsServerIp) / DnsNode::ServerSize;
  const BOOLEAN IsIpv6 = ReadU8(Node, DnsNode::IsIpv6);
  TextBufferAppend(Buffer, u"Dns(");
  for (UINTN I = 0; I < Count; I++) {
    const UINT8 *Server = NodeBytes(Node, DnsNode::DnsServerIp + I * DnsNode::ServerSize);
    if (IsIpv6 == 0) {
      AppendIpv4Address(Buffer, Server);
    } else {
      AppendIpv6Address(Buffer, Server);
    }
    if (I + 1 < Count) {
      TextBufferAppend(Buffer, u",");
    }
  }
  TextBufferAppend(Buffer, u")");
}

// The URI has no terminator: the precision bounds the engine's read to the
// node's bytes, so no terminated copy (and no allocation) is needed. A zero
// byte inside the URI ends the text shown. The precision is the length up to
// that byte, since the engine pads a text shorter than its precision.
void EFIAPI UriNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  const UINTN Limit = static_cast<UINTN>(NodeLength(Node) - UriNode::Uri);
  UINTN Count = 0;
  while (Count < Limit && ReadU8(Node, UriNode::Uri + Count) != 0) {
    Count++;
  }
  TextBufferAppend(Buffer, u"Uri(%.*a)", Count, NodeBytes(Node, UriNode::Uri));
}

void EFIAPI BluetoothNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                                BOOLEAN) {
  const UINTN A = BluetoothNode::BdAddr;
  TextBufferAppend(Buffer, u"Bluetooth(%02x%02x%02x%02x%02x%02x)", ReadU8(Node, A),
                   ReadU8(Node, A + 1), ReadU8(Node, A + 2), ReadU8(Node, A + 3),
                   ReadU8(Node, A + 4), ReadU8(Node, A + 5));
}

// A 32-character name has no terminator: the copy adds one.
void EFIAPI WifiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  CHAR8 SsId[WifiNode::SsIdSize + 1];
  for (UINTN I = 0; I < WifiNode::SsIdSize; I++) {
    SsId[I] = static_cast<CHAR8>(ReadU8(Node, WifiNode::SsId + I));
  }
  SsId[WifiNode::SsIdSize] = 0;
  TextBufferAppend(Buffer, u"Wi-Fi(%a)", SsId);
}

void EFIAPI BluetoothLeNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                                  BOOLEAN, BOOLEAN) {
  const UINTN A = BluetoothLeNode::BdAddr;
  TextBufferAppend(Buffer, u"BluetoothLE(%02x%02x%02x%02x%02x%02x,0x%02x)", ReadU8(Node, A),
                   ReadU8(Node, A + 1), ReadU8(Node, A + 2), ReadU8(Node, A + 3),
                   ReadU8(Node, A + 4), ReadU8(Node, A + 5),
                   ReadU8(Node, BluetoothLeNode::AddressType));
}
