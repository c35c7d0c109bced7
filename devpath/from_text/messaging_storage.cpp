// Messaging storage and bus nodes from text.
#include "devpath/from_text/number_fields.h"
#include "devpath/from_text/parse_helpers.h"
#include "devpath/from_text/parsers.h"
#include "devpath/known_guids.h"
#include "devpath/records.h"

namespace {

// The keywords that only store numbers, their parameters in text order.
using enum FieldReader;
constexpr NumberNodeLayout ScsiLayout =
    NumberLayout<ScsiNode>({ScsiNode::Pun, 2, Number}, {ScsiNode::Lun, 2, Number});
// "Fibre": world wide name and LUN as little-endian numbers.
constexpr NumberNodeLayout FibreLayout =
    NumberLayout<FibreNode>({FibreNode::Wwn, 8, Number}, {FibreNode::Lun, 8, Number});
// "FibreEx": the same numbers stored most significant byte first.
constexpr NumberNodeLayout FibreExLayout = NumberLayout<FibreExNode>(
    {FibreExNode::Wwn, 8, NumberMsbFirst}, {FibreExNode::Lun, 8, NumberMsbFirst});
// "I1394": the 64-bit GUID, always hexadecimal.
constexpr NumberNodeLayout I1394Layout = NumberLayout<I1394Node>({I1394Node::Guid, 8, Hex});
constexpr NumberNodeLayout UsbLayout = NumberLayout<UsbNode>(
    {UsbNode::ParentPortNumber, 1, Number}, {UsbNode::InterfaceNumber, 1, Number});
constexpr NumberNodeLayout I2oLayout = NumberLayout<I2oNode>({I2oNode::Tid, 4, Number});
constexpr NumberNodeLayout UfsLayout =
    NumberLayout<UfsNode>({UfsNode::Pun, 1, Number}, {UfsNode::Lun, 1, Number});
constexpr NumberNodeLayout SdLayout = NumberLayout<SdNode>({SdNode::SlotNumber, 1, Number});
constexpr NumberNodeLayout EmmcLayout = NumberLayout<EmmcNode>({EmmcNode::SlotNumber, 1, Number});
constexpr NumberNodeLayout UnitLayout = NumberLayout<UnitNode>({UnitNode::Lun, 1, Number});
// "Sata": HBA port, port multiplier port (0xFFFF when empty), LUN.
constexpr NumberNodeLayout SataLayout = NumberLayout<SataNode>(
    {SataNode::HbaPortNumber, 2, Number}, {SataNode::PortMultiplierPortNumber, 2, NumberOrAllOnes},
    {SataNode::Lun, 2, Number});

// The fixed part of a USB class keyword: a field whose FromText member is
// nonzero is read from the text, otherwise the preset value is stored.
struct UsbClassPreset {
  UINT8 ClassFromText;
  UINT8 Class;
  UINT8 SubClassFromText;
  UINT8 SubClass;
};

// 0xFF for an empty parameter, else its number's low byte.
UINT8 ByteOrAll(const CHAR16 *Text) {
  return Text[0] == u'\0' ? 0xFF : static_cast<UINT8>(ParseNumber(Text));
}

// 0xFFFF for an empty parameter, else its number's low 16 bits.
UINT16 WordOrAll(const CHAR16 *Text) {
  return Text[0] == u'\0' ? 0xFFFF : static_cast<UINT16>(ParseNumber(Text));
}

UINT64 Number64(const CHAR16 *Text) {
  UINT64 Value = 0;
  ParseNumber64(Text, &Value);
  return Value;
}

// Parameters: vendor id, product id, then class and subclass where the preset
// reads them from the text, then protocol.
EFI_DEVICE_PATH_PROTOCOL *UsbClassNodeFromPreset(CHAR16 *Text, const UsbClassPreset *Preset) {
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(UsbClassNode::Type, UsbClassNode::SubType, UsbClassNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  CHAR16 *Cursor = Text;
  CHAR16 *VendorText = NextParam(&Cursor);
  CHAR16 *ProductText = NextParam(&Cursor);
  UINT8 Class = Preset->ClassFromText != 0 ? ByteOrAll(NextParam(&Cursor)) : Preset->Class;
  UINT8 SubClass =
      Preset->SubClassFromText != 0 ? ByteOrAll(NextParam(&Cursor)) : Preset->SubClass;
  UINT8 Protocol = ByteOrAll(NextParam(&Cursor));
  WriteU8(Node, UsbClassNode::DeviceClass, Class);
  WriteU8(Node, UsbClassNode::DeviceSubClass, SubClass);
  WriteU8(Node, UsbClassNode::DeviceProtocol, Protocol);
  WriteU16(Node, UsbClassNode::VendorId, WordOrAll(VendorText));
  WriteU16(Node, UsbClassNode::ProductId, WordOrAll(ProductText));
  return Node;
}

// The device and topology word of "SAS" and "SasEx". Only the SAS and SATA
// types read the location, connect and bay parameters; any other type word
// other than "NoTopology" is taken as the raw word.
UINT16 SasTopologyFromText(const CHAR16 *TypeWord, const CHAR16 *LocationWord,
                           const CHAR16 *ConnectWord, const CHAR16 *BayText) {
  if (WordEquals(TypeWord, u"NoTopology")) {
    return 0;
  }
  bool Sata = WordEquals(TypeWord, u"SATA");
  if (!Sata && !WordEquals(TypeWord, u"SAS")) {
    return static_cast<UINT16>(ParseNumber(TypeWord));
  }
  UINT16 Bay = static_cast<UINT16>(ParseNumber(BayText));
  UINT16 Topology = Bay == 0 ? SasTopology::DeviceOnly
                             : static_cast<UINT16>(SasTopology::DeviceAndBay |
                                                   ((Bay - 1) << SasTopology::BayShift));
  if (Sata) {
    Topology |= SasTopology::Sata;
  }
  UINTN Location;
  if (WordEquals(LocationWord, u"External")) {
    Location = 1;
  } else if (WordEquals(LocationWord, u"Internal")) {
    Location = 0;
  } else {
    Location = ParseNumber(LocationWord) & 1;
  }
  UINTN Connect;
  if (WordEquals(ConnectWord, u"Expanded")) {
    Connect = 1;
  } else if (WordEquals(ConnectWord, u"Direct")) {
    Connect = 0;
  } else {
    Connect = ParseNumber(ConnectWord) & 3;
  }
  return static_cast<UINT16>(Topology | (Location << 5) | (Connect << 6));
}

// Cuts *Cursor at the next '-' the way NextParam cuts at ','.
CHAR16 *NextDashPiece(CHAR16 **Cursor) {
  CHAR16 *Start = *Cursor;
  CHAR16 *Scan = Start;
  while (*Scan != u'\0' && *Scan != u'-') {
    Scan++;
  }
  if (*Scan == u'-') {
    *Scan = u'\0';
    *Cursor = Scan + 1;
  } else {
    *Cursor = Scan;
  }
  return Start;
}

constexpr UsbClassPreset UsbAnyClassPreset = {1, 0, 1, 0};
constexpr UsbClassPreset UsbAudioPreset = {0, 0x01, 1, 0};
constexpr UsbClassPreset UsbCdcControlPreset = {0, 0x02, 1, 0};
constexpr UsbClassPreset UsbHidPreset = {0, 0x03, 1, 0};
constexpr UsbClassPreset UsbImagePreset = {0, 0x06, 1, 0};
constexpr UsbClassPreset UsbPrinterPreset = {0, 0x07, 1, 0};
constexpr UsbClassPreset UsbMassStoragePreset = {0, 0x08, 1, 0};
constexpr UsbClassPreset UsbHubPreset = {0, 0x09, 1, 0};
constexpr UsbClassPreset UsbCdcDataPreset = {0, 0x0A, 1, 0};
constexpr UsbClassPreset UsbSmartCardPreset = {0, 0x0B, 1, 0};
constexpr UsbClassPreset UsbVideoPreset = {0, 0x0E, 1, 0};
constexpr UsbClassPreset UsbDiagnosticPreset = {0, 0xDC, 1, 0};
constexpr UsbClassPreset UsbWirelessPreset = {0, 0xE0, 1, 0};
constexpr UsbClassPreset UsbFirmwareUpdatePreset = {0, 0xFE, 0, 0x01};
constexpr UsbClassPreset UsbIrdaBridgePreset = {0, 0xFE, 0, 0x02};
constexpr UsbClassPreset UsbTestAndMeasurementPreset = {0, 0xFE, 0, 0x03};

}  // namespace

// "Ata": controller word, drive word, LUN.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AtaNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *ControllerText = NextParam(&Cursor);
  CHAR16 *DriveText = NextParam(&Cursor);
  CHAR16 *LunText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(AtaNode::Type, AtaNode::SubType, AtaNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  UINT8 Controller;
  if (WordEquals(ControllerText, u"Primary")) {
    Controller = 0;
  } else if (WordEquals(ControllerText, u"Secondary")) {
    Controller = 1;
  } else {
    Controller = static_cast<UINT8>(ParseNumber(ControllerText));
  }
  UINT8 Drive;
  if (WordEquals(DriveText, u"Master")) {
    Drive = 0;
  } else if (WordEquals(DriveText, u"Slave")) {
    Drive = 1;
  } else {
    Drive = static_cast<UINT8>(ParseNumber(DriveText));
  }
  WriteU8(Node, AtaNode::PrimarySecondary, Controller);
  WriteU8(Node, AtaNode::SlaveMaster, Drive);
  WriteU16(Node, AtaNode::Lun, static_cast<UINT16>(ParseNumber(LunText)));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI ScsiNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, ScsiLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, FibreLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreExNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, FibreExLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI I1394NodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, I1394Layout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI USBNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, UsbLayout);
}

EFI_DEVICE_PATH_PROTOCOL *USBNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return NumberNodeInRoom<UsbLayout>(ParamText, Room);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI I2ONodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, I2oLayout);
}

// "Infiniband": flags, port GID (GUID layout), service id, target port id,
// device id.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI InfinibandNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *FlagsText = NextParam(&Cursor);
  CHAR16 *GidText = NextParam(&Cursor);
  CHAR16 *ServiceText = NextParam(&Cursor);
  CHAR16 *TargetPortText = NextParam(&Cursor);
  CHAR16 *DeviceText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(InfinibandNode::Type, InfinibandNode::SubType, InfinibandNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, InfinibandNode::ResourceFlags, static_cast<UINT32>(ParseNumber(FlagsText)));
  ParseGuidInto(Node, InfinibandNode::PortGid, GidText);
  WriteU64(Node, InfinibandNode::ServiceId, Number64(ServiceText));
  WriteU64(Node, InfinibandNode::TargetPortId, Number64(TargetPortText));
  WriteU64(Node, InfinibandNode::DeviceId, Number64(DeviceText));
  return Node;
}

// "SAS": address, LUN, relative target port, type, location, connect, bay,
// reserved. A messaging vendor node with the SAS GUID; the reserved word is
// stored whatever the topology.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SASNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *AddressText = NextParam(&Cursor);
  CHAR16 *LunText = NextParam(&Cursor);
  CHAR16 *PortText = NextParam(&Cursor);
  CHAR16 *TypeWord = NextParam(&Cursor);
  CHAR16 *LocationWord = NextParam(&Cursor);
  CHAR16 *ConnectWord = NextParam(&Cursor);
  CHAR16 *BayText = NextParam(&Cursor);
  CHAR16 *ReservedText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(MessagingDevicePath, VendorNode::MessagingSubType, SasNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteGuid(Node, VendorNode::Guid, SasDeviceGuid);
  WriteU64(Node, SasNode::SasAddress, Number64(AddressText));
  WriteU64(Node, SasNode::Lun, Number64(LunText));
  WriteU16(Node, SasNode::RelativeTargetPort, static_cast<UINT16>(ParseNumber(PortText)));
  WriteU16(Node, SasNode::DeviceTopology,
           SasTopologyFromText(TypeWord, LocationWord, ConnectWord, BayText));
  WriteU32(Node, SasNode::Reserved, static_cast<UINT32>(ParseNumber(ReservedText)));
  return Node;
}

// "SasEx": as "SAS" without GUID and reserved word; address and LUN are stored
// most significant byte first.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SasExNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *AddressText = NextParam(&Cursor);
  CHAR16 *LunText = NextParam(&Cursor);
  CHAR16 *PortText = NextParam(&Cursor);
  CHAR16 *TypeWord = NextParam(&Cursor);
  CHAR16 *LocationWord = NextParam(&Cursor);
  CHAR16 *ConnectWord = NextParam(&Cursor);
  CHAR16 *BayText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(SasExNode::Type, SasExNode::SubType, SasExNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU64BigEndian(Node, SasExNode::SasAddress, Number64(AddressText));
  WriteU64BigEndian(Node, SasExNode::Lun, Number64(LunText));
  WriteU16(Node, SasExNode::RelativeTargetPort, static_cast<UINT16>(ParseNumber(PortText)));
  WriteU16(Node, SasExNode::DeviceTopology,
           SasTopologyFromText(TypeWord, LocationWord, ConnectWord, BayText));
  return Node;
}

// "NVMe": namespace id, EUI-64 as dash-separated hex pairs. The first pair of
// the text is the last byte of the field, so the field read as a little-endian
// u64 equals the hex number with the dashes removed.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI NVMeNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *NamespaceText = NextParam(&Cursor);
  CHAR16 *EuiText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(NvmeNode::Type, NvmeNode::SubType, NvmeNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, NvmeNode::NamespaceId, static_cast<UINT32>(ParseNumber(NamespaceText)));
  CHAR16 *EuiCursor = EuiText;
  for (UINTN Piece = 0; Piece < 8; Piece++) {
    UINT64 Value = 0;
    ParseHexChecked(NextDashPiece(&EuiCursor), nullptr, &Value);
    WriteU8(Node, NvmeNode::Eui64 + 7 - Piece, static_cast<UINT8>(Value));
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UFSNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, UfsLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI SDNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, SdLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI eMMCNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, EmmcLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbClassNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbAnyClassPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbAudioNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbAudioPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCControlNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbCdcControlPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHIDNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbHidPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbImageNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbImagePreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbPrinterNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbPrinterPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbMassStorageNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbMassStoragePreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHubNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbHubPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCDataNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbCdcDataPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbSmartCardNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbSmartCardPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbVideoNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbVideoPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDiagnosticNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbDiagnosticPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWirelessNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbWirelessPreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDeviceFirmwareUpdateNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbFirmwareUpdatePreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbIrdaBridgeNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbIrdaBridgePreset);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbTestAndMeasurementNodeFromText(CHAR16 *ParamText) {
  return UsbClassNodeFromPreset(ParamText, &UsbTestAndMeasurementPreset);
}

// "UsbWwid": vendor id, product id, interface, serial number. One pair of
// enclosing double quotes is dropped; the serial number is stored as CHAR16
// without a terminator. A serial number too long for a 65,535-byte node gives
// no node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWwidNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *VendorText = NextParam(&Cursor);
  CHAR16 *ProductText = NextParam(&Cursor);
  CHAR16 *InterfaceText = NextParam(&Cursor);
  CHAR16 *Serial = NextParam(&Cursor);
  UINTN SerialLength = ParamLength(Serial);
  if (SerialLength == ParamLengthBound) {
    return nullptr;
  }
  if (SerialLength >= 2 && Serial[0] == u'"' && Serial[SerialLength - 1] == u'"') {
    Serial[SerialLength - 1] = u'\0';
    Serial++;
    SerialLength -= 2;
  }
  UINTN Length = UsbWwidNode::MinSize + 2 * SerialLength;
  if (Length > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(UsbWwidNode::Type, UsbWwidNode::SubType, static_cast<UINT16>(Length));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU16(Node, UsbWwidNode::VendorId, static_cast<UINT16>(ParseNumber(VendorText)));
  WriteU16(Node, UsbWwidNode::ProductId, static_cast<UINT16>(ParseNumber(ProductText)));
  WriteU16(Node, UsbWwidNode::InterfaceNumber, static_cast<UINT16>(ParseNumber(InterfaceText)));
  for (UINTN I = 0; I < SerialLength; I++) {
    WriteU16(Node, UsbWwidNode::SerialNumber + 2 * I, Serial[I]);
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI UnitNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, UnitLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI SataNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, SataLayout);
}

EFI_DEVICE_PATH_PROTOCOL *SataNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return NumberNodeInRoom<SataLayout>(ParamText, Room);
}
