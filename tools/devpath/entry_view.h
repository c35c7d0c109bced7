// A load option as the commands show it: decoded, every path converted to
// text (with shortcuts), the optional data read as text when it is text. The
// same view prints as the load-option lines, the boot list lines and JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/devpath/path_codec.h"

namespace devpath_tool {

constexpr std::uint32_t LoadOptionActive = 0x00000001;

// The optional data as text: printable ASCII, or UCS-2 (16-bit code units of
// the Basic Multilingual Plane, no control characters), either with at most
// one NUL, at its end. ASCII is tried first: ASCII text read as UCS-2 would
// pair its letters into other characters. UCS-2 without its NUL counts as
// text only when all of it is Latin-1, so that binary data (a GUID tag, say)
// does not show as a line of random characters.
struct OptionalText {
  std::string Text;          // UTF-8, without the NUL
  const char *Encoding;      // "ASCII" or "UCS-2"
  bool NulTerminated;
};
std::optional<OptionalText> ReadableOptionalData(const ByteVector &Data);

struct EntryView {
  OptionRecord Option;
  std::vector<std::string> PathTexts;  // one per device path of the FilePathList
};

// Decodes the load option in Data (no attribute word) and converts its paths;
// nullopt with *Error, whose offset and node index count from the start of
// Data and the first node of the FilePathList.
std::optional<EntryView> ViewOption(const ByteVector &Data, CodecError *Error);

// "active, hidden, ..." for the attribute bits that are set, or "none".
std::string DescribeAttributes(std::uint32_t Attributes);

// Description:/Attributes:/Path:/OptionalData: lines (load-option, boot-entries).
std::string OptionLines(const EntryView &View);

// The entry object: attributes, active, description, paths, optional_data,
// optional_data_text, optional_data_encoding, optional_data_nul_terminated,
// error. With Error, the fields that did not decode are null, and so are the
// error's node_index and offset when the failure has no position.
nlohmann::json EntryJson(const EntryView *View, const CodecError *Error);

}  // namespace devpath_tool
