// The power-button and sleep-state handlers. They keep nothing between
// dispatches: the service is looked up and opened again for every command.
#include "notifier/handlers.h"

#include "notifier/guid.h"
#include "notifier/platform_command.h"
#include "notifier/services.h"

UINT8 SetupS3Option;

namespace {

// The published command service, or null without an SMST or without an entry.
PlatformCommandService *LookUpCommandService() {
  if (ModuleSmst == nullptr) {
    return nullptr;
  }
  EFI_GUID Guid = PlatformCommandServiceGuid;
  return static_cast<PlatformCommandService *>(FindSmmConfigurationTable(&Guid));
}

}  // namespace

// The entries' GUIDs are compared as two 64-bit halves, the second only when
// the first matches, so an entry skipped costs one load and one compare.
VOID *FindSmmConfigurationTable(const EFI_GUID *Guid) {
  const UINTN Count = ModuleSmst->NumberOfTableEntries;
  const EFI_CONFIGURATION_TABLE *Table = ModuleSmst->SmmConfigurationTable;
  const UINT64 Low = GuidHalfAt(Guid, 0);
  const UINT64 High = GuidHalfAt(Guid, 8);
  for (const EFI_CONFIGURATION_TABLE *Entry = Table; Entry != Table + Count; Entry++) {
    if (GuidHalfAt(&Entry->VendorGuid, 0) == Low && GuidHalfAt(&Entry->VendorGuid, 8) == High) {
      return Entry->VendorTable;
    }
  }
  return nullptr;
}

EFI_STATUS SendPowerEventCommand() {
  PlatformCommandService *Service = LookUpCommandService();
  if (Service == nullptr) {
    return EFI_NOT_FOUND;
  }
  PlatformCommandInterface *Interface = nullptr;
  EFI_STATUS Status = Service->OpenInterface(Service, &Interface, 0);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  PlatformCommand Command;
  Command.Code = PowerEventCommandCode;
  Command.Argument = PowerEventCommandArgument;
  return Interface->SendCommand(Interface->CommandContext, &Command);
}

EFIAPI EFI_STATUS PowerEventHandler(EFI_HANDLE DispatchHandle, const VOID *Context,
                                    VOID *CommBuffer, UINTN *CommBufferSize) {
  (void)DispatchHandle;
  (void)Context;
  (void)CommBuffer;
  (void)CommBufferSize;
  return SendPowerEventCommand();
}

EFIAPI EFI_STATUS S3EntryHandler(EFI_HANDLE DispatchHandle, const VOID *Context,
                                 VOID *CommBuffer, UINTN *CommBufferSize) {
  (void)DispatchHandle;
  (void)Context;
  (void)CommBuffer;
  (void)CommBufferSize;
  if (SetupS3Option == 1) {
    // The pre-command is best effort: any failure here is silent and the
    // power-event command below still goes out.
    PlatformCommandService *Service = LookUpCommandService();
    if (Service != nullptr) {
      PlatformCommandInterface *Interface = nullptr;
      if (!EFI_ERROR(Service->OpenInterface(Service, &Interface, 0))) {
        PlatformCommand Command;
        Command.Code = S3PreCommandCode;
        Command.Argument = S3PreCommandArgument;
        Interface->SendCommand(Interface->CommandContext, &Command);
      }
    }
  }
  return SendPowerEventCommand();
}
