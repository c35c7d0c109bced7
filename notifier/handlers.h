// The power-button and sleep-state SMI handlers and the command they send.
#pragma once

#include "uefi/base.h"

// The option byte of the "Setup" variable; only the value 1 selects the S3
// pre-command. Written once by the set-up, read by the handlers.
extern UINT8 SetupS3Option;

// EFI_SMM_HANDLER_ENTRY_POINT2 for the power button and for S4 and S5 entry.
// Ignores its arguments; returns the status of SendPowerEventCommand.
EFIAPI EFI_STATUS PowerEventHandler(EFI_HANDLE DispatchHandle, const VOID *Context,
                                    VOID *CommBuffer, UINTN *CommBufferSize);

// EFI_SMM_HANDLER_ENTRY_POINT2 for S3 entry. Ignores its arguments; sends the
// pre-command first when SetupS3Option is 1 and returns the status of
// SendPowerEventCommand.
EFIAPI EFI_STATUS S3EntryHandler(EFI_HANDLE DispatchHandle, const VOID *Context,
                                 VOID *CommBuffer, UINTN *CommBufferSize);

// Looks up and opens the command service and sends the power-event command.
// EFI_NOT_FOUND when there is no SMST or no service.
EFI_STATUS SendPowerEventCommand();

// VendorTable of the first SMST configuration-table entry whose VendorGuid
// equals *Guid, or null. Requires a non-null ModuleSmst.
VOID *FindSmmConfigurationTable(const EFI_GUID *Guid);
