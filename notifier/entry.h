// The image entry point and what runs around the notifier's set-up.
#pragma once

#include "notifier/jump_context.h"
#include "uefi/system_table.h"

// The module's result while the set-up runs; EFI_LOAD_ERROR until it reports.
extern EFI_STATUS EntryStatus;
// The context through which the entry point leaves the set-up.
extern JumpContext ExitContext;

extern "C" {
// The image's EFI_IMAGE_ENTRY_POINT; called once by the SMM core.
EFIAPI EFI_STATUS NotifierEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
}

// Records the service pointers and the SMRAM range list. Examines no status and
// reports nothing; ImageHandle is not used.
void RunStartupList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);
