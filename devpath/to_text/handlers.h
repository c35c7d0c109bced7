// The to-text side: the dispatch table from (Type, SubType) to the handler that
// appends a node's text, the generic keyword of each family, and every handler.
#pragma once

#include "devpath/node.h"
#include "text/text_buffer.h"

// Appends the text of exactly one node to Buffer through TextBufferAppend. The
// caller guarantees that Node's Length covers every byte the handler reads.
// A flag counts as TRUE when non-zero.
//
// What a handler calls on its common path (the text buffer's appends, the
// helpers here, CompareGuidBytes) is EFIAPI too: on the host a handler that
// calls a function of the host's convention must save and restore ten XMM
// registers, which cost a short node more than its text.
typedef void(EFIAPI *NodeToTextHandler)(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node,
                                        BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);

// One dispatch row. Type and SubType together form the key, and the handlers declared below fill
// 49 rows because VendorNodeToText serves three keys: (1,4), (3,10) and (4,3).
struct NodeToTextEntry {
  // No family constant in devpath/node.h is 0, so a zero here can mark the closing row without
  // hiding a real node.
  UINT8 Type;
  // Has meaning only together with Type: 0x04 is a vendor node under hardware, I1394Node under
  // messaging and a file path under media.
  UINT8 SubType;
  // Null in the closing row, so a search has to stop there before calling it. The handler gets the
  // node from its header on, which is why the record offsets count the header.
  NodeToTextHandler Handler;
};

// Keyed by family alone, with no SubType. A null Name ends the table.
struct NodeTypeNameEntry {
  UINT8 Type;
  const CHAR16 *Name;
};

// 49 rows, then a row of zeros.
extern "C" const NodeToTextEntry NodeToTextTable[];
// 5 rows, then {0, null}.
extern "C" const NodeTypeNameEntry NodeTypeNameTable[];

// Vendor nodes of every family and the end-of-instance node (to_text/vendor.cpp)
void EFIAPI VendorNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Belongs to End subtype 0x01, which separates instances. Subtype 0xFF, the end of the entire
// path, has no handler in this list.
void EFIAPI EndInstanceNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);

// Hardware and ACPI nodes (to_text/hardware_acpi.cpp)
void EFIAPI PciNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI PcCardNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// The type is a 32-bit value and both addresses are 64-bit, so the format pairs "%x" with the
// first and "%lx" with the others; a changed field width needs both changed.
void EFIAPI MemoryMappedNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI ControllerNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI BmcNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Splits Hid into letters (low half) and product (high half). Hid 0x0A0341D0 with Uid 0 gives
// "PciRoot(0x0)"; product 0x0303 has no short form and gives "Acpi(PNP0303,0x0)".
void EFIAPI AcpiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Finds the UID and CID strings by stepping over each earlier terminator; three empty strings lie
// at offsets 16, 17 and 18, hence the minimum Length of 19. Under DisplayOnly the HID product
// outranks the CID product: HID 0x0A08 with CID 0x0A03 gives the PcieRoot form. Otherwise AcpiExp
// is chosen when the UID string alone is non-empty, and the numeric Uid is then left out.
void EFIAPI AcpiExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Length 16 gives (16 - 8) / 4 = 2 further values, three in all. The subtraction is unsigned, so a
// Length below 8 would wrap to a huge count.
void EFIAPI AcpiAdrNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);

// Messaging storage and bus nodes (to_text/messaging_storage.cpp)
void EFIAPI AtaNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI ScsiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI FibreNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI FibreExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// In the topology word, 0x0312 means kind 2 (device and drive bay), SATA, and bay 3 + 1 = 4.
// SasNode uses the same word but arrives as a messaging vendor node, under subtype 0x0A.
void EFIAPI SasExNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI NvmeNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UfsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI SdNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI EmmcNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI I1394NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UsbNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// The serial number's size comes from Length alone: 18 leaves (18 - 10) / 2 = 4 characters.
void EFIAPI UsbWwidNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UnitNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UsbClassNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI SataNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI I2oNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);

// Network, serial and wireless nodes (to_text/messaging_network.cpp)
void EFIAPI MacNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI Ipv4NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI Ipv6NodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI InfinibandNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UartNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI IscsiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI VlanNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// The server count follows from Length: 37 holds (37 - 5) / 16 = 2 slots.
void EFIAPI DnsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI UriNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI BluetoothNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI WifiNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI BluetoothLeNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);

// Media and BBS nodes (to_text/media_bbs.cpp)
void EFIAPI HdNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// DisplayOnly drops the partition start and size, so that text cannot restore the whole node.
void EFIAPI CdromNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI MediaProtocolNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// At an odd address, a path of 300 units goes out as appends of 128, 128 and 44. A path of exactly
// 128 fills one chunk, and the next pass finds the NUL at once and appends nothing.
void EFIAPI FilePathNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI FvNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI FvFileNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
void EFIAPI OffsetNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Instance is an unsigned 16-bit value, so "%d" never shows it negative: 0xFFFF gives 65535. An
// unrecognised type GUID falls through to the RamDisk form, which adds the GUID as a fourth
// argument.
void EFIAPI RamDiskNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
// Device type 2 shows as "HD", while 0 or 7 shows as a hex number. DisplayOnly closes the text
// after the description and omits StatusFlag.
void EFIAPI BbsNodeToText(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
    BOOLEAN AllowShortcuts);
