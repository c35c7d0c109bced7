#include "bench/library_pool.h"

#include "api/allocator.h"
#include "notifier/pool.h"
#include "notifier/services.h"

LibraryPool::LibraryPool()
    : SavedSmst_(ModuleSmst),
      SavedBootServices_(ModuleBootServices),
      SavedRanges_(SmramRanges),
      SavedRangeCount_(SmramRangeCount) {
  devpath_api::PointModulePool();
  SmramRanges = nullptr;
  SmramRangeCount = 0;
}

LibraryPool::~LibraryPool() {
  ModuleSmst = SavedSmst_;
  ModuleBootServices = SavedBootServices_;
  SmramRanges = SavedRanges_;
  SmramRangeCount = SavedRangeCount_;
}

std::size_t LibraryPool::Allocations() { return devpath_api::Allocations(); }
