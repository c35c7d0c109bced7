// The platform command service: its configuration-table entry, OpenInterface
// and SendCommand.
#include "platform/sim_callbacks.h"

// A status set by Enter outranks the argument check, and *Interface is written only on the success
// path.
EFI_STATUS EFIAPI SimPlatform::Callbacks::OpenInterface(PlatformCommandService *Service,
                                                        PlatformCommandInterface **Interface,
                                                        UINTN Reserved) {
  EFI_STATUS Status;
  const std::size_t Sequence = P().CallLog_.size();
  P().TraceLookup(Sequence, Service);
  // The record goes in before the outcome is known, with a provisional success; its Status is
  // overwritten once the answer is settled.
  P().Opened_.push_back({Service == &P().CommandService_, Reserved, Sequence, EFI_SUCCESS, false});
  OpenedInterface &Entry = P().Opened_.back();
  if (P().Enter(PlatformCall::OpenInterface, Status)) {
    Entry.Injected = true;
  } else if (Interface == nullptr || Service != &P().CommandService_) {
    Status = EFI_INVALID_PARAMETER;
  } else {
    *Interface = &P().CommandInterface_;
    Status = EFI_SUCCESS;
  }
  Entry.Status = Status;
  Note(Sequence,
       [&] { return "OpenInterface reserved " + std::to_string(Reserved) + Arrow(Status); });
  return Status;
}

EFI_STATUS EFIAPI SimPlatform::Callbacks::SendCommand(VOID *CommandContext,
                                                      PlatformCommand *Command) {
  EFI_STATUS Status;
  const std::size_t Sequence = P().CallLog_.size();
  if (Command == nullptr) {
    // Enter runs for a null command too, but its answer is dropped: the caller gets
    // EFI_INVALID_PARAMETER, and nothing is added to Commands_.
    P().Enter(PlatformCall::SendCommand, Status);
    Note(Sequence, [&] { return "SendCommand null" + Arrow(EFI_INVALID_PARAMETER); });
    return EFI_INVALID_PARAMETER;
  }
  // Code and Argument are copied because the caller's record lives only for the call. A foreign
  // context is recorded and shown in the trace but does not change the status.
  P().Commands_.push_back({Command->Code, Command->Argument, CommandContext == &P().CommandCookie_,
                           Sequence, EFI_SUCCESS, false});
  SentCommand &Entry = P().Commands_.back();
  if (P().Enter(PlatformCall::SendCommand, Status)) {
    // The first source that answers wins: Enter, then the status held for this code, then the
    // default. With an entry for 0x35 alone, 0x35 gets that status and 0x34 gets the default.
    Entry.Injected = true;
  } else if (auto It = P().CommandStatus_.find(Command->Code); It != P().CommandStatus_.end()) {
    Status = It->second;
    Entry.Injected = true;
  } else {
    Status = P().DefaultCommandStatus_;
    Entry.Injected = P().DefaultCommandStatusSet_;
  }
  Entry.Status = Status;
  Note(Sequence, [&] {
    return "SendCommand " + Hex(Entry.Code) + " " + Hex(Entry.Argument) +
           (Entry.ContextMatched ? "" : " (foreign context)") + Arrow(Status);
  });
  return Status;
}

void SimPlatform::TraceLookup(std::size_t Sequence, const void *Service) {
  // The module reads the table itself; the service it hands to OpenInterface
  // shows which entry it found.
  if (!Tracing_) return;
  std::string Text =
      "configuration table " + published::GuidText(published::Guid(published::CommandService));
  for (std::size_t I = 0; I < ConfigTable_.size(); I++) {
    // Entries are matched by table address, not by GUID, and the first match is reported counting
    // from 1: index 2 of five entries reads "entry 3 of 5".
    if (ConfigTable_[I].VendorTable == Service) {
      Text += " -> entry " + std::to_string(I + 1) + " of " + std::to_string(ConfigTable_.size());
      Record(Sequence, Text);
      return;
    }
  }
  Record(Sequence, Text + " -> not an entry of the table");
}

// Has to follow every change to ConfigTable_, since growth can move the array and leave the SMST
// pointing at the old storage. An empty table is published as null with count 0.
void SimPlatform::SyncConfigurationTable() {
  Smst_.NumberOfTableEntries = ConfigTable_.size();
  Smst_.SmmConfigurationTable = ConfigTable_.empty() ? nullptr : ConfigTable_.data();
}

void SimPlatform::ClearConfigurationTable() {
  ConfigTable_.clear();
  SyncConfigurationTable();
}

void SimPlatform::AddConfigurationEntry(const EFI_GUID &Guid, void *Table) {
  ConfigTable_.push_back({Guid, Table});
  SyncConfigurationTable();
}

void SimPlatform::AddFillerEntries(std::size_t Count) {
  // Deterministic GUIDs spread over all 16 bytes, as unrelated tables' GUIDs
  // are; none can equal the service's, whose first byte is 0xD5.
  std::uint64_t State = 0x9E3779B97F4A7C15ull + ConfigTable_.size();
  for (std::size_t I = 0; I < Count; I++) {
    EFI_GUID Guid;
    std::uint8_t Bytes[16];
    for (std::uint8_t &Byte : Bytes) {
      State = State * 6364136223846793005ull + 1442695040888963407ull;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      Byte = static_cast<std::uint8_t>(State >> 56);
    }
    if (Bytes[0] == 0xD5) Bytes[0] = 0x5D;
    std::memcpy(&Guid, Bytes, 16);
    // Filler entries point at the SMST, so TraceLookup cannot mistake one for the command service.
    ConfigTable_.push_back({Guid, &Smst_});
  }
  SyncConfigurationTable();
}

void SimPlatform::PublishCommandService() {
  AddConfigurationEntry(published::Guid(published::CommandService), &CommandService_);
}

// Position counts from 1 and the service always ends up last: 3 gives two fillers, then the
// service. 0 acts like 1.
void SimPlatform::PlaceCommandService(std::size_t Position) {
  ClearConfigurationTable();
  AddFillerEntries(Position > 0 ? Position - 1 : 0);
  PublishCommandService();
}
