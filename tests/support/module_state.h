// Module-level state of the host build of the module.
//
// The host library's module variables are process-global: a test that runs the
// entry point or the handlers on the host starts from ResetModuleState(), which
// puts every one of them back to its load-time value (zero). A loaded image has
// its own fresh copy and needs none of this.
#pragma once

void ResetModuleState();
