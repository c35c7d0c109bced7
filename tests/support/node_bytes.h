// Single-node helpers for the device path tests: run one node through the
// host build's dispatch tables and get plain bytes or text back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "devpath/to_text/handlers.h"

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

// The handler or parser of a row of Rows (the host build's table unless given);
// null when there is no such row.
NodeToTextHandler HandlerFor(std::uint8_t Type, std::uint8_t SubType,
                             const NodeToTextEntry *Rows = NodeToTextTable);
NodeFromTextParser ParserFor(const std::u16string &Keyword,
                             const NodeFromTextEntry *Rows = NodeFromTextTable);

// What one node's NodeToTextTable handler did.
struct HandlerRun {
  std::optional<std::string> Text;  // as UTF-8; nullopt: no row, or the buffer failed
  std::size_t LiveBlocks = 0;       // pool blocks live when it returned, its text included
  std::size_t BadFrees = 0;         // once its text was released
};

// Runs Node's handler under a fresh HostPool with the two flag bytes passed
// exactly as given. The node is copied Misalign bytes into a block that ends
// where the node ends, so AddressSanitizer catches reads past it.
HandlerRun RunHandler(const Bytes &Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts,
                      std::size_t Misalign = 0);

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

// Parser's node for an exact-size copy of ParamText (so AddressSanitizer sees
// reads past the NUL), released with PoolFree; nullopt when it made none. Runs
// on whatever pool is installed.
std::optional<Bytes> RunParser(NodeFromTextParser Parser, const std::u16string &ParamText);

std::u16string Utf16(const std::string &Ascii);
std::string Narrow(const std::u16string &Text);
