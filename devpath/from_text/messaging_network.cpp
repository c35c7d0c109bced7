// Network, serial and terminal nodes from text.
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// STUB: replaced by the real parsers.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenPcAnsiNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100NodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenVt100PlusNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenUtf8NodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartFlowCtrlNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI DebugPortNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MACNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv4NodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI IPv6NodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UartNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI iSCSINodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VlanNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI DnsNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UriNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI WiFiNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BluetoothLENodeFromText(CHAR16 *) { return nullptr; }
