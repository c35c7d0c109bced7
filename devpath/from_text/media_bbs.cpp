// Media and BBS nodes from text.
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// STUB: replaced by the real parsers.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI HDNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI CDROMNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FvFileNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI OffsetNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI RamDiskNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualDiskNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VirtualCDNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualDiskNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PersistentVirtualCDNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BBSNodeFromText(CHAR16 *) { return nullptr; }
