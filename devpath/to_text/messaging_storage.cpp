// Messaging storage and bus nodes to text (the SAS vendor node is vendor.cpp's).
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"
#include "devpath/to_text/sas_topology.h"
#include "notifier/pool.h"

namespace {

// CHAR16 units of a USB serial number appended per piece when no pool copy
// can be made.
constexpr UINTN SerialChunkUnits = 32;

struct UsbClassWord {
  UINT8 DeviceClass;
  const CHAR16 *Keyword;  // followed by vendor, product, subclass, protocol
};

constexpr UsbClassWord UsbClassWords[] = {
    {1,   u"UsbAudio"      },
    {2,   u"UsbCDCControl" },
    {3,   u"UsbHID"        },
    {6,   u"UsbImage"      },
    {7,   u"UsbPrinter"    },
    {8,   u"UsbMassStorage"},
    {9,   u"UsbHub"        },
    {10,  u"UsbCDCData"    },
    {11,  u"UsbSmartCard"  },
    {14,  u"UsbVideo"      },
    {220, u"UsbDiagnostic" },
    {224, u"UsbWireless"   },
};

// Class 254 (application specific): the subclass is implied by the keyword.
constexpr UINT8 UsbApplicationClass = 254;
const CHAR16 *const UsbApplicationFormats[] = {
    nullptr,
    u"UsbDeviceFirmwareUpdate(0x%x,0x%x,0x%x)",
    u"UsbIrdaBridge(0x%x,0x%x,0x%x)",
    u"UsbTestAndMeasurement(0x%x,0x%x,0x%x)",
};
constexpr UINT8 UsbApplicationFormatCount =
    sizeof(UsbApplicationFormats) / sizeof(UsbApplicationFormats[0]);

// Eight stored bytes as 16 hex digits, in stored order.
void EFIAPI AppendByteString(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset) {
  for (UINTN Index = 0; Index < 8; Index++) {
    TextBufferAppend(Buffer, u"%02x", ReadU8(Node, Offset + Index));
  }
}

// The serial text of a UsbWwidNode whose pool copy failed: the Count units at
// Serial up to the first zero unit, read byte-wise into an aligned local chunk.
void EFIAPI AppendSerialInChunks(TextBuffer *Buffer, const UINT8 *Serial, UINTN Count) {
  CHAR16 Chunk[SerialChunkUnits + 1];
  UINTN Index = 0;
  while (Index < Count) {
    UINTN Used = 0;
    while (Used < SerialChunkUnits && Index < Count) {
      const CHAR16 Unit = ReadU16(Serial, 2 * Index);
      if (Unit == 0) {
        break;
      }
      Chunk[Used++] = Unit;
      Index++;
    }
    if (Used == 0) {
      return;
    }
    Chunk[Used] = 0;
    TextBufferAppend(Buffer, u"%s", Chunk);
    if (Used < SerialChunkUnits) {
      return;
    }
  }
}

}  // namespace

// Under DisplayOnly only the LUN shows. Channel and drive values other than 1
// show as Primary and Master.
void EFIAPI AtaNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                          BOOLEAN DisplayOnly, BOOLEAN) {
  const UINT16 Lun = ReadU16(Node, AtaNode::Lun);
  if (DisplayOnly) {
    TextBufferAppend(Buffer, u"Ata(0x%x)", Lun);
    return;
  }
  TextBufferAppend(Buffer, u"Ata(%s,%s,0x%x)",
                   ReadU8(Node, AtaNode::PrimarySecondary) == 1 ? u"Secondary" : u"Primary",
                   ReadU8(Node, AtaNode::SlaveMaster) == 1 ? u"Slave" : u"Master", Lun);
}

void EFIAPI ScsiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  TextBufferAppend(Buffer, u"Scsi(0x%x,0x%x)", ReadU16(Node, ScsiNode::Pun),
                   ReadU16(Node, ScsiNode::Lun));
}

void EFIAPI FibreNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                            BOOLEAN) {
  TextBufferAppend(Buffer, u"Fibre(0x%lx,0x%lx)", ReadU64(Node, FibreNode::Wwn),
                   ReadU64(Node, FibreNode::Lun));
}

// Wwn and Lun are stored most significant byte first, so printing the bytes in
// stored order gives the numbers.
void EFIAPI FibreExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                              BOOLEAN) {
  TextBufferAppend(Buffer, u"FibreEx(0x");
  AppendByteString(Buffer, Node, FibreExNode::Wwn);
  TextBufferAppend(Buffer, u",0x");
  AppendByteString(Buffer, Node, FibreExNode::Lun);
  TextBufferAppend(Buffer, u")");
}

// Seven parameters: address, LUN, relative target port, four topology pieces.
void EFIAPI SasExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                            BOOLEAN) {
  TextBufferAppend(Buffer, u"SasEx(0x");
  AppendByteString(Buffer, Node, SasExNode::SasAddress);
  TextBufferAppend(Buffer, u",0x");
  AppendByteString(Buffer, Node, SasExNode::Lun);
  TextBufferAppend(Buffer, u",0x%x,", ReadU16(Node, SasExNode::RelativeTargetPort));
  AppendSasTopology(Buffer, ReadU16(Node, SasExNode::DeviceTopology));
  TextBufferAppend(Buffer, u")");
}

// The EUI-64 lists its bytes from offset 15 down to offset 8.
void EFIAPI NvmeNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  const UINTN E = NvmeNode::Eui64;
  TextBufferAppend(Buffer, u"NVMe(0x%x,%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x)",
                   ReadU32(Node, NvmeNode::NamespaceId), ReadU8(Node, E + 7), ReadU8(Node, E + 6),
                   ReadU8(Node, E + 5), ReadU8(Node, E + 4), ReadU8(Node, E + 3),
                   ReadU8(Node, E + 2), ReadU8(Node, E + 1), ReadU8(Node, E));
}

void EFIAPI UfsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  TextBufferAppend(Buffer, u"UFS(0x%x,0x%x)", ReadU8(Node, UfsNode::Pun),
                   ReadU8(Node, UfsNode::Lun));
}

void EFIAPI SdNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                         BOOLEAN) {
  TextBufferAppend(Buffer, u"SD(0x%x)", ReadU8(Node, SdNode::SlotNumber));
}

void EFIAPI EmmcNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  TextBufferAppend(Buffer, u"eMMC(0x%x)", ReadU8(Node, EmmcNode::SlotNumber));
}

// Sixteen digits and no 0x prefix.
void EFIAPI I1394NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                            BOOLEAN) {
  TextBufferAppend(Buffer, u"I1394(%016lx)", ReadU64(Node, I1394Node::Guid));
}

void EFIAPI UsbNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  TextBufferAppend(Buffer, u"USB(0x%x,0x%x)", ReadU8(Node, UsbNode::ParentPortNumber),
                   ReadU8(Node, UsbNode::InterfaceNumber));
}

// Length at least 10; the serial is (Length - 10) / 2 CHAR16 units that need
// no terminator and show up to the first zero unit. The engine reads "%s"
// through a CHAR16 pointer, and a node may lie at an odd address, so the serial
// is copied into an aligned, terminated pool block (freed before returning).
// When that block cannot be had, the same text is appended from a local chunk.
void EFIAPI UsbWwidNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                              BOOLEAN) {
  const UINTN Count = (static_cast<UINTN>(NodeLength(Node)) - UsbWwidNode::SerialNumber) / 2;
  const UINT16 VendorId = ReadU16(Node, UsbWwidNode::VendorId);
  const UINT16 ProductId = ReadU16(Node, UsbWwidNode::ProductId);
  const UINT16 InterfaceNumber = ReadU16(Node, UsbWwidNode::InterfaceNumber);
  const UINT8 *Serial = NodeBytes(Node, UsbWwidNode::SerialNumber);
  if (Count == 0) {
    TextBufferAppend(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"%s\")", VendorId, ProductId,
                     InterfaceNumber, u"");
    return;
  }
  CHAR16 *Copy = static_cast<CHAR16 *>(PoolAllocate((Count + 1) * sizeof(CHAR16)));
  if (Copy == nullptr) {
    TextBufferAppend(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"", VendorId, ProductId, InterfaceNumber);
    AppendSerialInChunks(Buffer, Serial, Count);
    TextBufferAppend(Buffer, u"\")");
    return;
  }
  for (UINTN Index = 0; Index < Count; Index++) {
    Copy[Index] = ReadU16(Serial, 2 * Index);
  }
  Copy[Count] = 0;
  TextBufferAppend(Buffer, u"UsbWwid(0x%x,0x%x,0x%x,\"%s\")", VendorId, ProductId,
                   InterfaceNumber, Copy);
  PoolFree(Copy);
}

void EFIAPI UnitNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  TextBufferAppend(Buffer, u"Unit(0x%x)", ReadU8(Node, UnitNode::Lun));
}

// Known classes take their class keyword, whatever the flags say; the rest the
// general UsbClass form.
void EFIAPI UsbClassNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                               BOOLEAN) {
  const UINT16 VendorId = ReadU16(Node, UsbClassNode::VendorId);
  const UINT16 ProductId = ReadU16(Node, UsbClassNode::ProductId);
  const UINT8 Class = ReadU8(Node, UsbClassNode::DeviceClass);
  const UINT8 SubClass = ReadU8(Node, UsbClassNode::DeviceSubClass);
  const UINT8 Protocol = ReadU8(Node, UsbClassNode::DeviceProtocol);
  for (const UsbClassWord &Word : UsbClassWords) {
    if (Word.DeviceClass == Class) {
      TextBufferAppend(Buffer, Word.Keyword);
      TextBufferAppend(Buffer, u"(0x%x,0x%x,0x%x,0x%x)", VendorId, ProductId, SubClass, Protocol);
      return;
    }
  }
  if (Class == UsbApplicationClass && SubClass < UsbApplicationFormatCount &&
      UsbApplicationFormats[SubClass] != nullptr) {
    TextBufferAppend(Buffer, UsbApplicationFormats[SubClass], VendorId, ProductId, Protocol);
    return;
  }
  TextBufferAppend(Buffer, u"UsbClass(0x%x,0x%x,0x%x,0x%x,0x%x)", VendorId, ProductId, Class,
                   SubClass, Protocol);
}

void EFIAPI SataNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  TextBufferAppend(Buffer, u"Sata(0x%x,0x%x,0x%x)", ReadU16(Node, SataNode::HbaPortNumber),
                   ReadU16(Node, SataNode::PortMultiplierPortNumber),
                   ReadU16(Node, SataNode::Lun));
}

void EFIAPI I2oNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  TextBufferAppend(Buffer, u"I2O(0x%x)", ReadU32(Node, I2oNode::Tid));
}
