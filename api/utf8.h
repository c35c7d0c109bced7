// The library's text boundary: UTF-8 for callers, UTF-16 (CHAR16) for the
// module's walkers. Blocks come from devpath_api::Allocate.
#pragma once

#include <cstddef>

#include "uefi/base.h"

namespace devpath_api {

enum class TextStatus { Ok, Invalid, NoMemory };

// The UTF-16 form of the NUL-terminated UTF-8 Text, NUL-terminated, in a new
// block *Wide with *Units code units before the NUL. Invalid UTF-8 (a stray or
// missing continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF) gives Invalid with *BadCharacter set to the number of code points
// before the first bad byte; *Wide is then null.
TextStatus WideFromUtf8(const char *Text, CHAR16 **Wide, std::size_t *Units,
                        std::size_t *BadCharacter);

// The UTF-8 form of Wide[0, Units), NUL-terminated, in a new block *Text of
// *Bytes bytes before the NUL (Bytes may be null). An unpaired surrogate
// becomes U+FFFD, the one code unit UTF-8 cannot carry.
TextStatus Utf8FromWide(const CHAR16 *Wide, std::size_t Units, char **Text, std::size_t *Bytes);

// Utf8FromWide, but Wide's own block (a block of Allocate holding Units + 1
// code units) becomes the text when no character takes more bytes in UTF-8
// than in UTF-16 (every one below U+0800 or a surrogate pair): the conversion
// then runs in place, front to back, and *Reused is true. Otherwise the text
// is a new block, *Reused is false, and Wide's contents are spent (its ASCII
// front is overwritten) but it is still the caller's to release.
TextStatus Utf8FromWideBlock(CHAR16 *Wide, std::size_t Units, char **Text, bool *Reused);

// The number of code points in Wide[0, Units): a surrogate pair counts once.
std::size_t CodePoints(const CHAR16 *Wide, std::size_t Units);

}  // namespace devpath_api
