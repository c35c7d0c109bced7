#include "notifier/jump_context.h"

// Every context is accepted; the hook exists so that a build can check the
// context's placement before SaveJumpContext writes to it.
EFIAPI void CheckJumpContext(JumpContext *Context) { (void)Context; }
