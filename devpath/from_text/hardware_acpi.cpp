// Hardware and ACPI nodes from text.
#include "devpath/from_text/number_fields.h"
#include "devpath/from_text/parse_helpers.h"
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

namespace {

// The keywords that only store numbers, their parameters in text order.
using enum FieldReader;
// "Pci": device, function; the node stores the function first.
constexpr NumberNodeLayout PciLayout =
    NumberLayout<PciNode>({PciNode::Device, 1, Number}, {PciNode::Function, 1, Number});
constexpr NumberNodeLayout PcCardLayout =
    NumberLayout<PcCardNode>({PcCardNode::FunctionNumber, 1, Number});
// "MemoryMapped": memory type, start address, end address.
constexpr NumberNodeLayout MemoryMappedLayout = NumberLayout<MemoryMappedNode>(
    {MemoryMappedNode::MemoryType, 4, Number}, {MemoryMappedNode::StartingAddress, 8, Number},
    {MemoryMappedNode::EndingAddress, 8, Number});
constexpr NumberNodeLayout CtrlLayout =
    NumberLayout<ControllerNode>({ControllerNode::ControllerNumber, 4, Number});
// "BMC": interface type, base address; the address is hex with or without 0x.
constexpr NumberNodeLayout BmcLayout =
    NumberLayout<BmcNode>({BmcNode::InterfaceType, 1, Number}, {BmcNode::BaseAddress, 8, Hex});

// Three vendor letters (each masked to 5 bits, unchecked: lower case packs like
// upper case) and then hex digits, of which the low 16 bits count. A text
// shorter than three characters packs the characters it has, and the missing
// ones and the product number count as 0; nothing past the NUL is read.
UINT32 EisaIdFromText(const CHAR16 *Text) {
  UINT32 Letters = 0;
  UINTN Index = 0;
  for (; Index < 3; Index++) {
    if (Text[Index] == u'\0') {
      break;
    }
    Letters |= (static_cast<UINT32>(Text[Index]) & 0x1F) << (5 * (2 - Index));
  }
  UINT64 Product = 0;
  if (Index == 3) {
    ParseHexChecked(Text + 3, nullptr, &Product);
  }
  return Letters | (static_cast<UINT32>(Product) << 16);
}

// A PNP node with a fixed product number; the one parameter is the UID.
EFI_DEVICE_PATH_PROTOCOL *EisaAcpiNodeFromText(CHAR16 *Text, UINT16 ProductId,
                                               VOID *Room = nullptr) {
  CHAR16 *Cursor = Text;
  CHAR16 *UidText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      FixedNodeInRoom<AcpiNode::Size>(Room, AcpiNode::Type, AcpiNode::SubType);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, AcpiNode::Hid, EisaPnpId(ProductId));
  WriteU32(Node, AcpiNode::Uid, static_cast<UINT32>(ParseNumber(UidText)));
  return Node;
}

// Writes Text as ASCII (the low byte of each character) and its NUL at Offset;
// returns the offset after the NUL. Length is Text's character count.
UINTN WriteAsciiString(VOID *Node, UINTN Offset, const CHAR16 *Text, UINTN Length) {
  for (UINTN I = 0; I < Length; I++) {
    WriteU8(Node, Offset + I, static_cast<UINT8>(Text[I]));
  }
  WriteU8(Node, Offset + Length, 0);
  return Offset + Length + 1;
}

}  // namespace

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, PciLayout);
}

EFI_DEVICE_PATH_PROTOCOL *PciNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return NumberNodeInRoom<PciLayout>(ParamText, Room);
}

EFI_DEVICE_PATH_PROTOCOL *PciRootNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return EisaAcpiNodeFromText(ParamText, 0x0A03, Room);
}

EFI_DEVICE_PATH_PROTOCOL *PcieRootNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return EisaAcpiNodeFromText(ParamText, 0x0A08, Room);
}

EFI_DEVICE_PATH_PROTOCOL *SerialNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  return EisaAcpiNodeFromText(ParamText, 0x0501, Room);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcCardNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, PcCardLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI MemoryMappedNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, MemoryMappedLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI CtrlNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, CtrlLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI BMCNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, BmcLayout);
}

// "Acpi": HID text, UID.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *HidText = NextParam(&Cursor);
  CHAR16 *UidText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(AcpiNode::Type, AcpiNode::SubType, AcpiNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, AcpiNode::Hid, EisaIdFromText(HidText));
  WriteU32(Node, AcpiNode::Uid, static_cast<UINT32>(ParseNumber(UidText)));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciRootNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0A03);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcieRootNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0A08);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI FloppyNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0604);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI KeyboardNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0301);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI SerialNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0501);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI ParallelPortNodeFromText(CHAR16 *ParamText) {
  return EisaAcpiNodeFromText(ParamText, 0x0401);
}

// "AcpiEx": HID, CID, UID, HIDSTR, CIDSTR, UIDSTR. The node stores the strings
// in the order HID, UID, CID. Strings that would push Length past 65,535 give
// no node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *HidText = NextParam(&Cursor);
  CHAR16 *CidText = NextParam(&Cursor);
  CHAR16 *UidText = NextParam(&Cursor);
  CHAR16 *HidStr = NextParam(&Cursor);
  CHAR16 *CidStr = NextParam(&Cursor);
  CHAR16 *UidStr = NextParam(&Cursor);
  UINTN HidLength = ParamLength(HidStr);
  UINTN UidLength = ParamLength(UidStr);
  UINTN CidLength = ParamLength(CidStr);
  UINTN Length = AcpiExNode::MinSize + HidLength + UidLength + CidLength;
  if (Length > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(AcpiExNode::Type, AcpiExNode::SubType, static_cast<UINT16>(Length));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, AcpiExNode::Hid, EisaIdFromText(HidText));
  WriteU32(Node, AcpiExNode::Cid, EisaIdFromText(CidText));
  WriteU32(Node, AcpiExNode::Uid, static_cast<UINT32>(ParseNumber(UidText)));
  UINTN Offset = WriteAsciiString(Node, AcpiExNode::HidStr, HidStr, HidLength);
  Offset = WriteAsciiString(Node, Offset, UidStr, UidLength);
  WriteAsciiString(Node, Offset, CidStr, CidLength);
  return Node;
}

// "AcpiExp": HID, CID, UIDSTR. A CID that is empty or begins with '0' means
// none. HidStr and CidStr stay empty and Uid 0.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExpNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *HidText = NextParam(&Cursor);
  CHAR16 *CidText = NextParam(&Cursor);
  CHAR16 *UidStr = NextParam(&Cursor);
  UINTN UidLength = ParamLength(UidStr);
  UINTN Length = AcpiExNode::MinSize + UidLength;
  if (Length > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(AcpiExNode::Type, AcpiExNode::SubType, static_cast<UINT16>(Length));
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, AcpiExNode::Hid, EisaIdFromText(HidText));
  if (CidText[0] != u'\0' && CidText[0] != u'0') {
    WriteU32(Node, AcpiExNode::Cid, EisaIdFromText(CidText));
  }
  // Empty HidStr at offset 16 (already zero), UidStr from 17, empty CidStr.
  WriteAsciiString(Node, AcpiExNode::HidStr + 1, UidStr, UidLength);
  return Node;
}

// "AcpiAdr": addresses up to the first empty parameter. The node grows by one
// address at a time; a growth that fails or would pass 65,535 bytes releases
// the node and gives none.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiAdrNodeFromText(CHAR16 *ParamText) {
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(AcpiAdrNode::Type, AcpiAdrNode::SubType, AcpiAdrNode::MinSize);
  if (Node == nullptr) {
    return nullptr;
  }
  CHAR16 *Cursor = ParamText;
  for (UINTN Index = 0;; Index++) {
    CHAR16 *AdrText = NextParam(&Cursor);
    if (AdrText[0] == u'\0') {
      break;
    }
    if (Index > 0) {
      UINTN Length = NodeLength(Node);
      UINTN NewLength = Length + 4;
      if (NewLength > MaxNodeLength) {
        PoolFree(Node);
        return nullptr;
      }
      VOID *Grown = PoolReallocate(Length, NewLength, Node);
      if (Grown == nullptr) {
        PoolFree(Node);
        return nullptr;
      }
      Node = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(Grown);
      WriteU16(Node, 2, static_cast<UINT16>(NewLength));
    }
    WriteU32(Node, AcpiAdrNode::Adr + 4 * Index, static_cast<UINT32>(ParseNumber(AdrText)));
  }
  return Node;
}
