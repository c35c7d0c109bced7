// The library's version and its one free.
#include "api/allocator.h"
#include "api/error.h"

#ifndef NOTIFIER_VERSION
#error "NOTIFIER_VERSION must be defined by the build"
#endif

extern "C" const char *devpath_version(void) { return NOTIFIER_VERSION; }

extern "C" void devpath_free(void *block) { devpath_api::Release(block); }
