// The library's one allocator: every block the library returns and every pool
// block the module code asks for comes from here, backed by malloc and free
// with a few freed small blocks kept per thread for reuse (api/block_cache.h).
//
// BindModulePool points the module's pool services (ModuleSmst's
// SmmAllocatePool/SmmFreePool and ModuleBootServices' FreePool) at this
// allocator, once per process, whichever thread calls first. The module's
// PoolFree may route a block to either table; both release it here.
// The library keeps no other state than those kept blocks.
#pragma once

#include <cstddef>

namespace devpath_api {

void BindModulePool();

// True when the module's pool services are this allocator's (so a pool block
// is a block the caller may release with devpath_free). Always so after
// BindModulePool, unless the program itself repointed ModuleSmst or
// ModuleBootServices (possible only when it links the static library).
bool ModulePoolIsOurs();

// Points ModuleSmst and ModuleBootServices at this allocator again, whatever
// they held: for a program that repointed them and now wants this pool (the
// benchmarks, which save and restore them around each run).
void PointModulePool();

// A block of Size bytes, 16-byte aligned, or null; Allocate(0) gives a
// distinct block. Release takes a block Allocate gave, on any thread, or null.
void *Allocate(std::size_t Size);
void Release(void *Block);

// The number of allocations the calling thread asked for so far, failed ones
// included: a benchmark's allocations per conversion.
std::size_t Allocations();

// The number of allocations that failed on the calling thread so far. The
// walkers report some failed allocations as refused input (a parser that got
// no block returns none); a call compares the count before and after to tell.
std::size_t FailedAllocations();

// For tests of the no-memory paths and of block ownership: while hooks are
// set, every Allocate calls the allocation hook (for Size plus a 16-byte
// header) instead of taking a kept block or calling malloc, and Release gives
// each block from that hook back to the release hook. Allocate's hook returns
// a block Release's hook takes, or null. Null hooks restore malloc and free; a
// hook's block released after that goes to free. Set them only while no
// conversion runs.
using AllocateHook = void *(*)(std::size_t Size);
using ReleaseHook = void (*)(void *Block);
void SetAllocatorHooks(AllocateHook Allocate, ReleaseHook Release);

}  // namespace devpath_api
