// Hardware nodes (other than the hardware vendor node) and ACPI nodes to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

namespace {

constexpr UINT32 PciRootProduct = 0x0A03;
constexpr UINT32 PcieRootProduct = 0x0A08;

struct PnpForm {
  UINT32 Product;
  const CHAR16 *Format;  // takes Uid
};

// AcpiNode short forms for the PNP identifiers; any other product number takes
// "Acpi(PNP%04x,0x%x)". The product numbers differ, so the order is only that
// of the search: the root bridges, which begin nearly every path, first.
constexpr PnpForm PnpForms[] = {
    {PciRootProduct,  u"PciRoot(0x%x)"     },
    {PcieRootProduct, u"PcieRoot(0x%x)"    },
    {0x0501,          u"Serial(0x%x)"      },
    {0x0301,          u"Keyboard(0x%x)"    },
    {0x0401,          u"ParallelPort(0x%x)"},
    {0x0604,          u"Floppy(0x%x)"      },
};

// Three letters and four hex digits, always 7 characters, and the NUL.
constexpr UINTN EisaTextBytes = 22;

// The EISA text of an identifier: 0 gives "@@@0000".
void EisaText(CHAR16 (&Text)[EisaTextBytes / 2], UINT32 Id) {
  FormatWide(Text, EisaTextBytes, u"%c%c%c%04X", ((Id >> 10) & 0x1F) + 0x40,
             ((Id >> 5) & 0x1F) + 0x40, (Id & 0x1F) + 0x40, Id >> 16);
}

// The string that begins at Offset ends at the first zero byte; returns the
// offset after that byte.
UINTN SkipAsciiString(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset) {
  while (ReadU8(Node, Offset) != 0) {
    Offset++;
  }
  return Offset + 1;
}

}  // namespace

// The device number (offset 5) shows before the function number (offset 4).
void EFIAPI PciNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  TextBufferAppend(Buffer, u"Pci(0x%x,0x%x)", ReadU8(Node, PciNode::Device),
                   ReadU8(Node, PciNode::Function));
}

void EFIAPI PcCardNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                             BOOLEAN) {
  TextBufferAppend(Buffer, u"PcCard(0x%x)", ReadU8(Node, PcCardNode::FunctionNumber));
}

void EFIAPI MemoryMappedNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                                   BOOLEAN, BOOLEAN) {
  TextBufferAppend(Buffer, u"MemoryMapped(0x%x,0x%lx,0x%lx)",
                   ReadU32(Node, MemoryMappedNode::MemoryType),
                   ReadU64(Node, MemoryMappedNode::StartingAddress),
                   ReadU64(Node, MemoryMappedNode::EndingAddress));
}

void EFIAPI ControllerNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                                 BOOLEAN) {
  TextBufferAppend(Buffer, u"Ctrl(0x%x)", ReadU32(Node, ControllerNode::ControllerNumber));
}

void EFIAPI BmcNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                          BOOLEAN) {
  TextBufferAppend(Buffer, u"BMC(0x%x,0x%lx)", ReadU8(Node, BmcNode::InterfaceType),
                   ReadU64(Node, BmcNode::BaseAddress));
}

// The short forms are taken whatever the flags say. A non-PNP identifier shows
// as a whole hex number, which the "Acpi" parser does not read back.
void EFIAPI AcpiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                           BOOLEAN) {
  const UINT32 Hid = ReadU32(Node, AcpiNode::Hid);
  const UINT32 Uid = ReadU32(Node, AcpiNode::Uid);
  if ((Hid & 0xFFFF) != PnpEisaId) {
    TextBufferAppend(Buffer, u"Acpi(0x%08x,0x%x)", Hid, Uid);
    return;
  }
  const UINT32 Product = Hid >> 16;
  for (const PnpForm &Form : PnpForms) {
    if (Form.Product == Product) {
      TextBufferAppend(Buffer, Form.Format, Uid);
      return;
    }
  }
  TextBufferAppend(Buffer, u"Acpi(PNP%04x,0x%x)", Product, Uid);
}

// Relies on the three string terminators lying within Length; the strings are
// stored HID, UID, CID but listed HID, CID, UID. Under DisplayOnly a root
// bridge product number (letters not compared) gives the PciRoot or PcieRoot
// form.
void EFIAPI AcpiExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                             BOOLEAN DisplayOnly, BOOLEAN) {
  const UINT32 Hid = ReadU32(Node, AcpiExNode::Hid);
  const UINT32 Uid = ReadU32(Node, AcpiExNode::Uid);
  const UINT32 Cid = ReadU32(Node, AcpiExNode::Cid);
  const UINTN UidOffset = SkipAsciiString(Node, AcpiExNode::HidStr);
  const UINTN CidOffset = SkipAsciiString(Node, UidOffset);
  // ASCII text: the engine reads "%a" byte by byte, at any address.
  const UINT8 *HidStr = NodeBytes(Node, AcpiExNode::HidStr);
  const UINT8 *UidStr = NodeBytes(Node, UidOffset);
  const UINT8 *CidStr = NodeBytes(Node, CidOffset);

  if (DisplayOnly) {
    const UINT32 HidProduct = Hid >> 16;
    const UINT32 CidProduct = Cid >> 16;
    if (HidProduct == PciRootProduct ||
        (CidProduct == PciRootProduct && HidProduct != PcieRootProduct)) {
      if (Uid != 0) {
        TextBufferAppend(Buffer, u"PciRoot(0x%x)", Uid);
      } else {
        TextBufferAppend(Buffer, u"PciRoot(%a)", UidStr);
      }
      return;
    }
    if (HidProduct == PcieRootProduct || CidProduct == PcieRootProduct) {
      if (Uid != 0) {
        TextBufferAppend(Buffer, u"PcieRoot(0x%x)", Uid);
      } else {
        TextBufferAppend(Buffer, u"PcieRoot(%a)", UidStr);
      }
      return;
    }
  }

  CHAR16 HidText[EisaTextBytes / 2];
  CHAR16 CidText[EisaTextBytes / 2];
  EisaText(HidText, Hid);
  EisaText(CidText, Cid);

  if (ReadU8(Node, AcpiExNode::HidStr) == 0 && ReadU8(Node, CidOffset) == 0 &&
      ReadU8(Node, UidOffset) != 0) {
    if (Cid == 0) {
      TextBufferAppend(Buffer, u"AcpiExp(%s,0,%a)", HidText, UidStr);
    } else {
      TextBufferAppend(Buffer, u"AcpiExp(%s,%s,%a)", HidText, CidText, UidStr);
    }
    return;
  }

  if (DisplayOnly) {
    if (Hid == 0) {
      TextBufferAppend(Buffer, u"AcpiEx(%a,", HidStr);
    } else {
      TextBufferAppend(Buffer, u"AcpiEx(%s,", HidText);
    }
    if (Cid == 0) {
      TextBufferAppend(Buffer, u"%a,", CidStr);
    } else {
      TextBufferAppend(Buffer, u"%s,", CidText);
    }
    if (Uid == 0) {
      TextBufferAppend(Buffer, u"%a)", UidStr);
    } else {
      TextBufferAppend(Buffer, u"0x%x)", Uid);
    }
    return;
  }

  TextBufferAppend(Buffer, u"AcpiEx(%s,%s,0x%x,%a,%a,%a)", HidText, CidText, Uid, HidStr, CidStr,
                   UidStr);
}

// Length at least 8. Shows the first value and one more per whole 4 bytes
// after it; trailing bytes short of a value are not shown.
void EFIAPI AcpiAdrNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                              BOOLEAN) {
  const UINTN More = (static_cast<UINTN>(NodeLength(Node)) - 8) / 4;
  TextBufferAppend(Buffer, u"AcpiAdr(0x%x", ReadU32(Node, AcpiAdrNode::Adr));
  for (UINTN Index = 1; Index <= More; Index++) {
    TextBufferAppend(Buffer, u",0x%x", ReadU32(Node, AcpiAdrNode::Adr + 4 * Index));
  }
  TextBufferAppend(Buffer, u")");
}
