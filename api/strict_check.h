// api/strict_check.h
#pragma once
#include <cstddef>
#include <string>
namespace devpath_api {
struct StrictFinding {
  bool Refused = false;
  std::size_t NodeIndex = 0;   // the node's index as the text walker counts nodes (each ',' counts)
  std::size_t TextOffset = 0;  // UTF-16 code-unit offset in Text of the offending parameter or node
  std::string Message;         // one English sentence, e.g. "Pci: 0x1FF is out of range for Device (at most 0xFF)"
};
// The strict reading refuses what the lenient reading would turn into zeros,
// truncate or drop: numbers out of their field's range or not wholly a number,
// words outside a keyword's list, malformed GUIDs, IPv4 and IPv6 addresses and
// hex strings, text the node cannot hold, parameters beyond a keyword's own or
// that the node's form does not read, and node texts that would become file
// path nodes without looking like one. Omitted trailing parameters take the
// parser's defaults and are accepted. The rules in full: api/strict_check.cpp
// and api/strict_schema.h. The first fault in text order is reported; Text
// ends at its first NUL, as the walkers read it. Nothing is thrown: running
// out of memory while checking refuses the text.
//
// The strict reading of Text[0, Length): WholePath true for a path text (split at top-level
// '/' and ','), false for one node text. Called only after the lenient reading succeeded.
StrictFinding CheckStrict(const char16_t *Text, std::size_t Length, bool WholePath);
}  // namespace devpath_api
