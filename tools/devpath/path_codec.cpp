#include "tools/devpath/path_codec.h"

#include "notifier/pool.h"
#include "platform/heap_pool.h"
#include "tools/devpath/load_option.h"
#include "tools/devpath/text_codec.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace devpath_tool {
namespace {

std::optional<std::string> ToTextResult(CHAR16 *Text, UINTN Length, const DevicePathErrorInfo &Info,
                                        CodecError *Error) {
  if (Text == nullptr) {
    Error->NodeIndex = Info.NodeIndex;
    Error->Offset = Info.ByteOffset;
    Error->Message = Info.Error == DevicePathOutOfMemory
                         ? std::string(DevicePathErrorText(Info.Error))
                         : "node " + std::to_string(Info.NodeIndex) + " at byte " +
                               std::to_string(Info.ByteOffset) + ": " + DevicePathErrorText(Info.Error);
    return std::nullopt;
  }
  std::string Out = Utf8FromUtf16(Text, Length);
  PoolFree(Text);
  return Out;
}

// The walker counts UTF-16 code units; the message counts characters.
std::optional<ByteVector> FromTextResult(UINT8 *Bytes, UINTN Size, const TextPathErrorInfo &Info,
                                         const std::u16string &Text, CodecError *Error) {
  if (Bytes == nullptr) {
    if (Info.Error == TextPathOutOfMemory || Info.Error == TextPathTooLong) {
      Error->Message = TextPathErrorText(Info.Error);
      return std::nullopt;
    }
    std::size_t Characters = 0;
    for (std::size_t Index = 0; Index < Info.TextOffset && Index < Text.size(); Index++) {
      bool Trailing = Text[Index] >= 0xDC00 && Text[Index] <= 0xDFFF && Index > 0 &&
                      Text[Index - 1] >= 0xD800 && Text[Index - 1] <= 0xDBFF;
      if (!Trailing) Characters++;
    }
    Error->NodeIndex = Info.NodeIndex;
    Error->Offset = Characters;
    Error->Message = "node " + std::to_string(Info.NodeIndex) + " at character " +
                     std::to_string(Characters) + ": " + TextPathErrorText(Info.Error);
    return std::nullopt;
  }
  ByteVector Out(Bytes, Bytes + Size);
  PoolFree(Bytes);
  return Out;
}

std::optional<std::u16string> Wide(const std::string &Text, CodecError *Error) {
  auto W = Utf16FromUtf8(Text);
  if (!W) {
    Error->Message = "text is not valid UTF-8";
  }
  return W;
}

}  // namespace

std::optional<std::string> PathToText(const ByteVector &Path, unsigned Flags, CodecError *Error) {
  HostPool Pool;
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = DevicePathToText(&HostToTextTables, Path.data(), Path.size(),
                                  (Flags & DEVPATH_DISPLAY_ONLY) ? TRUE : FALSE,
                                  (Flags & DEVPATH_SHORTCUTS) ? TRUE : FALSE, &Length, &Info);
  return ToTextResult(Text, Length, Info, Error);
}

std::optional<std::string> NodeToText(const ByteVector &Node, unsigned Flags, CodecError *Error) {
  HostPool Pool;
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = DeviceNodeToText(&HostToTextTables, Node.data(), Node.size(),
                                  (Flags & DEVPATH_DISPLAY_ONLY) ? TRUE : FALSE,
                                  (Flags & DEVPATH_SHORTCUTS) ? TRUE : FALSE, &Length, &Info);
  return ToTextResult(Text, Length, Info, Error);
}

std::optional<ByteVector> PathFromText(const std::string &Text, unsigned, CodecError *Error) {
  auto W = Wide(Text, Error);
  if (!W) return std::nullopt;
  HostPool Pool;
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Path = DevicePathFromText(&HostFromTextTables, W->c_str(), &Size, &Info);
  return FromTextResult(Path, Size, Info, *W, Error);
}

std::optional<ByteVector> NodeFromText(const std::string &Text, unsigned, CodecError *Error) {
  auto W = Wide(Text, Error);
  if (!W) return std::nullopt;
  HostPool Pool;
  UINTN Size = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Node = DeviceNodeFromText(&HostFromTextTables, W->c_str(), &Size, &Info);
  return FromTextResult(Node, Size, Info, *W, Error);
}

std::optional<OptionRecord> ParseLoadOption(const ByteVector &Data, CodecError *Error) {
  std::string Why;
  auto Option = DecodeLoadOption(Data, false, &Why);
  if (!Option) {
    Error->Message = Why;
    return std::nullopt;
  }
  return OptionRecord{Option->Attributes,
                      Utf8FromUtf16(Option->Description.data(), Option->Description.size()),
                      Option->FilePathList, Option->OptionalData};
}

std::optional<ByteVector> BuildLoadOption(const OptionRecord &Option, CodecError *Error) {
  LoadOption Out;
  Out.Attributes = Option.Attributes;
  auto Description = Utf16FromUtf8(Option.Description);
  if (!Description) {
    Error->Message = "description is not valid UTF-8";
    return std::nullopt;
  }
  Out.Description = *Description;
  Out.FilePathList = Option.Paths;
  Out.OptionalData = Option.OptionalData;
  return EncodeLoadOption(Out);
}

ByteVector BuildCheckedOption(const OptionRecord &Option) {
  if (Option.Paths.size() > 0xFFFF) {
    Fail(ExitBadInput, "file path list is longer than 65,535 bytes");
  }
  CodecError Error;
  auto Data = BuildLoadOption(Option, &Error);
  if (!Data) {
    Fail(ExitBadInput, "cannot build the load option: " + Error.Message);
  }
  auto Again = ParseLoadOption(*Data, &Error);
  if (!Again) {
    Fail(ExitBadInput, "the load option built does not decode again: " + Error.Message);
  }
  if (Again->Attributes != Option.Attributes || Again->Description != Option.Description ||
      Again->Paths != Option.Paths || Again->OptionalData != Option.OptionalData) {
    Fail(ExitBadInput, "the load option built decodes into other fields");
  }
  return *Data;
}

std::vector<ByteVector> SplitPathList(const ByteVector &List) { return SplitFilePathList(List); }

}  // namespace devpath_tool
