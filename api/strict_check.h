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
// The strict reading of Text[0, Length): WholePath true for a path text (split at top-level
// '/' and ','), false for one node text. Called only after the lenient reading succeeded.
StrictFinding CheckStrict(const char16_t *Text, std::size_t Length, bool WholePath);
}  // namespace devpath_api
