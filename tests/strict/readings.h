// Both readings of one text for the strict tests: the lenient one through the
// host build's walker, as the devpath tool reads today, and the strict check.
#pragma once

#include <optional>
#include <string>

#include "api/strict_check.h"

enum class TextForm { Path, Node };

// The binary the lenient walker makes of Text (as upper-case hex digits, the
// end-of-path node included for a path); nullopt when it refuses the text.
std::optional<std::string> LenientHex(const std::u16string &Text, TextForm Form = TextForm::Path);

devpath_api::StrictFinding Strict(const std::u16string &Text, TextForm Form = TextForm::Path);

// ASCII or UTF-8 to UTF-16, for texts the tables write as plain strings.
std::u16string Wide(const std::string &Utf8);
