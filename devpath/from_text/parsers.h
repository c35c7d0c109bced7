// The from-text side: node construction, parameter splitting, the keyword
// table and every parser.
#pragma once

#include "devpath/node.h"
#include "notifier/pool.h"

// Takes the writable text between a keyword's parentheses (never null, maybe
// empty; cut up in place) and returns a new pool node the caller owns and frees
// with PoolFree, or null when no node could be made.
typedef EFI_DEVICE_PATH_PROTOCOL *(EFIAPI *NodeFromTextParser)(CHAR16 *ParamText);

// A row pairs the word before the parentheses with the parser for the text between them.
// NodeFromTextTable is declared without a size, so a walk over it has to stop at the null row.
struct NodeFromTextEntry {
  const CHAR16 *Keyword;
  // Parsers may write NULs over the commas of their text, so a caller that still needs the text
  // afterwards must pass a copy.
  NodeFromTextParser Parser;
};

// 86 rows, then {null, null}. Keywords are matched whole and case-sensitively.
extern "C" const NodeFromTextEntry NodeFromTextTable[];

// A zero-filled node of Length bytes with its header set; null when Length is
// below 4 or the pool is exhausted.
EFI_DEVICE_PATH_PROTOCOL *NewDeviceNode(UINT8 Type, UINT8 SubType, UINT16 Length);
// The node of a fixed-size keyword (Length from 4 to 64 bytes): Room zeroed
// with ZeroBytes, as every node is, and its header set; when Room is null a
// new node from NewDeviceNode (null when that fails).
template <UINT16 Length>
[[gnu::always_inline]] inline EFI_DEVICE_PATH_PROTOCOL *FixedNodeInRoom(VOID *Room, UINT8 Type,
                                                                        UINT8 SubType) {
  static_assert(Length >= NodeHeaderSize && Length <= 64, "a small node of one size");
  if (Room == nullptr) {
    return NewDeviceNode(Type, SubType, Length);
  }
  ZeroBytes(Room, Length);
  SetNodeHeader(Room, Type, SubType, Length);
  return static_cast<EFI_DEVICE_PATH_PROTOCOL *>(Room);
}

// The node of a keyword whose node always has one size, made in room the
// caller gives instead of a pool block of its own: Write gets the parameters
// (cut up in place) and room for Size bytes and makes there the same node the
// keyword's parser returns for the same parameters; it returns the room. The
// parser is Write with null room. The text walker makes these nodes in place
// in the path.
typedef EFI_DEVICE_PATH_PROTOCOL *(*FixedNodeWriter)(CHAR16 *ParamText, VOID *Room);
struct FixedNodeForm {
  UINTN Size;
  FixedNodeWriter Write;
};
// The keywords that have a fixed form, in the order of FixedNodeForms. The
// index (walk/keyword_index.cpp) maps each one's row to its form.
enum FixedFormId : UINT8 {
  FixedPci,
  FixedPciRoot,
  FixedPcieRoot,
  FixedSerial,
  FixedUsb,
  FixedSata,
  FixedHd,
  FixedUart,
  FixedMac,
  FixedIpv4,
  FixedFormCount
};
extern const FixedNodeForm FixedNodeForms[FixedFormCount];
EFI_DEVICE_PATH_PROTOCOL *PciNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *PciRootNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *PcieRootNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *SerialNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *USBNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *SataNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *HDNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *UartNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *MACNodeInRoom(CHAR16 *ParamText, VOID *Room);
EFI_DEVICE_PATH_PROTOCOL *IPv4NodeInRoom(CHAR16 *ParamText, VOID *Room);
// The next comma-separated parameter at *Cursor, cut off in place; advances
// *Cursor. Never null: a missing parameter is the empty string.
CHAR16 *NextParam(CHAR16 **Cursor);
EFI_DEVICE_PATH_PROTOCOL *GenericNodeFromText(UINT8 Type, CHAR16 *Text);
EFI_DEVICE_PATH_PROTOCOL *VendorNodeFromText(CHAR16 *Text, UINT8 Type, UINT8 SubType);

// Generic path keywords and vendor keywords (from_text/generic_vendor.cpp)
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PathNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI HardwarePathNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenHwNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiPathNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MsgNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMsgNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaPathNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMediaNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BbsPathNodeFromText(CHAR16 *ParamText);

// Hardware and ACPI nodes (from_text/hardware_acpi.cpp)
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcCardNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MemoryMappedNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI CtrlNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BMCNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciRootNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcieRootNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FloppyNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI KeyboardNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SerialNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI ParallelPortNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExpNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiAdrNodeFromText(CHAR16 *ParamText);

// Messaging storage and bus nodes (from_text/messaging_storage.cpp)
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AtaNodeFromText(CHAR16 *ParamText);
// Numbers are cut to the two-byte fields without an error, so 65537 is stored as 1.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI ScsiNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreNodeFromText(CHAR16 *ParamText);
// The number 0x0102 is stored here as six zero bytes, then 01 02; FibreNodeFromText stores 02 01,
// then six zero bytes.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreExNodeFromText(CHAR16 *ParamText);
// The text 10 gives 16 here, while the parsers that use ParseNumber take it as ten.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI I1394NodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI USBNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI I2ONodeFromText(CHAR16 *ParamText);
// A malformed port GID does not fail the node: its 16 bytes stay zero and the remaining fields are
// still stored.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI InfinibandNodeFromText(CHAR16 *ParamText);
// In the topology word the location is bit 5 and the connect value bits 6 and 7, so External with
// Expanded adds 0x60. Bays are stored less one: bay 3 puts 2 at BayShift, and bay 0 selects
// DeviceOnly instead.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SASNodeFromText(CHAR16 *ParamText);
// Shares SasTopologyFromText with SASNodeFromText, so a change to the topology words affects both
// keywords.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SasExNodeFromText(CHAR16 *ParamText);
// The EUI-64 text 00-11-22-33-44-55-66-77 stores 0x77 in the first byte of the field and 0x00 in
// the last. Pieces past the eighth are not read.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI NVMeNodeFromText(CHAR16 *ParamText);
// Both fields are one byte wide, against two in ScsiNodeFromText, so 300 is stored as 44.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UFSNodeFromText(CHAR16 *ParamText);
// Reads one parameter and ignores whatever follows its comma, as do eMMCNodeFromText and
// UnitNodeFromText.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SDNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI eMMCNodeFromText(CHAR16 *ParamText);
// Reads all five parameters: vendor, product, class, subclass and protocol. An empty one is stored
// as all ones, 0xFFFF for the two ids and 0xFF for the others.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbClassNodeFromText(CHAR16 *ParamText);
// The class is fixed at 0x01, so the third parameter is already the subclass and the fourth the
// protocol. The parsers from here to UsbWirelessNodeFromText share this order and differ only in
// the preset class byte.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbAudioNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCControlNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHIDNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbImageNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbPrinterNodeFromText(CHAR16 *ParamText);
// With class 0x08 preset, the text ",,6,80" gives vendor and product 0xFFFF, subclass 6 and
// protocol 80.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbMassStorageNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHubNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCDataNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbSmartCardNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbVideoNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDiagnosticNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWirelessNodeFromText(CHAR16 *ParamText);
// Class 0xFE and subclass 0x01 are both preset, so the third parameter is the protocol. The next
// two parsers work the same way with subclasses 0x02 and 0x03.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDeviceFirmwareUpdateNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbIrdaBridgeNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbTestAndMeasurementNodeFromText(CHAR16 *ParamText);
// The node grows by two bytes for each serial character, counted after the quotes are dropped, so
// "AB" in quotes adds 4 to MinSize. NextParam knows no quoting, so a comma ends the serial number
// even between quotes.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWwidNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UnitNodeFromText(CHAR16 *ParamText);
// The text "1,,0" stores port 1, multiplier port 0xFFFF and LUN 0, so an empty second parameter
// differs from a written 0.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SataNodeFromText(CHAR16 *ParamText);

// Network, serial and terminal nodes (from_text/messaging_network.cpp)
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenPcAnsiNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100NodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100PlusNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenUtf8NodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartFlowCtrlNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI DebugPortNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MACNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv4NodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv6NodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI iSCSINodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VlanNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI DnsNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UriNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI WiFiNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothLENodeFromText(CHAR16 *ParamText);

// Media and BBS nodes (from_text/media_bbs.cpp)
EFI_DEVICE_PATH_PROTOCOL *EFIAPI HDNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI CDROMNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvFileNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI OffsetNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI RamDiskNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualDiskNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualCDNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualDiskNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualCDNodeFromText(CHAR16 *ParamText);
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BBSNodeFromText(CHAR16 *ParamText);
