// The notifier's set-up: the Setup option, the SMM check and the four handler
// registrations.
#include "notifier/setup.h"

#include "notifier/handlers.h"
#include "notifier/services.h"
#include "uefi/smm_base2.h"
#include "uefi/smm_dispatch2.h"

namespace {

// Rows 2 to 4 of the registration table share one Sx context record.
struct SxRegistration {
  EFI_SLEEP_TYPE Type;
  EFI_SMM_HANDLER_ENTRY_POINT2 Handler;
};

constexpr SxRegistration SxRegistrations[] = {
    {SxS3, S3EntryHandler},
    {SxS4, PowerEventHandler},
    {SxS5, PowerEventHandler},
};

}  // namespace

EFI_STATUS NotifierInitialize(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  (void)ImageHandle;
  (void)SystemTable;
  SetupS3Option = 0;

  // Left uninitialised: only bytes that GetVariable reports as written are read.
  UINT8 SetupData[SetupVariableBufferSize];
  UINTN DataSize = SetupVariableBufferSize;
  EFI_STATUS Status = ModuleRuntimeServices->GetVariable(u"Setup", &SetupVendorGuid, nullptr,
                                                         &DataSize, SetupData);
  // A variable too short to hold the option byte leaves the option at 0.
  if (!EFI_ERROR(Status) && DataSize > SetupS3OptionOffset) {
    SetupS3Option = SetupData[SetupS3OptionOffset];
  }

  VOID *Interface = nullptr;
  Status = ModuleBootServices->LocateProtocol(&EFI_SMM_BASE2_PROTOCOL_GUID, nullptr, &Interface);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_SMM_BASE2_PROTOCOL *SmmBase2 = static_cast<EFI_SMM_BASE2_PROTOCOL *>(Interface);
  BOOLEAN InSmram = FALSE;
  SmmBase2->InSmm(SmmBase2, &InSmram);
  if (!InSmram) {
    // Outside SMM nothing is registered; the lookup's success is the result.
    return Status;
  }
  Status = SmmBase2->GetSmstLocation(SmmBase2, &ModuleSmst);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  return RegisterPowerHandlers();
}

// The dispatchers copy the register contexts during Register, so locals serve.
// Dispatch handles are dropped: the module never unregisters.
EFI_STATUS RegisterPowerHandlers() {
  VOID *Interface = nullptr;
  EFI_HANDLE DispatchHandle = nullptr;

  EFI_STATUS Status = ModuleSmst->SmmLocateProtocol(&EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID,
                                                    nullptr, &Interface);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *PowerButton =
      static_cast<EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *>(Interface);
  EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT PowerButtonContext;
  PowerButtonContext.Phase = EfiPowerButtonEntry;
  // A failed power-button registration is not reported.
  PowerButton->Register(PowerButton, PowerEventHandler, &PowerButtonContext, &DispatchHandle);

  Interface = nullptr;
  Status = ModuleSmst->SmmLocateProtocol(&EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID, nullptr, &Interface);
  if (EFI_ERROR(Status)) {
    return Status;
  }
  EFI_SMM_SX_DISPATCH2_PROTOCOL *Sx = static_cast<EFI_SMM_SX_DISPATCH2_PROTOCOL *>(Interface);
  // Only the last (S5) registration's status is the result.
  EFI_SMM_SX_REGISTER_CONTEXT SxContext;
  for (const SxRegistration &Row : SxRegistrations) {
    SxContext.Type = Row.Type;
    SxContext.Phase = SxEntry;
    Status = Sx->Register(Sx, Row.Handler, &SxContext, &DispatchHandle);
  }
  return Status;
}
