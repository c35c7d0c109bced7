// One run of a module on the simulated platform: the entry point, then a list
// of power events, reported as one fact a line. smm-sim prints these lines;
// the end-to-end tests compare them, for the host build and the loaded image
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

// Calls Entry with the platform's system table, then raises each event. The
// lines, in the order things happen:
//   register power-button entry | register sx S3 entry   (each Register call)
//   entry STATUS
//   event NAME, command 0xCODE 0xARG (each SendCommand), result STATUS | no handler
//   smram blocks in use: N
// EntryStatus, when not null, receives the entry point's result.
std::vector<std::string> RunEvents(SimPlatform &Platform, EFI_IMAGE_ENTRY_POINT Entry,
                                   EFI_HANDLE ImageHandle, const std::vector<SimEvent> &Events,
                                   EFI_STATUS *EntryStatus = nullptr);
