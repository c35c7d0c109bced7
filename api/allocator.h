// The library's one allocator: every block the library returns and every pool
// block the module code asks for comes from here, backed by malloc and free.
//
// BindModulePool points the module's pool services (ModuleSmst's
// SmmAllocatePool/SmmFreePool and ModuleBootServices' FreePool) at this
// allocator, once per process, whichever thread calls first. The module's
// PoolFree may route a block to either table; both free through free().
// The library keeps no other state.
#pragma once

#include <cstddef>

namespace devpath_api {

void BindModulePool();

// malloc and free with the failure hook below; Allocate(0) gives a distinct
// block of one byte.
void *Allocate(std::size_t Size);
void Release(void *Block);

// For tests of the no-memory paths: while a hook is set, Allocate asks it
// instead of malloc. The hook returns a block that free() releases, or null.
// Null restores malloc. Set it only while no conversion runs.
using AllocateHook = void *(*)(std::size_t Size);
void SetAllocateHook(AllocateHook Hook);

}  // namespace devpath_api
