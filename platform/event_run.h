// One run of a module on the simulated platform: the entry point, then a list
// of power events, recorded call by call and reported as one fact a line.
// smm-sim prints these lines (or a JSON document of the same record); the
// end-to-end tests compare them, for the host build and the loaded image
// alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim_platform.h"

enum class SimEvent { PowerButton, S3, S4, S5 };

// "power-button", "s3", "s4", "s5".
std::optional<SimEvent> ParseSimEvent(std::string_view Name);
const char *SimEventName(SimEvent Event);

// Raises the SMI of Event on the platform; the handlers' statuses, empty when
// none is registered.
std::vector<EFI_STATUS> RaiseSimEvent(SimPlatform &Platform, SimEvent Event);

// What one event did.
struct EventRecord {
  SimEvent Event;
  std::vector<SentCommand> Commands;     // in call order
  std::vector<OpenedInterface> Opens;    // in call order
  std::vector<EFI_STATUS> Results;       // one per handler run; empty: no handler
};

struct RunRecord {
  EFI_STATUS EntryStatus = EFI_SUCCESS;
  std::vector<Registration> Registrations;  // every Register call of the entry point
  std::vector<EventRecord> Events;
  std::size_t SmramBlocksInUse = 0;
  // The lines, in the order things happen:
  //   register power-button entry | register sx S3 entry   (each Register call)
  //   entry STATUS
  //   event NAME, command 0xCODE 0xARG (each SendCommand), result STATUS | no handler
  //   smram blocks in use: N
  // A register, command or open line whose call did not answer EFI_SUCCESS
  // ends in " -> STATUS", and " (injected)" when the failure was injected; an
  // open line appears only then ("open command-service -> ..."). With the
  // platform's tracing on, each service call's "trace ..." line comes before
  // the line of its effect.
  std::vector<std::string> Lines;
};

// Calls Entry with the platform's system table, then raises each event.
RunRecord RunSimulation(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry, EFI_HANDLE ImageHandle,
                        const std::vector<SimEvent> &Events);

// RunSimulation's lines. EntryStatus, when not null, receives the entry
// point's result.
std::vector<std::string> RunEvents(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry,
                                   EFI_HANDLE ImageHandle, const std::vector<SimEvent> &Events,
                                   EFI_STATUS *EntryStatus = nullptr);

// " -> STATUS" and " (injected)" as a line shows them; empty for EFI_SUCCESS.
std::string StatusSuffix(EFI_STATUS Status, bool Injected);
