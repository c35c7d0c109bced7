/*
 * Drives a module through its entry point and a list of power events, and turns what the platform
 * logged into records and text lines. RunSimulation does the work: after the entry point and after
 * each event it lets CallReporter append the lines for new calls, then adds the outcome itself.
 * The reporter merges four platform logs by sequence number and remembers how far it has read in
 * each. RunEvents wraps the same run for callers that want only the lines and the entry status.
 */
#include "platform/event_run.h"

#include <cstdio>

#include "platform/status_name.h"

namespace {

// Indexed by the numeric value of SimEvent in both directions, so the order must match the enum.
// "s4" sits at index 2, which is SimEvent::S4.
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

// Only the context that belongs to Kind is read. The sleep type prints as its number, so SxS3 on
// entry gives "register sx S3 entry".
std::string RegisterLine(const Registration &Call) {
  const std::string Line = Call.Kind == DispatchKind::PowerButton
                               ? "register power-button " + PhaseName(Call.PowerButtonContext.Phase)
                               : "register sx S" + std::to_string(Call.SxContext.Type) + " " +
                                     PhaseName(Call.SxContext.Phase);
  return Line + StatusSuffix(Call.Status, Call.Injected);
}

// Appends the lines for the calls made since the last report, in call order:
// each trace record before the line of its call's effect.
struct CallReporter {
  SimPlatform &Platform;
  std::vector<std::string> &Lines;
  // These four counters index the first unreported record of each log and persist between reports.
  // That relies on the logs only growing at the end.
  std::size_t RegistersShown = 0;
  std::size_t CommandsShown = 0;
  std::size_t OpensShown = 0;
  std::size_t TraceShown = 0;

  struct Next {
    std::size_t Sequence;
    int Kind;  // 0 trace, 1 register, 2 open, 3 command: the order within one call
  };

  // A merge of four lists, one line's record per pass. With a command at sequence 4 and a trace
  // and a register at 5, the order is command, trace, register.
  void Report() {
    const auto &Registers = Platform.RegisterCalls();
    const auto &Commands = Platform.Commands();
    const auto &Opens = Platform.OpenedInterfaces();
    const auto &Trace = Platform.Trace();
    for (;;) {
      // The starting value stands for nothing left: if no list offers a record, Kind stays 4 and
      // the default case ends the loop.
      Next Best{SIZE_MAX, 4};
      // Called in Kind order, so of records with equal sequences the lowest Kind wins.
      auto Consider = [&](bool Has, std::size_t Sequence, int Kind) {
        if (Has && Sequence < Best.Sequence) Best = {Sequence, Kind};
      };
      // The bounds test is repeated inside the argument because arguments are evaluated before
      // Consider can look at Has. The 0 is then ignored.
      Consider(TraceShown < Trace.size(),
               TraceShown < Trace.size() ? Trace[TraceShown].Sequence : 0, 0);
      Consider(RegistersShown < Registers.size(),
               RegistersShown < Registers.size() ? Registers[RegistersShown].Sequence : 0, 1);
      Consider(OpensShown < Opens.size(),
               OpensShown < Opens.size() ? Opens[OpensShown].Sequence : 0, 2);
      Consider(CommandsShown < Commands.size(),
               CommandsShown < Commands.size() ? Commands[CommandsShown].Sequence : 0, 3);
      switch (Best.Kind) {
        case 0: Lines.push_back("trace " + Trace[TraceShown++].Text); break;
        case 1: Lines.push_back(RegisterLine(Registers[RegistersShown++])); break;
        case 2: {
          const OpenedInterface &Open = Opens[OpensShown++];
          // A successful open adds no line, but its counter has already moved on, so the loop
          // makes progress.
          if (Open.Status != EFI_SUCCESS) {
            Lines.push_back("open command-service" + StatusSuffix(Open.Status, Open.Injected));
          }
          break;
        }
        case 3: {
          const SentCommand &Command = Commands[CommandsShown++];
          Lines.push_back("command " + Hex(Command.Code) + " " + Hex(Command.Argument) +
                          StatusSuffix(Command.Status, Command.Injected));
          break;
        }
        default: return;
      }
    }
  }
};

}  // namespace

std::string StatusSuffix(EFI_STATUS Status, bool Injected) {
  if (Status == EFI_SUCCESS) return "";
  return " -> " + StatusName(Status) + (Injected ? " (injected)" : "");
}

// The match is exact and case-sensitive; "S3" gives nullopt.
std::optional<SimEvent> ParseSimEvent(std::string_view Name) {
  for (std::size_t I = 0; I < std::size(EventNames); I++) {
    if (Name == EventNames[I]) return static_cast<SimEvent>(I);
  }
  return std::nullopt;
}

const char *SimEventName(SimEvent Event) { return EventNames[static_cast<std::size_t>(Event)]; }

// Only the entry phase is raised, so a handler registered for exit is not what these events aim
// at.
std::vector<EFI_STATUS> RaiseSimEvent(SimPlatform &Platform, SimEvent Event) {
  switch (Event) {
    case SimEvent::PowerButton: return Platform.RaisePowerButton(EfiPowerButtonEntry);
    case SimEvent::S3: return Platform.RaiseSx(SxS3, SxEntry);
    case SimEvent::S4: return Platform.RaiseSx(SxS4, SxEntry);
    case SimEvent::S5: return Platform.RaiseSx(SxS5, SxEntry);
  }
  return {};  // not reached: every SimEvent has its case
}

RunRecord RunSimulation(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry, EFI_HANDLE ImageHandle,
                        const std::vector<SimEvent> &Events) {
  RunRecord Run;
  // The reporter keeps a reference to Run.Lines, so lines it appends and lines pushed directly
  // below share one list in order.
  CallReporter Reporter{Platform, Run.Lines};
  Run.EntryStatus = Entry(ImageHandle, Platform.SystemTable());
  Reporter.Report();
  // Copied before any event runs, so registrations made later by a handler stay out of this list.
  Run.Registrations = Platform.RegisterCalls();
  Run.Lines.push_back("entry " + StatusName(Run.EntryStatus));
  for (SimEvent Event : Events) {
    Run.Lines.push_back(std::string("event ") + SimEventName(Event));
    // The logs cover the whole run, so the counts taken here mark where this event's share begins.
    // With 3 commands before and 5 after, the record gets those at indexes 3 and 4. Counts stay
    // usable when a vector grows, unlike iterators.
    const std::size_t CommandsBefore = Platform.Commands().size();
    const std::size_t OpensBefore = Platform.OpenedInterfaces().size();
    // The event is raised inside this initializer, so the counts must be read above it and the
    // slices taken below it.
    EventRecord Record{Event, {}, {}, RaiseSimEvent(Platform, Event)};
    Record.Commands.assign(Platform.Commands().begin() + CommandsBefore, Platform.Commands().end());
    Record.Opens.assign(Platform.OpenedInterfaces().begin() + OpensBefore,
                        Platform.OpenedInterfaces().end());
    Reporter.Report();
    if (Record.Results.empty()) Run.Lines.push_back("no handler");
    for (EFI_STATUS Status : Record.Results) Run.Lines.push_back("result " + StatusName(Status));
    Run.Events.push_back(std::move(Record));
  }
  Run.SmramBlocksInUse = Platform.Pool().LiveBlocks();
  Run.Lines.push_back("smram blocks in use: " + std::to_string(Run.SmramBlocksInUse));
  return Run;
}

std::vector<std::string> RunEvents(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry,
                                   EFI_HANDLE ImageHandle, const std::vector<SimEvent> &Events,
                                   EFI_STATUS *EntryStatus) {
  RunRecord Run = RunSimulation(Platform, Entry, ImageHandle, Events);
  if (EntryStatus != nullptr) *EntryStatus = Run.EntryStatus;
  // Run.Lines is a member, not a local variable, so without std::move the return would copy the
  // vector.
  return std::move(Run.Lines);
}
