// Vendor nodes of every family and the end-of-instance node to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

// STUB: replaced by the real handlers.
void EFIAPI VendorNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI EndInstanceNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
