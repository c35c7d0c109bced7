// Single-node helpers for the device path tests: run one node through the
// host build's dispatch tables and get plain bytes or text back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Hex digits (either case; spaces ignored) to bytes. Aborts on bad input: for
// test tables only.
Bytes HexBytes(const std::string &Hex);
// Bytes as upper-case hex digits, no separators.
std::string HexString(const Bytes &Data);

// A node of Type/SubType whose body is Body; Length = 4 + Body.size() unless
// Length is given.
Bytes MakeNode(std::uint8_t Type, std::uint8_t SubType, const Bytes &Body,
               std::optional<std::uint16_t> Length = std::nullopt);

// The text that NodeToTextTable's handler appends for one node (which must have
// a row), as UTF-8 (the handlers' texts are ASCII); nullopt when the node has
// no row or the text buffer failed. The node is copied into an exact-size
// block first, so AddressSanitizer catches reads past its end.
std::optional<std::string> NodeToText(const Bytes &Node, bool DisplayOnly = false,
                                      bool AllowShortcuts = false);

// The node that Keyword's parser in NodeFromTextTable builds from ParamText
// (the text between the parentheses); nullopt when the keyword has no row or
// the parser returned none. The node is released with PoolFree.
std::optional<Bytes> NodeFromText(const std::u16string &Keyword, const std::u16string &ParamText);

std::u16string Utf16(const std::string &Ascii);
std::string Narrow(const std::u16string &Text);
