// The public header, declared with default visibility: the library is built
// with hidden visibility, so the devpath_* functions are the only symbols it
// exports.
#pragma once

#pragma GCC visibility push(default)
#include "include/devpath/devpath.h"
#pragma GCC visibility pop
