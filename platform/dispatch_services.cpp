// The power-button and Sx child dispatchers: Register, UnRegister and raising
// the SMIs.
#include "platform/sim_callbacks.h"

// Shared by both dispatchers: copies the context, has Validate settle the status, then stores the
// result. Every attempt lands in RegisterCalls_, but only an accepted one in Registrations_, which
// is what the raise methods walk.
EFI_STATUS SimPlatform::Callbacks::Register(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                            const void *Context, EFI_HANDLE *DispatchHandle) {
  // Zeroed so that the log text below reads defined values even when Context is null.
  Registration Entry{};
  Entry.Kind = Kind;
  Entry.Handler = Handler;
  Entry.Sequence = P().CallLog_.size();
  // The context is copied now: the caller may reuse or drop its record.
  if (Context != nullptr) {
    // Kind alone tells which record the untyped Context points to, and so how many bytes to copy.
    if (Kind == DispatchKind::PowerButton) {
      std::memcpy(&Entry.PowerButtonContext, Context, sizeof Entry.PowerButtonContext);
    } else {
      std::memcpy(&Entry.SxContext, Context, sizeof Entry.SxContext);
    }
  }
  const std::size_t Faults = P().InjectedCalls_;
  Entry.Status = Validate(Kind, Handler, Context, DispatchHandle, Entry);
  // A counter that moved during Validate marks the status as injected: 4 before and 5 after gives
  // true.
  Entry.Injected = P().InjectedCalls_ != Faults;
  // EFI_ERROR is false for warnings, so a warning status also leaves the registration active.
  Entry.Active = !EFI_ERROR(Entry.Status);
  Note(Entry.Sequence, [&] {
    return std::string("Register ") +
           (Kind == DispatchKind::PowerButton
                ? "power-button phase " + std::to_string(Entry.PowerButtonContext.Phase)
                : "sx type " + std::to_string(Entry.SxContext.Type) + " phase " +
                      std::to_string(Entry.SxContext.Phase)) +
           (Context == nullptr ? " context null" : "") + Arrow(Entry.Status);
  });
  P().RegisterCalls_.push_back(Entry);
  if (Entry.Active) {
    // The handle is the address of the stored element, which UnRegisterAnswer later compares.
    // Registrations_ must therefore keep its elements in place as it grows.
    P().Registrations_.push_back(Entry);
    *DispatchHandle = &P().Registrations_.back();
  }
  return Entry.Status;
}

EFI_STATUS SimPlatform::Callbacks::Validate(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                            const void *Context, EFI_HANDLE *DispatchHandle,
                                            const Registration &Entry) {
  EFI_STATUS Status;
  // Asked before the arguments are looked at, so a status from Enter is returned even for a null
  // handler or context.
  if (P().Enter(PlatformCall::Register, Status)) return Status;
  if (Handler == nullptr || Context == nullptr || DispatchHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Kind == DispatchKind::PowerButton) {
    // The Max enumerators are exclusive bounds: EfiPowerButtonEntry passes, EfiPowerButtonMax is
    // refused.
    return Entry.PowerButtonContext.Phase >= EfiPowerButtonMax ? EFI_INVALID_PARAMETER
                                                               : EFI_SUCCESS;
  }
  return Entry.SxContext.Type >= EfiMaximumSleepType || Entry.SxContext.Phase >= EfiMaximumPhase
             ? EFI_INVALID_PARAMETER
             : EFI_SUCCESS;
}

EFI_STATUS SimPlatform::Callbacks::UnRegister(DispatchKind Kind, EFI_HANDLE DispatchHandle) {
  const std::size_t Sequence = P().CallLog_.size();
  // The answer is worked out in a separate method so that a single log entry covers each of its
  // return paths.
  const EFI_STATUS Status = UnRegisterAnswer(Kind, DispatchHandle);
  Note(Sequence, [&] {
    return std::string("UnRegister ") +
           (Kind == DispatchKind::PowerButton ? "power-button" : "sx") + Arrow(Status);
  });
  return Status;
}

EFI_STATUS SimPlatform::Callbacks::UnRegisterAnswer(DispatchKind Kind, EFI_HANDLE DispatchHandle) {
  EFI_STATUS Status;
  if (P().Enter(PlatformCall::UnRegister, Status)) return Status;
  for (Registration &Entry : P().Registrations_) {
    // Address, kind and activity must all match, so a second UnRegister of the same handle, or a
    // power-button handle given to the Sx dispatcher, gets EFI_INVALID_PARAMETER.
    if (&Entry == DispatchHandle && Entry.Kind == Kind && Entry.Active) {
      // The entry is only marked, not erased, which keeps other handles and the indexes of a
      // running raise loop valid.
      Entry.Active = false;
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::PowerButtonRegister(
    const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
    EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT *Context, EFI_HANDLE *DispatchHandle) {
  return Register(DispatchKind::PowerButton, Handler, Context, DispatchHandle);
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::PowerButtonUnRegister(
    const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *, EFI_HANDLE DispatchHandle) {
  return UnRegister(DispatchKind::PowerButton, DispatchHandle);
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SxRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                                     EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                                     const EFI_SMM_SX_REGISTER_CONTEXT *Context,
                                                     EFI_HANDLE *DispatchHandle) {
  return Register(DispatchKind::Sx, Handler, Context, DispatchHandle);
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SxUnRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                                       EFI_HANDLE DispatchHandle) {
  return UnRegister(DispatchKind::Sx, DispatchHandle);
}

// Registrations_ also holds unregistered entries, so its size is no substitute: three entries with
// one unregistered count as 2.
std::size_t SimPlatform::ActiveRegistrations() const {
  std::size_t Count = 0;
  for (const Registration &Entry : Registrations_) Count += Entry.Active ? 1 : 0;
  return Count;
}

// Runs the matching handlers in registration order and returns one status for each; the result is
// empty when none matches.
std::vector<EFI_STATUS> SimPlatform::RaisePowerButton(EFI_POWER_BUTTON_PHASE Phase) {
  std::vector<EFI_STATUS> Results;
  // The count is taken before any handler runs, so a handler registered during this SMI waits for
  // the next one. Active is read on each turn, so one unregistered meanwhile is skipped.
  const std::size_t Count = Registrations_.size();
  for (std::size_t I = 0; I < Count; I++) {
    Registration &Entry = Registrations_[I];
    if (Entry.Active && Entry.Kind == DispatchKind::PowerButton &&
        Entry.PowerButtonContext.Phase == Phase) {
      // The handler gets a copy as its communication buffer; what it writes there does not alter
      // the stored context that later raises match against.
      EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Comm = Entry.PowerButtonContext;
      UINTN CommSize = sizeof Comm;
      Results.push_back(Entry.Handler(&Entry, &Entry.PowerButtonContext, &Comm, &CommSize));
    }
  }
  return Results;
}

std::vector<EFI_STATUS> SimPlatform::RaiseSx(EFI_SLEEP_TYPE Type, EFI_SLEEP_PHASE Phase) {
  std::vector<EFI_STATUS> Results;
  const std::size_t Count = Registrations_.size();
  for (std::size_t I = 0; I < Count; I++) {
    Registration &Entry = Registrations_[I];
    // Type and phase must both match: once the notifier has registered its handlers, SxS3 with
    // SxEntry reaches S3EntryHandler but not the S4 and S5 rows.
    if (Entry.Active && Entry.Kind == DispatchKind::Sx && Entry.SxContext.Type == Type &&
        Entry.SxContext.Phase == Phase) {
      // A fresh copy for each handler, so one handler's writes do not reach the next.
      EFI_SMM_SX_REGISTER_CONTEXT Comm = Entry.SxContext;
      UINTN CommSize = sizeof Comm;
      Results.push_back(Entry.Handler(&Entry, &Entry.SxContext, &Comm, &CommSize));
    }
  }
  return Results;
}
