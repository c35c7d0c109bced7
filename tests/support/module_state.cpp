/*
 * Resets the module's globals by plain assignment, freeing nothing they pointed to; ExitContext is
 * cleared as raw bytes, whatever its fields are.
 */
#include "tests/support/module_state.h"

#include <cstring>

#include "notifier/entry.h"
#include "notifier/handlers.h"
#include "notifier/pool.h"
#include "notifier/services.h"

void ResetModuleState() {
  ModuleBootServices = nullptr;
  ModuleRuntimeServices = nullptr;
  ModuleSmst = nullptr;
  ModuleSmmBase2 = nullptr;
  SmramRanges = nullptr;
  SmramRangeCount = 0;
  EntryStatus = 0;
  std::memset(&ExitContext, 0, sizeof ExitContext);
  SetupS3Option = 0;
}
