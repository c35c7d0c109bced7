// Filling the caller's devpath_error. Every entry point ends through one of
// these, so that status, position and message always agree with the return.
#pragma once

#include <cstddef>

#include "api/exported.h"

namespace devpath_api {

// Status OK, position 0, empty message; returns DEVPATH_OK. Error may be null.
int Succeed(devpath_error *Error);

// Status, position and the printf-formatted message (cut at 159 bytes, on a
// UTF-8 character boundary); returns Status. Error may be null.
int Fail(devpath_error *Error, int Status, std::size_t NodeIndex, std::size_t Offset,
         const char *Format, ...) __attribute__((format(printf, 5, 6)));

}  // namespace devpath_api
