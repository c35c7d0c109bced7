// The strict judgement of one parameter text against its ParamShape, on the
// module's own scanners: what the parser would read, and whether it keeps it
// whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/strict_schema.h"

namespace devpath_api {

// A number as ParseNumber and ParseNumber64 read it: decimal, or hex after
// '0'+ and 'x' (spaces only before a hex number, blanks before a decimal one),
// blanks after it. WellFormed is false for any other text, the empty one
// included; Overflow is set when the digits need more than 64 bits.
struct NumberValue {
  bool WellFormed = false;
  bool Overflow = false;
  std::uint64_t Value = 0;
};
NumberValue ReadNumber(const std::u16string &Text);

// True for a whole IPv6 address in groups of one to four hex digits with at
// most one "::", nothing else (no prefix length), that ParseIpv6Text reads.
bool IsIpv6Address(const std::u16string &Text);
bool IsIpv4Address(const std::u16string &Text);

// Null when the parser keeps Text whole in the field Shape describes; otherwise
// the predicate of the refusal, e.g. "is out of range for Device (at most
// 0xFF)". Unread parameters are refused with "would be ignored" and
// UnreadReason. An empty Text is judged as the kind's rule for an empty
// parameter in the middle of the list says (strict_schema.h).
std::optional<std::string> CheckParam(const ParamShape &Shape, const std::u16string &Text,
                                      const char *UnreadReason = nullptr);

// Text as a message shows it: UTF-8, at most 40 characters and "...", and
// "the empty parameter" for an empty text.
std::string ShownText(const char16_t *Text, std::size_t Length);
inline std::string ShownText(const std::u16string &Text) {
  return ShownText(Text.data(), Text.size());
}

}  // namespace devpath_api
