// Media and BBS nodes from text.
#include "devpath/from_text/number_fields.h"
#include "devpath/from_text/parse_helpers.h"
#include "devpath/from_text/parsers.h"
#include "devpath/known_guids.h"
#include "devpath/records.h"

namespace {

// The keywords that only store numbers, their parameters in text order.
using enum FieldReader;
// "CDROM": boot entry, partition start, partition size.
constexpr NumberNodeLayout CdromLayout = NumberLayout<CdromNode>(
    {CdromNode::BootEntry, 4, Number}, {CdromNode::PartitionStart, 8, Number},
    {CdromNode::PartitionSize, 8, Number});
// "Offset": starting offset, ending offset.
constexpr NumberNodeLayout OffsetLayout = NumberLayout<OffsetNode>(
    {OffsetNode::StartingOffset, 8, Number}, {OffsetNode::EndingOffset, 8, Number});

UINT64 Number64(const CHAR16 *Text) {
  UINT64 Value;
  ParseNumber64(Text, &Value);
  return Value;
}

// A 20-byte media node whose only field is the GUID at offset 4.
static_assert(FvNode::Size == MediaProtocolNode::Size && FvFileNode::Size == MediaProtocolNode::Size &&
                  FvNode::FvName == MediaProtocolNode::Protocol &&
                  FvFileNode::FvFileName == MediaProtocolNode::Protocol,
              "the GUID-only media nodes share one layout");
EFI_DEVICE_PATH_PROTOCOL *MediaGuidNode(UINT8 SubType, CHAR16 *ParamText) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *GuidText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(MediaDevicePath, SubType, MediaProtocolNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  ParseGuidInto(Node, MediaProtocolNode::Protocol, GuidText);
  return Node;
}

// Starting address, ending address, instance. TypeGuid is the given disk
// kind, or, when null, read from a fourth parameter.
EFI_DEVICE_PATH_PROTOCOL *RamDiskNodeWithType(CHAR16 *ParamText, const EFI_GUID *TypeGuid) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *StartText = NextParam(&Cursor);
  CHAR16 *EndText = NextParam(&Cursor);
  CHAR16 *InstanceText = NextParam(&Cursor);
  CHAR16 *GuidText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      NewDeviceNode(RamDiskNode::Type, RamDiskNode::SubType, RamDiskNode::Size);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU64(Node, RamDiskNode::StartingAddress, Number64(StartText));
  WriteU64(Node, RamDiskNode::EndingAddress, Number64(EndText));
  WriteU16(Node, RamDiskNode::Instance, static_cast<UINT16>(ParseNumber(InstanceText)));
  if (TypeGuid != nullptr) {
    WriteGuid(Node, RamDiskNode::TypeGuid, *TypeGuid);
  } else {
    ParseGuidInto(Node, RamDiskNode::TypeGuid, GuidText);
  }
  return Node;
}

}  // namespace

// Partition number, format, signature, start, size. "MBR" takes a numeric
// signature, "GPT" a GUID; any other format word is read as the signature
// type, and the signature is then not read.
EFI_DEVICE_PATH_PROTOCOL *HDNodeInRoom(CHAR16 *ParamText, VOID *Room) {
  CHAR16 *Cursor = ParamText;
  CHAR16 *NumberText = NextParam(&Cursor);
  CHAR16 *FormatText = NextParam(&Cursor);
  CHAR16 *SignatureText = NextParam(&Cursor);
  CHAR16 *StartText = NextParam(&Cursor);
  CHAR16 *SizeText = NextParam(&Cursor);
  EFI_DEVICE_PATH_PROTOCOL *Node =
      FixedNodeInRoom<HdNode::Size>(Room, HdNode::Type, HdNode::SubType);
  if (Node == nullptr) {
    return nullptr;
  }
  WriteU32(Node, HdNode::PartitionNumber, static_cast<UINT32>(ParseNumber(NumberText)));
  if (WordEquals(FormatText, u"MBR")) {
    WriteU8(Node, HdNode::MbrType, 1);
    WriteU8(Node, HdNode::SignatureType, 1);
    WriteU32(Node, HdNode::Signature, static_cast<UINT32>(ParseNumber(SignatureText)));
  } else if (WordEquals(FormatText, u"GPT")) {
    WriteU8(Node, HdNode::MbrType, 2);
    WriteU8(Node, HdNode::SignatureType, 2);
    ParseGuidInto(Node, HdNode::Signature, SignatureText);
  } else {
    WriteU8(Node, HdNode::SignatureType, static_cast<UINT8>(ParseNumber(FormatText)));
  }
  WriteU64(Node, HdNode::PartitionStart, Number64(StartText));
  WriteU64(Node, HdNode::PartitionSize, Number64(SizeText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI HDNodeFromText(CHAR16 *ParamText) {
  return HDNodeInRoom(ParamText, nullptr);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI CDROMNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, CdromLayout);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaNodeFromText(CHAR16 *ParamText) {
  return MediaGuidNode(MediaProtocolNode::SubType, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvNodeFromText(CHAR16 *ParamText) {
  return MediaGuidNode(FvNode::SubType, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvFileNodeFromText(CHAR16 *ParamText) {
  return MediaGuidNode(FvFileNode::SubType, ParamText);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI OffsetNodeFromText(CHAR16 *ParamText) {
  return NumberNodeFromText(ParamText, OffsetLayout);
}

// Starting address, ending address, instance, disk type GUID.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI RamDiskNodeFromText(CHAR16 *ParamText) {
  return RamDiskNodeWithType(ParamText, nullptr);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualDiskNodeFromText(CHAR16 *ParamText) {
  return RamDiskNodeWithType(ParamText, &VirtualDiskGuid);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualCDNodeFromText(CHAR16 *ParamText) {
  return RamDiskNodeWithType(ParamText, &VirtualCdGuid);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualDiskNodeFromText(CHAR16 *ParamText) {
  return RamDiskNodeWithType(ParamText, &PersistentVirtualDiskGuid);
}

EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualCDNodeFromText(CHAR16 *ParamText) {
  return RamDiskNodeWithType(ParamText, &PersistentVirtualCdGuid);
}

// Device type, description, status flag. A description too long for a
// 65,535-byte node gives no node.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BBSNodeFromText(CHAR16 *ParamText) {
  struct DeviceTypeWord {
    const CHAR16 *Word;
    UINT16 Value;
  };
  static constexpr DeviceTypeWord DeviceTypes[] = {
      {u"Floppy", 1}, {u"HD", 2}, {u"CDROM", 3}, {u"PCMCIA", 4}, {u"USB", 5}, {u"Network", 6},
  };

  CHAR16 *Cursor = ParamText;
  CHAR16 *TypeText = NextParam(&Cursor);
  CHAR16 *DescriptionText = NextParam(&Cursor);
  CHAR16 *FlagText = NextParam(&Cursor);
  UINTN DescriptionLength = ParamLength(DescriptionText);
  if (BbsNode::MinSize + DescriptionLength > MaxNodeLength) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(
      BbsNode::Type, BbsNode::SubType, static_cast<UINT16>(BbsNode::MinSize + DescriptionLength));
  if (Node == nullptr) {
    return nullptr;
  }

  const DeviceTypeWord *Match = nullptr;
  for (const DeviceTypeWord &Row : DeviceTypes) {
    if (WordEquals(TypeText, Row.Word)) {
      Match = &Row;
      break;
    }
  }
  UINT16 DeviceType = Match != nullptr ? Match->Value : static_cast<UINT16>(ParseNumber(TypeText));
  WriteU16(Node, BbsNode::DeviceType, DeviceType);
  // The terminator after the description is the node's last byte, already zero.
  for (UINTN I = 0; I < DescriptionLength; I++) {
    WriteU8(Node, BbsNode::Description + I, static_cast<UINT8>(DescriptionText[I]));
  }
  WriteU16(Node, BbsNode::StatusFlag, static_cast<UINT16>(ParseNumber(FlagText)));
  return Node;
}
