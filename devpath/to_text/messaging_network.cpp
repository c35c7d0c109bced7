// Network, serial and wireless nodes to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

// STUB: replaced by the real handlers.
void EFIAPI MacNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI Ipv4NodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI Ipv6NodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI InfinibandNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UartNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI IscsiNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI VlanNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI DnsNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UriNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI BluetoothNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI WifiNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI BluetoothLeNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
