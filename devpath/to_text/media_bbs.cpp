// Media nodes (other than the media vendor node) and the BBS node to text.
#include "devpath/known_guids.h"
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

namespace {

inline const EFI_GUID *GuidAt(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset) {
  // The engine reads a GUID byte-wise, so the address need not be aligned.
  return reinterpret_cast<const EFI_GUID *>(NodeBytes(Node, Offset));
}

constexpr UINT8 HdSignatureMbr = 1;
constexpr UINT8 HdSignatureGuid = 2;

struct RamDiskForm {
  const EFI_GUID *TypeGuid;
  const CHAR16 *Format;  // takes StartingAddress, EndingAddress, Instance
};

// Compared in this order; the first match wins.
const RamDiskForm RamDiskForms[] = {
    {&VirtualDiskGuid,           u"VirtualDisk(0x%lx,0x%lx,%d)"          },
    {&VirtualCdGuid,             u"VirtualCD(0x%lx,0x%lx,%d)"            },
    {&PersistentVirtualDiskGuid, u"PersistentVirtualDisk(0x%lx,0x%lx,%d)"},
    {&PersistentVirtualCdGuid,   u"PersistentVirtualCD(0x%lx,0x%lx,%d)"  },
};

// Indexed by DeviceType; 0 and values above 6 have no word.
const CHAR16 *const BbsDeviceTypeWords[] = {
    nullptr, u"Floppy", u"HD", u"CDROM", u"PCMCIA", u"USB", u"Network",
};
constexpr UINT16 BbsDeviceTypeWordCount =
    sizeof(BbsDeviceTypeWords) / sizeof(BbsDeviceTypeWords[0]);

// CHAR16 units copied per append of a file path.
constexpr UINTN FilePathChunkUnits = 128;

}  // namespace

void EFIAPI HdNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                         BOOLEAN) {
  // The partition number shows as a signed 32-bit decimal: 0xFFFFFFFF is -1.
  const UINT32 PartitionNumber = ReadU32(Node, HdNode::PartitionNumber);
  const UINT8 SignatureType = ReadU8(Node, HdNode::SignatureType);
  if (SignatureType == HdSignatureMbr) {
    TextBufferAppend(Buffer, u"HD(%d,%s,0x%08x,", PartitionNumber, u"MBR",
                     ReadU32(Node, HdNode::Signature));
  } else if (SignatureType == HdSignatureGuid) {
    TextBufferAppend(Buffer, u"HD(%d,%s,%g,", PartitionNumber, u"GPT",
                     GuidAt(Node, HdNode::Signature));
  } else {
    TextBufferAppend(Buffer, u"HD(%d,%d,0,", PartitionNumber, SignatureType);
  }
  TextBufferAppend(Buffer, u"0x%lx,0x%lx)", ReadU64(Node, HdNode::PartitionStart),
                   ReadU64(Node, HdNode::PartitionSize));
}

void EFIAPI CdromNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                            BOOLEAN DisplayOnly, BOOLEAN) {
  const UINT32 BootEntry = ReadU32(Node, CdromNode::BootEntry);
  if (DisplayOnly) {
    TextBufferAppend(Buffer, u"CDROM(0x%x)", BootEntry);
    return;
  }
  TextBufferAppend(Buffer, u"CDROM(0x%x,0x%lx,0x%lx)", BootEntry,
                   ReadU64(Node, CdromNode::PartitionStart),
                   ReadU64(Node, CdromNode::PartitionSize));
}

void EFIAPI MediaProtocolNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                                    BOOLEAN, BOOLEAN) {
  TextBufferAppend(Buffer, u"Media(%g)", GuidAt(Node, MediaProtocolNode::Protocol));
}

// The path is the node's whole text. It is passed to "%s" as a value, so '%'
// in it shows unchanged. Nodes start at any address, so the path's CHAR16
// units may be unaligned: then they are read byte-wise into an aligned local
// chunk and appended chunk by chunk; an aligned path is appended as it lies.
// Relies on the path's NUL lying within Length.
void EFIAPI FilePathNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                               BOOLEAN) {
  const UINT8 *Path = NodeBytes(Node, FilePathNode::PathName);
  if ((reinterpret_cast<UINTN>(Path) & 1) == 0) {
    TextBufferAppend(Buffer, u"%s", reinterpret_cast<const CHAR16 *>(Path));
    return;
  }
  CHAR16 Chunk[FilePathChunkUnits + 1];
  UINTN Offset = FilePathNode::PathName;
  BOOLEAN Ended = FALSE;
  while (!Ended) {
    UINTN Count = 0;
    while (Count < FilePathChunkUnits) {
      const CHAR16 Unit = ReadU16(Node, Offset);
      if (Unit == 0) {
        Ended = TRUE;
        break;
      }
      Chunk[Count++] = Unit;
      Offset += 2;
    }
    Chunk[Count] = 0;
    // An empty chunk still appends: an empty path gives an empty, present text.
    if (Count != 0 || Offset == FilePathNode::PathName) {
      TextBufferAppend(Buffer, u"%s", static_cast<const CHAR16 *>(Chunk));
    }
  }
}

void EFIAPI FvNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                         BOOLEAN) {
  TextBufferAppend(Buffer, u"Fv(%g)", GuidAt(Node, FvNode::FvName));
}

void EFIAPI FvFileNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                             BOOLEAN) {
  TextBufferAppend(Buffer, u"FvFile(%g)", GuidAt(Node, FvFileNode::FvFileName));
}

void EFIAPI OffsetNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                             BOOLEAN) {
  TextBufferAppend(Buffer, u"Offset(0x%lx,0x%lx)", ReadU64(Node, OffsetNode::StartingOffset),
                   ReadU64(Node, OffsetNode::EndingOffset));
}

// The short forms for the four known disk kinds are used whatever
// AllowShortcuts says.
void EFIAPI RamDiskNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                              BOOLEAN) {
  const UINT64 Start = ReadU64(Node, RamDiskNode::StartingAddress);
  const UINT64 End = ReadU64(Node, RamDiskNode::EndingAddress);
  const UINT16 Instance = ReadU16(Node, RamDiskNode::Instance);
  const UINT8 *TypeGuid = NodeBytes(Node, RamDiskNode::TypeGuid);
  for (const RamDiskForm &Form : RamDiskForms) {
    if (CompareGuidBytes(TypeGuid, Form.TypeGuid) == 0) {
      TextBufferAppend(Buffer, Form.Format, Start, End, Instance);
      return;
    }
  }
  TextBufferAppend(Buffer, u"RamDisk(0x%lx,0x%lx,%d,%g)", Start, End, Instance,
                   GuidAt(Node, RamDiskNode::TypeGuid));
}

// Relies on Description's terminator lying within Length.
void EFIAPI BbsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                          BOOLEAN DisplayOnly, BOOLEAN) {
  const UINT16 DeviceType = ReadU16(Node, BbsNode::DeviceType);
  const UINT8 *Description = NodeBytes(Node, BbsNode::Description);
  if (DeviceType != 0 && DeviceType < BbsDeviceTypeWordCount) {
    TextBufferAppend(Buffer, u"BBS(%s,%a", BbsDeviceTypeWords[DeviceType], Description);
  } else {
    TextBufferAppend(Buffer, u"BBS(0x%x,%a", DeviceType, Description);
  }
  if (DisplayOnly) {
    TextBufferAppend(Buffer, u")");
  } else {
    TextBufferAppend(Buffer, u",0x%x)", ReadU16(Node, BbsNode::StatusFlag));
  }
}
