// Messaging storage and bus nodes from text.
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// STUB: replaced by the real parsers.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AtaNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI ScsiNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FibreExNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI I1394NodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI USBNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI I2ONodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI InfinibandNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SASNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SasExNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI NVMeNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UFSNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SDNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI eMMCNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbClassNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbAudioNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCControlNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHIDNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbImageNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbPrinterNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbMassStorageNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbHubNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbCDCDataNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbSmartCardNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbVideoNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDiagnosticNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWirelessNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbDeviceFirmwareUpdateNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbIrdaBridgeNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbTestAndMeasurementNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UsbWwidNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI UnitNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SataNodeFromText(CHAR16 *) { return nullptr; }
