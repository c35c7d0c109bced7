// The device path and load option conversions the commands use, with the
// library's error (message, failing node, offset) kept for the JSON output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devpath/devpath.h"
#include "tools/devpath/tool_support.h"

namespace devpath_tool {

struct CodecError {
  std::string Message;  // the whole sentence, position included where there is one
  std::size_t NodeIndex = 0;
  std::size_t Offset = 0;
  bool Positioned = false;  // NodeIndex and Offset hold the library's position
};

// Flags are the DEVPATH_* flags of the library. Each returns nullopt with
// *Error filled on failure.
std::optional<std::string> PathToText(const ByteVector &Path, unsigned Flags, CodecError *Error);
std::optional<std::string> NodeToText(const ByteVector &Node, unsigned Flags, CodecError *Error);
// Text is UTF-8 without NUL characters.
std::optional<ByteVector> PathFromText(const std::string &Text, unsigned Flags, CodecError *Error);
std::optional<ByteVector> NodeFromText(const std::string &Text, unsigned Flags, CodecError *Error);

// A load option's fields; Description is UTF-8, Paths the whole FilePathList.
struct OptionRecord {
  std::uint32_t Attributes = 0;
  std::string Description;
  ByteVector Paths;
  ByteVector OptionalData;
};
// Data is the variable's data, without efivarfs's attribute word.
std::optional<OptionRecord> ParseLoadOption(const ByteVector &Data, CodecError *Error);
std::optional<ByteVector> BuildLoadOption(const OptionRecord &Option, CodecError *Error);

// Builds Option, refusing a FilePathList longer than its 16-bit length, and
// decodes the result again, failing (bad input) unless it gives back the same
// fields: what is written is what the firmware will read.
ByteVector BuildCheckedOption(const OptionRecord &Option);

// The device paths of a FilePathList, each with its end-of-path node; empty
// when the list is not made of whole paths.
std::vector<ByteVector> SplitPathList(const ByteVector &List);

}  // namespace devpath_tool
