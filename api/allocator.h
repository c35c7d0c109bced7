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

// True when the module's pool services are this allocator's (so a pool block
// is a block the caller may release with devpath_free). Always so after
// BindModulePool, unless the program itself repointed ModuleSmst or
// ModuleBootServices (possible only when it links the static library).
bool ModulePoolIsOurs();

// malloc and free with the failure hook below; Allocate(0) gives a distinct
// block of one byte.
void *Allocate(std::size_t Size);
void Release(void *Block);

// The number of allocations that failed on the calling thread so far. The
// walkers report some failed allocations as refused input (a parser that got
// no block returns none); a call compares the count before and after to tell.
std::size_t FailedAllocations();

// For tests of the no-memory paths and of block ownership: while hooks are
// set, Allocate and Release call them instead of malloc and free. Allocate's
// hook returns a block Release's hook takes, or null. Null hooks restore malloc
// and free. Set them only while no conversion runs.
using AllocateHook = void *(*)(std::size_t Size);
using ReleaseHook = void (*)(void *Block);
void SetAllocatorHooks(AllocateHook Allocate, ReleaseHook Release);

}  // namespace devpath_api
