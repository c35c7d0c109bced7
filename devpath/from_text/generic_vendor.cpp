// Generic path keywords and vendor keywords from text.
#include "devpath/from_text/parse_helpers.h"
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// Subtype and raw body bytes of any node. Data with an odd digit count drops
// its last digit; a non-hex digit leaves the whole body zero. Text that would
// need a Length above 65,535 gives no node.
EFI_DEVICE_PATH_PROTOCOL *GenericNodeFromText(UINT8 Type, CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  CHAR16 *SubText = NextParam(&Cursor);
  CHAR16 *DataText = NextParam(&Cursor);
  UINTN DataBytes = ParamLength(DataText) / 2;
  if (NodeHeaderSize + DataBytes > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(Type, static_cast<UINT8>(ParseNumber(SubText)),
                    static_cast<UINT16>(NodeHeaderSize + DataBytes));
  if (Node == nullptr) {
    return nullptr;
  }
  ParseHexBytes(DataText, 2 * DataBytes, NodeBytes(Node, NodeHeaderSize), DataBytes);
  return Node;
}

// A vendor node: GUID, then the data as hex digits. An odd digit count gets a
// byte for its last digit too, but the conversion then meets the terminating
// NUL and leaves all data bytes zero. Over-long data gives no node.
EFI_DEVICE_PATH_PROTOCOL *VendorNodeFromText(CHAR16 *Text, UINT8 Type, UINT8 SubType) {
  CHAR16 *Cursor = Text;
  CHAR16 *GuidText = NextParam(&Cursor);
  CHAR16 *DataText = NextParam(&Cursor);
  UINTN DataBytes = (ParamLength(DataText) + 1) / 2;
  if (VendorNode::MinSize + DataBytes > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(Type, SubType, static_cast<UINT16>(VendorNode::MinSize + DataBytes));
  if (Node == nullptr) {
    return nullptr;
  }
  ParseGuidInto(Node, VendorNode::Guid, GuidText);
  ParseHexBytes(DataText, 2 * DataBytes, NodeBytes(Node, VendorNode::VendorData), DataBytes);
  return Node;
}

// "Path": type, subtype, data.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PathNodeFromText(CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *TypeText = NextParam(&Cursor);
  return GenericNodeFromText(static_cast<UINT8>(ParseNumber(TypeText)), Cursor);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI HardwarePathNodeFromText(CHAR16 *ParamText) {
  return GenericNodeFromText(HardwareDevicePath, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiPathNodeFromText(CHAR16 *ParamText) {
  return GenericNodeFromText(AcpiDevicePath, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI MsgNodeFromText(CHAR16 *ParamText) {
  return GenericNodeFromText(MessagingDevicePath, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaPathNodeFromText(CHAR16 *ParamText) {
  return GenericNodeFromText(MediaDevicePath, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI BbsPathNodeFromText(CHAR16 *ParamText) {
  return GenericNodeFromText(BbsDevicePath, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenHwNodeFromText(CHAR16 *ParamText) {
  return VendorNodeFromText(ParamText, HardwareDevicePath, VendorNode::HardwareSubType);
}

// Treats every GUID alike, including those that have keywords of their own.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMsgNodeFromText(CHAR16 *ParamText) {
  return VendorNodeFromText(ParamText, MessagingDevicePath, VendorNode::MessagingSubType);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMediaNodeFromText(CHAR16 *ParamText) {
  return VendorNodeFromText(ParamText, MediaDevicePath, VendorNode::MediaSubType);
}
