/*
 * Wraps the C interface of the device path library in values that own their memory. The text
 * conversions and BuildLoadOption call the library, then TakeText or TakeBytes copies the result
 * out and frees the library's block; on failure Keep carries the library's error over into
 * CodecError. BuildCheckedOption sits on top: it builds, parses the bytes back with
 * ParseLoadOption and compares the fields. SplitPathList makes no library call and walks the node
 * lengths itself.
 */
#include "tools/devpath/path_codec.h"

#include <cstring>

namespace devpath_tool {
namespace {

// Sets Positioned because a CodecError starts with it false, and a zero NodeIndex or Offset alone
// could not tell "first node" from "no position".
void Keep(const devpath_error &From, CodecError *Error) {
  Error->Message = From.message;
  Error->NodeIndex = From.node_index;
  Error->Offset = From.offset;
  Error->Positioned = true;
}

// Takes over Text on success: copies it up to its NUL, then returns it to the library with
// devpath_free, so the caller must not use the pointer again. On failure Text is neither read nor
// freed.
std::optional<std::string> TakeText(int Status, char *Text, const devpath_error &Info, CodecError *Error) {
  if (Status != DEVPATH_OK) {
    Keep(Info, Error);
    return std::nullopt;
  }
  std::string Out(Text);
  devpath_free(Text);
  return Out;
}

// Same ownership as TakeText, but with an explicit size, because binary data can hold zero bytes
// anywhere.
std::optional<ByteVector> TakeBytes(int Status, void *Block, std::size_t Size, const devpath_error &Info,
                                    CodecError *Error) {
  if (Status != DEVPATH_OK) {
    Keep(Info, Error);
    return std::nullopt;
  }
  const std::uint8_t *Bytes = static_cast<const std::uint8_t *>(Block);
  ByteVector Out(Bytes, Bytes + Size);
  devpath_free(Block);
  return Out;
}

// The library takes no empty input; an empty path has no end-of-path node
// and an empty node no header, which the library says of any input too short.
const std::uint8_t NoBytes[1] = {0};

}  // namespace

std::optional<std::string> PathToText(const ByteVector &Path, unsigned Flags, CodecError *Error) {
  // Answered here with the position filled in, so that an empty path fails in the same form as one
  // the library refuses.
  if (Path.empty()) {
    *Error = {"node 0 at byte 0: path has no end-of-path node", 0, 0, true};
    return std::nullopt;
  }
  char *Text = nullptr;
  devpath_error Info = {};
  int Status = devpath_to_text(Path.data(), Path.size(), Flags, &Text, &Info);
  return TakeText(Status, Text, Info, Error);
}

std::optional<std::string> NodeToText(const ByteVector &Node, unsigned Flags, CodecError *Error) {
  if (Node.empty()) {
    *Error = {"node 0 at byte 0: node header runs past the end of the input", 0, 0, true};
    return std::nullopt;
  }
  char *Text = nullptr;
  devpath_error Info = {};
  int Status = devpath_node_to_text(Node.data(), Node.size(), Flags, &Text, &Info);
  return TakeText(Status, Text, Info, Error);
}

std::optional<ByteVector> PathFromText(const std::string &Text, unsigned Flags, CodecError *Error) {
  void *Path = nullptr;
  std::size_t Size = 0;
  devpath_error Info = {};
  // No length is passed, so a NUL inside Text would end it there and the rest would be ignored.
  int Status = devpath_from_text(Text.c_str(), Flags, &Path, &Size, &Info);
  return TakeBytes(Status, Path, Size, Info, Error);
}

std::optional<ByteVector> NodeFromText(const std::string &Text, unsigned Flags, CodecError *Error) {
  void *Node = nullptr;
  std::size_t Size = 0;
  devpath_error Info = {};
  int Status = devpath_node_from_text(Text.c_str(), Flags, &Node, &Size, &Info);
  return TakeBytes(Status, Node, Size, Info, Error);
}

std::optional<OptionRecord> ParseLoadOption(const ByteVector &Data, CodecError *Error) {
  devpath_load_option Option = {};
  devpath_error Info = {};
  // data() of an empty vector may be null; NoBytes gives a valid pointer to go with the size of 0.
  if (devpath_load_option_parse(Data.empty() ? NoBytes : Data.data(), Data.size(), &Option, &Info) != DEVPATH_OK) {
    Keep(Info, Error);
    return std::nullopt;
  }
  const std::uint8_t *Paths = static_cast<const std::uint8_t *>(Option.paths);
  const std::uint8_t *Optional = static_cast<const std::uint8_t *>(Option.optional_data);
  // The fields are copied before devpath_load_option_clear, after which the pointers in Option
  // must not be used.
  OptionRecord Out{Option.attributes, Option.description, ByteVector(Paths, Paths + Option.paths_size),
                   ByteVector(Optional, Optional + Option.optional_data_size)};
  devpath_load_option_clear(&Option);
  return Out;
}

std::optional<ByteVector> BuildLoadOption(const OptionRecord &Option, CodecError *Error) {
  devpath_load_option In = {};
  In.attributes = Option.Attributes;
  // In points into these local copies and not into Option, so the call cannot change the caller's
  // record. They have to outlive the call, and since they own the memory, In is not cleared
  // afterwards.
  std::string Description = Option.Description;
  In.description = Description.data();
  ByteVector Paths = Option.Paths, Optional = Option.OptionalData;
  In.paths = Paths.data();
  In.paths_size = Paths.size();
  In.optional_data = Optional.empty() ? nullptr : Optional.data();
  In.optional_data_size = Optional.size();
  void *Data = nullptr;
  std::size_t Size = 0;
  devpath_error Info = {};
  int Status = devpath_load_option_build(&In, &Data, &Size, &Info);
  return TakeBytes(Status, Data, Size, Info, Error);
}

ByteVector BuildCheckedOption(const OptionRecord &Option) {
  // A list of 65,536 bytes would need a 17th bit in the option's length field.
  if (Option.Paths.size() > 0xFFFF) {
    Fail(ExitBadInput, "file path list is longer than 65,535 bytes");
  }
  CodecError Error;
  auto Data = BuildLoadOption(Option, &Error);
  // The fields were checked before; this and the decoding again below catch
  // a fault of the library before anything is written.
  if (!Data) {
    Fail(ExitBadInput, "cannot build the load option: " + Error.Message);
  }
  auto Again = ParseLoadOption(*Data, &Error);
  if (!Again) {
    Fail(ExitBadInput, "the load option built does not decode again: " + Error.Message);
  }
  // The description is stored as 16-bit characters and comes back as UTF-8, so equality here
  // covers the conversion both ways.
  if (Again->Attributes != Option.Attributes || Again->Description != Option.Description ||
      Again->Paths != Option.Paths || Again->OptionalData != Option.OptionalData) {
    Fail(ExitBadInput, "the load option built decodes into other fields");
  }
  return *Data;
}

std::vector<ByteVector> SplitPathList(const ByteVector &List) {
  std::vector<ByteVector> Paths;
  std::size_t Start = 0, Offset = 0;
  // A parsed load option's list always splits; the checks keep any other safe.
  while (Offset < List.size()) {
    if (List.size() - Offset < 4) return {};
    const std::size_t Length = List[Offset + 2] | (List[Offset + 3] << 8);
    if (Length < 4 || Length > List.size() - Offset) return {};
    const bool EndOfPath = List[Offset] == 0x7F && List[Offset + 1] == 0xFF;
    Offset += Length;
    // For 7FFF0400 twice in a row, Start goes from 0 to 4 to 8 and two paths of 4 bytes come out.
    // An end-of-instance node, 7F 01, does not match and stays inside its path.
    if (EndOfPath) {
      Paths.emplace_back(List.begin() + static_cast<std::ptrdiff_t>(Start),
                         List.begin() + static_cast<std::ptrdiff_t>(Offset));
      Start = Offset;
    }
  }
  // Nodes left after the last end-of-path node make the whole list invalid, not only the tail.
  if (Start != List.size()) return {};
  return Paths;
}

}  // namespace devpath_tool
