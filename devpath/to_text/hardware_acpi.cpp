// Hardware and ACPI nodes to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

// STUB: replaced by the real handlers.
void EFIAPI PciNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI PcCardNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI MemoryMappedNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI ControllerNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI BmcNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI AcpiNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI AcpiExNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI AcpiAdrNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
