#include "platform/event_run.h"

#include <cstdio>

#include "platform/status_name.h"

namespace {

constexpr const char *EventNames[] = {"power-button", "s3", "s4", "s5"};

std::string Hex(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

std::string PhaseName(UINT32 Phase) {
  // Entry and exit are 0 and 1 in both the power-button and the Sx phases.
  return Phase == 0 ? "entry" : Phase == 1 ? "exit" : "phase " + std::to_string(Phase);
}

std::string RegisterLine(const Registration &Call) {
  if (Call.Kind == DispatchKind::PowerButton) {
    return "register power-button " + PhaseName(Call.PowerButtonContext.Phase);
  }
  return "register sx S" + std::to_string(Call.SxContext.Type) + " " +
         PhaseName(Call.SxContext.Phase);
}

// Appends the lines for the Register and SendCommand calls made since the
// last report, in call order.
struct CallReporter {
  SimPlatform &Platform;
  std::vector<std::string> &Lines;
  std::size_t RegistersShown = 0;
  std::size_t CommandsShown = 0;

  void Report() {
    const auto &Registers = Platform.RegisterCalls();
    const auto &Commands = Platform.Commands();
    while (RegistersShown < Registers.size() || CommandsShown < Commands.size()) {
      const bool TakeRegister =
          CommandsShown == Commands.size() ||
          (RegistersShown < Registers.size() &&
           Registers[RegistersShown].Sequence < Commands[CommandsShown].Sequence);
      if (TakeRegister) {
        Lines.push_back(RegisterLine(Registers[RegistersShown++]));
      } else {
        const SentCommand &Command = Commands[CommandsShown++];
        Lines.push_back("command " + Hex(Command.Code) + " " + Hex(Command.Argument));
      }
    }
  }
};

}  // namespace

std::optional<SimEvent> ParseSimEvent(std::string_view Name) {
  for (std::size_t I = 0; I < std::size(EventNames); I++) {
    if (Name == EventNames[I]) return static_cast<SimEvent>(I);
  }
  return std::nullopt;
}

const char *SimEventName(SimEvent Event) { return EventNames[static_cast<std::size_t>(Event)]; }

std::vector<EFI_STATUS> RaiseSimEvent(SimPlatform &Platform, SimEvent Event) {
  switch (Event) {
    case SimEvent::PowerButton: return Platform.RaisePowerButton(EfiPowerButtonEntry);
    case SimEvent::S3: return Platform.RaiseSx(SxS3, SxEntry);
    case SimEvent::S4: return Platform.RaiseSx(SxS4, SxEntry);
    case SimEvent::S5: return Platform.RaiseSx(SxS5, SxEntry);
  }
  return {};
}

std::vector<std::string> RunEvents(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry,
                                   EFI_HANDLE ImageHandle, const std::vector<SimEvent> &Events,
                                   EFI_STATUS *EntryStatus) {
  std::vector<std::string> Lines;
  CallReporter Reporter{Platform, Lines};
  const EFI_STATUS Result = Entry(ImageHandle, Platform.SystemTable());
  if (EntryStatus != nullptr) *EntryStatus = Result;
  Reporter.Report();
  Lines.push_back("entry " + StatusName(Result));
  for (SimEvent Event : Events) {
    Lines.push_back(std::string("event ") + SimEventName(Event));
    const std::vector<EFI_STATUS> Results = RaiseSimEvent(Platform, Event);
    Reporter.Report();
    if (Results.empty()) Lines.push_back("no handler");
    for (EFI_STATUS Status : Results) Lines.push_back("result " + StatusName(Status));
  }
  Lines.push_back("smram blocks in use: " + std::to_string(Platform.Pool().LiveBlocks()));
  return Lines;
}
