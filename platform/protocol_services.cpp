// The protocol databases: look-ups through boot services and the SMST, and
// which protocols are installed.
#include "platform/sim_callbacks.h"

// Looks up protocols in one fixed table, Protocols, whose Smm flag splits it into a boot-services
// and an SMM database. Installed_ runs parallel to that table and decides which entries are
// visible; Install and Uninstall flip its flags. LocateProtocol and SmmLocateProtocol differ in
// the flag they pass to Locate, and both return through Traced so that each outcome can be
// recorded. HasProtocol applies the same match without handing out an interface.
EFI_STATUS SimPlatform::Callbacks::Locate(bool Smm, const EFI_GUID *Protocol, VOID *Registration,
                                          VOID **Interface) {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Interface = nullptr;
  if (Registration != nullptr) {
    return EFI_NOT_FOUND;  // no protocol notifications are ever registered here
  }
  for (std::size_t I = 0; I < SimProtocolCount; I++) {
    if (Protocols[I].Smm == Smm && P().Installed_[I] &&
        published::Same(*Protocol, *Protocols[I].Guid)) {
      *Interface = P().ProtocolInterface(static_cast<SimProtocol>(I));
      // Success does not promise a usable pointer: VariableArch has no interface, so *Interface is
      // null when it is found.
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// Hands Status back unchanged, so a caller can trace and return in one statement.
EFI_STATUS SimPlatform::Callbacks::Traced(std::size_t Sequence, const char *Service,
                                          const EFI_GUID *Protocol, EFI_STATUS Status) {
  Note(Sequence, [&] { return std::string(Service) + " " + GuidArg(Protocol) + Arrow(Status); });
  return Status;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::LocateProtocol(const EFI_GUID *Protocol,
                                                         VOID *Registration, VOID **Interface) {
  EFI_STATUS Status;
  const std::size_t Sequence = P().CallLog_.size();
  // An injected failure never reaches Locate, so the output is cleared here to match what Locate
  // leaves when it finds nothing.
  if (P().Enter(PlatformCall::LocateProtocol, Status)) {
    if (Interface != nullptr) *Interface = nullptr;
    return Traced(Sequence, "LocateProtocol", Protocol, Status);
  }
  return Traced(Sequence, "LocateProtocol", Protocol,
                Locate(false, Protocol, Registration, Interface));
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SmmLocateProtocol(const EFI_GUID *Protocol,
                                                            VOID *Registration, VOID **Interface) {
  EFI_STATUS Status;
  const std::size_t Sequence = P().CallLog_.size();
  if (P().Enter(PlatformCall::SmmLocateProtocol, Status)) {
    if (Interface != nullptr) *Interface = nullptr;
    return Traced(Sequence, "SmmLocateProtocol", Protocol, Status);
  }
  return Traced(Sequence, "SmmLocateProtocol", Protocol,
                Locate(true, Protocol, Registration, Interface));
}

// The pointers are to members of this platform, so they are valid only as long as it lives.
void *SimPlatform::ProtocolInterface(SimProtocol Protocol) {
  switch (Protocol) {
    case SimProtocol::SmmBase2: return &SmmBase2_;
    case SimProtocol::SmmAccess2: return &SmmAccess2_;
    case SimProtocol::PowerButtonDispatch: return &PowerButton_;
    case SimProtocol::SxDispatch: return &Sx_;
    case SimProtocol::VariableArch: return nullptr;
  }
  return nullptr;  // not reached: every SimProtocol has its case
}

// A flag, not a count: after two installs, one Uninstall removes the protocol.
void SimPlatform::Install(SimProtocol Protocol) {
  Installed_[static_cast<std::size_t>(Protocol)] = true;
}

void SimPlatform::Uninstall(SimProtocol Protocol) {
  Installed_[static_cast<std::size_t>(Protocol)] = false;
}

bool SimPlatform::Installed(SimProtocol Protocol) const {
  return Installed_[static_cast<std::size_t>(Protocol)];
}

// The database must match too; an SX dispatch GUID asked for with Smm false is not found.
bool SimPlatform::HasProtocol(const EFI_GUID &Guid, bool Smm) const {
  for (std::size_t I = 0; I < SimProtocolCount; I++) {
    if (Protocols[I].Smm == Smm && Installed_[I] && published::Same(Guid, *Protocols[I].Guid)) {
      return true;
    }
  }
  return false;
}
