// Generic path keywords and vendor keywords from text.
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// STUB: replaced by the real parsers.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PathNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI HardwarePathNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenHwNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiPathNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MsgNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMsgNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MediaPathNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI VenMediaNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BbsPathNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *NewDeviceNode(UINT8, UINT8, UINT16) { return nullptr; }
CHAR16 *NextParam(CHAR16 **Cursor) { return *Cursor; }
EFI_DEVICE_PATH_PROTOCOL *GenericNodeFromText(UINT8, CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *VendorNodeFromText(CHAR16 *, UINT8, UINT8) { return nullptr; }
