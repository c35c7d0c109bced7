// Conversions between the tool's byte and text forms: hex dumps, UTF-8 and the
// library's CHAR16 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath_tool {

// Hex digits of either case; white space ignored. nullopt for any other
// character or an odd number of digits, with the reason in *Why.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string &Text, std::string *Why);
std::string FormatHex(const std::uint8_t *Data, std::size_t Size);

// UTF-16 (unpaired surrogates become U+FFFD) to UTF-8, and back (invalid UTF-8
// gives nullopt).
std::string Utf8FromUtf16(const char16_t *Text, std::size_t Length);
std::optional<std::u16string> Utf16FromUtf8(const std::string &Text);

// Text as UCS-2 code units, little-endian, with the terminating NUL that a
// loader's argument string needs; nullopt for invalid UTF-8 or a character
// outside the Basic Multilingual Plane, with the reason in *Why.
std::optional<std::vector<std::uint8_t>> Ucs2WithNul(const std::string &Text, std::string *Why);

}  // namespace devpath_tool
