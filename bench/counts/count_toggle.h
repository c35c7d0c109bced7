// COUNT_TOGGLE() switches callgrind's collection on or off, so that a count
// driver measures exactly the call between two toggles (run it under
// valgrind --tool=callgrind --collect-atstart=no). Without valgrind's headers
// it does nothing; then run callgrind with --toggle-collect=<the function
// measured> instead.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define COUNT_TOGGLE() ((void)0)
#endif
