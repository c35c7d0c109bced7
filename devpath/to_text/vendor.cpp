// Vendor nodes of every family and the end-of-instance node to text.
#include "devpath/known_guids.h"
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"
#include "devpath/to_text/sas_topology.h"

namespace {

// The engine reads a GUID byte-wise, so the address need not be aligned; the
// pointer is never dereferenced here.
inline const EFI_GUID *GuidAt(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset) {
  return reinterpret_cast<const EFI_GUID *>(NodeBytes(Node, Offset));
}

// Messaging vendor GUIDs whose short form takes no parameters; the forms ignore
// Length and any vendor data.
struct EmptyVendorForm {
  const EFI_GUID *Guid;
  const CHAR16 *Text;
};

// Compared in this order before the flow control, SAS and debug port GUIDs.
constexpr EmptyVendorForm TerminalForms[] = {
    {&PcAnsiTerminalGuid,    u"VenPcAnsi()"   },
    {&Vt100TerminalGuid,     u"VenVt100()"    },
    {&Vt100PlusTerminalGuid, u"VenVt100Plus()"},
    {&VtUtf8TerminalGuid,    u"VenUtf8()"     },
};

// Flow control words, indexed by FlowControlMap & 3. The value 3 has no word:
// such a node takes the general form, which reads back into the same bytes.
const CHAR16 *const UartFlowControlWords[] = {u"None", u"Hardware", u"XonXoff", nullptr};

const CHAR16 *VendorFamilyWord(UINT8 Type) {
  if (Type == HardwareDevicePath) {
    return u"Hw";
  }
  return Type == MessagingDevicePath ? u"Msg" : u"Media";
}

// SAS(address,LUN,port,topology x 4,reserved). Node holds SasNode::Size bytes.
void EFIAPI AppendSasForm(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node) {
  TextBufferAppend(Buffer, u"SAS(0x%lx,0x%lx,0x%x,", ReadU64(Node, SasNode::SasAddress),
                   ReadU64(Node, SasNode::Lun), ReadU16(Node, SasNode::RelativeTargetPort));
  AppendSasTopology(Buffer, ReadU16(Node, SasNode::DeviceTopology));
  TextBufferAppend(Buffer, u",0x%x)", ReadU32(Node, SasNode::Reserved));
}

// Appends a short form for a messaging vendor node when its GUID has one;
// returns FALSE (having appended nothing) otherwise. The caller guarantees
// Length 24 for the UART flow control GUID and 44 for the SAS GUID, whose
// payloads lie past the GUID.
BOOLEAN EFIAPI AppendMessagingShortcut(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node) {
  const UINT8 *Guid = NodeBytes(Node, VendorNode::Guid);
  for (const EmptyVendorForm &Form : TerminalForms) {
    if (CompareGuidBytes(Guid, Form.Guid) == 0) {
      TextBufferAppend(Buffer, Form.Text);
      return TRUE;
    }
  }
  if (CompareGuidBytes(Guid, &UartFlowControlGuid) == 0) {
    const CHAR16 *Word = UartFlowControlWords[ReadU32(Node, UartFlowCtrlNode::FlowControlMap) & 3];
    if (Word == nullptr) {
      return FALSE;
    }
    TextBufferAppend(Buffer, u"UartFlowCtrl(%s)", Word);
    return TRUE;
  }
  if (CompareGuidBytes(Guid, &SasDeviceGuid) == 0) {
    AppendSasForm(Buffer, Node);
    return TRUE;
  }
  if (CompareGuidBytes(Guid, &DebugPortGuid) == 0) {
    TextBufferAppend(Buffer, u"DebugPort()");
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Node: a VendorNode of Type 0x01, 0x03 or 0x04, Length at least 20 (more for
// the UART flow control and SAS short forms, see above). The general form shows
// every vendor data byte, so VenHw, VenMsg and VenMedia read it back into the
// same node.
void EFIAPI VendorNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN,
                             BOOLEAN AllowShortcuts) {
  const UINT8 Type = NodeType(Node);
  if (Type == MessagingDevicePath && AllowShortcuts && AppendMessagingShortcut(Buffer, Node)) {
    return;
  }
  TextBufferAppend(Buffer, u"Ven%s(%g", VendorFamilyWord(Type), GuidAt(Node, VendorNode::Guid));
  const UINTN Length = NodeLength(Node);
  if (Length > VendorNode::VendorData) {
    TextBufferAppend(Buffer, u",");
    for (UINTN Offset = VendorNode::VendorData; Offset < Length; Offset++) {
      TextBufferAppend(Buffer, u"%02x", ReadU8(Node, Offset));
    }
  }
  TextBufferAppend(Buffer, u")");
}

// The comma is the node's whole text: it separates the instances of a path.
void EFIAPI EndInstanceNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN,
                                  BOOLEAN) {
  TextBufferAppend(Buffer, u",");
}
