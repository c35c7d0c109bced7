// Instruction count of one power-button dispatch on the host build, for
// callgrind (scripts/count-dispatch.sh runs it).
//
//   dispatch_count POSITION
//
// Sets up the simulated platform with the command service at the 1-based
// POSITION of the SMST configuration table, runs the entry point, dispatches
// PowerEventHandler twice to warm up, then once more with callgrind's
// collection switched on around exactly that call. Prints the handler's status.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/counts/count_toggle.h"
#include "notifier/entry.h"
#include "notifier/handlers.h"
#include "platform/sim_platform.h"
#include "platform/status_name.h"
#include "tests/support/module_state.h"

int main(int Argc, char **Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: dispatch_count POSITION\n");
    return 2;
  }
  char *End = nullptr;
  const unsigned long long Position = std::strtoull(Argv[1], &End, 10);
  if (*End != '\0' || Position == 0 || Position > 4096) {
    std::fprintf(stderr, "dispatch_count: bad position '%s' (1 to 4096)\n", Argv[1]);
    return 2;
  }
  ResetModuleState();
  SimPlatform Platform;
  Platform.SetSetupVariable(5409, 0);
  Platform.PlaceCommandService(Position);
  const EFI_STATUS Entry = NotifierEntry(&Platform, Platform.SystemTable());
  if (Entry != EFI_SUCCESS || Platform.Registrations().empty() ||
      Platform.Registrations()[0].Handler != PowerEventHandler) {
    std::fprintf(stderr, "dispatch_count: entry %s, no power-button handler\n",
                 StatusName(Entry).c_str());
    return 1;
  }
  const Registration &PowerButton = Platform.Registrations()[0];
  EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Context = PowerButton.PowerButtonContext;
  UINTN Size = sizeof Context;
  void *Handle = const_cast<Registration *>(&PowerButton);
  for (int Warm = 0; Warm < 2; Warm++) {
    PowerButton.Handler(Handle, &PowerButton.PowerButtonContext, &Context, &Size);
  }
  COUNT_TOGGLE();
  const EFI_STATUS Status =
      PowerButton.Handler(Handle, &PowerButton.PowerButtonContext, &Context, &Size);
  COUNT_TOGGLE();
  std::printf("position %llu: %s, %zu commands\n", Position, StatusName(Status).c_str(),
              Platform.Commands().size());
  return Status == EFI_SUCCESS ? 0 : 1;
}
