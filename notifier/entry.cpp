// The image entry point: start-up list, the set-up run under the exit context,
// and the clean-up on failure.
#include "notifier/entry.h"

#include "notifier/pool.h"
#include "notifier/services.h"
#include "notifier/setup.h"
#include "uefi/smm_access2.h"
#include "uefi/smm_base2.h"

EFI_STATUS EntryStatus;
JumpContext ExitContext;

// The list examines no status but that of the call that fills the SMRAM map:
// it relies on running in SMM with SMM Base2 and SMM Access2 present. An
// interface that was not found is never called, so without SMM Base2 there is
// no SMST, and without SMM Access2 (or without a pool block) the range list
// stays empty.
void RunStartupList(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  (void)ImageHandle;
  ModuleBootServices = SystemTable->BootServices;
  ModuleRuntimeServices = SystemTable->RuntimeServices;

  VOID *Interface = nullptr;
  ModuleBootServices->LocateProtocol(&EFI_SMM_BASE2_PROTOCOL_GUID, nullptr, &Interface);
  ModuleSmmBase2 = static_cast<EFI_SMM_BASE2_PROTOCOL *>(Interface);
  if (ModuleSmmBase2 != nullptr) {
    ModuleSmmBase2->GetSmstLocation(ModuleSmmBase2, &ModuleSmst);
  }

  Interface = nullptr;
  ModuleBootServices->LocateProtocol(&EFI_SMM_ACCESS2_PROTOCOL_GUID, nullptr, &Interface);
  EFI_SMM_ACCESS2_PROTOCOL *SmmAccess = static_cast<EFI_SMM_ACCESS2_PROTOCOL *>(Interface);
  if (SmmAccess == nullptr) {
    return;
  }
  // The first call only sizes the map (it answers EFI_BUFFER_TOO_SMALL).
  UINTN MapSize = 0;
  SmmAccess->GetCapabilities(SmmAccess, &MapSize, nullptr);
  UINTN BlockSize = MapSize;
  SmramRanges = static_cast<EFI_SMRAM_DESCRIPTOR *>(PoolAllocate(BlockSize));
  if (SmramRanges == nullptr) {
    return;
  }
  // A failed fill leaves the block unwritten: its bytes must not decide where
  // blocks are freed, so the list stays empty. Whole descriptors only; a
  // trailing partial record is dropped. An answer larger than the block counts
  // only what the block holds, so IsSmramAddress never reads past it.
  if (EFI_ERROR(SmmAccess->GetCapabilities(SmmAccess, &MapSize, SmramRanges))) {
    MapSize = 0;
  }
  if (MapSize > BlockSize) {
    MapSize = BlockSize;
  }
  SmramRangeCount = MapSize >> 5;
}

EFIAPI EFI_STATUS NotifierEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  RunStartupList(ImageHandle, SystemTable);
  EntryStatus = EFI_LOAD_ERROR;
  // SaveJumpContext returns 0 when it saves and again, non-zero, when the set-up
  // resumes the context; the second return re-enters this test without passing
  // the code before it, so a coverage counter shows its false side as never
  // taken although every entry takes it.
  if (SaveJumpContext(&ExitContext) == 0) {
    EFI_STATUS Status = NotifierInitialize(ImageHandle, SystemTable);
    // A success or warning always replaces the held status; an error replaces
    // it only while the held status is an error itself. Nothing but the line
    // above writes the held status before this point, so today it is always
    // EFI_LOAD_ERROR and the second test never fails; it is kept because it is
    // the rule, should anything come to report a status before the set-up.
    if (!EFI_ERROR(Status) || EFI_ERROR(EntryStatus)) {
      EntryStatus = Status;
    }
    ResumeJumpContext(&ExitContext, static_cast<UINTN>(-1));
  }
  // Handlers already registered stay registered, and the range list variables
  // keep their values: the platform is expected to discard a failed image.
  if (EFI_ERROR(EntryStatus)) {
    PoolFree(SmramRanges);
  }
  return EntryStatus;
}
