// Hardware and ACPI nodes from text.
#include "devpath/from_text/parsers.h"
#include "devpath/records.h"

// STUB: replaced by the real parsers.
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcCardNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI MemoryMappedNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI CtrlNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI BMCNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PciRootNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI PcieRootNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI FloppyNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI KeyboardNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI SerialNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI ParallelPortNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiExpNodeFromText(CHAR16 *) { return nullptr; }
EFI_DEVICE_PATH_PROTOCOL *EFIAPI AcpiAdrNodeFromText(CHAR16 *) { return nullptr; }
