// Messaging storage and bus nodes to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

// STUB: replaced by the real handlers.
void EFIAPI AtaNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI ScsiNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI FibreNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI FibreExNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI SasExNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI NvmeNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UfsNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI SdNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI EmmcNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI I1394NodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UsbNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UsbWwidNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UnitNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI UsbClassNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI SataNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI I2oNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
