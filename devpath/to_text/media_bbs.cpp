// Media and BBS nodes to text.
#include "devpath/records.h"
#include "devpath/to_text/handlers.h"

// STUB: replaced by the real handlers.
void EFIAPI HdNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI CdromNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI MediaProtocolNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI FilePathNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI FvNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI FvFileNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI OffsetNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI RamDiskNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
void EFIAPI BbsNodeToText(TextBuffer *, const EFI_DEVICE_PATH_PROTOCOL *, BOOLEAN, BOOLEAN) {}
