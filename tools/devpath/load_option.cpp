/*
 * Turns the bytes of a load option into a LoadOption and back, copying each part so that the
 * result does not point into the input. DecodeLoadOption picks where the option starts and hands
 * that range to DecodeAt, which reads header, description and path list in order, each bounds
 * check relying on the one before. DecodeAt accepts a path list only if SplitFilePathList can cut
 * it into whole paths. EncodeLoadOption lays the fields out in the same order.
 */
#include "tools/devpath/load_option.h"

namespace devpath_tool {
namespace {

std::uint16_t Read16(const std::uint8_t *P) { return static_cast<std::uint16_t>(P[0] | (P[1] << 8)); }

std::uint32_t Read32(const std::uint8_t *P) {
  // The casts come before the shifts because a top byte of 0x80 or more, shifted left by 24, would
  // not fit in an int.
  return static_cast<std::uint32_t>(P[0]) | (static_cast<std::uint32_t>(P[1]) << 8) |
         (static_cast<std::uint32_t>(P[2]) << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}

std::optional<LoadOption> DecodeAt(const std::uint8_t *Data, std::size_t Size, std::string *Why) {
  if (Size < 6) {
    *Why = "load option is shorter than its 6-byte header";
    return std::nullopt;
  }
  LoadOption Option;
  Option.Attributes = Read32(Data);
  std::size_t PathListLength = Read16(Data + 4);
  std::size_t Offset = 6;
  for (;;) {
    // Offset never exceeds Size, so the subtraction cannot wrap. A single odd byte left at the end
    // counts as a missing NUL.
    if (Size - Offset < 2) {
      *Why = "description has no terminating NUL";
      return std::nullopt;
    }
    char16_t C = static_cast<char16_t>(Read16(Data + Offset));
    Offset += 2;
    if (C == 0) {
      break;
    }
    Option.Description += C;
  }
  if (PathListLength > Size - Offset) {
    *Why = "FilePathListLength " + std::to_string(PathListLength) + " runs past the end of the data";
    return std::nullopt;
  }
  Option.FilePathList.assign(Data + Offset, Data + Offset + PathListLength);
  // An empty list is refused here too, since it also splits into no paths.
  if (SplitFilePathList(Option.FilePathList).empty()) {
    *Why = "file path list is not a sequence of whole device paths";
    return std::nullopt;
  }
  Option.OptionalData.assign(Data + Offset + PathListLength, Data + Size);
  return Option;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> SplitFilePathList(const std::vector<std::uint8_t> &List) {
  std::vector<std::vector<std::uint8_t>> Paths;
  std::size_t Start = 0;
  std::size_t Offset = 0;
  while (Offset < List.size()) {
    if (List.size() - Offset < 4) {
      return {};
    }
    std::size_t Length = Read16(&List[Offset + 2]);
    // A Length below 4 would not cover the node's own header, and 0 would leave Offset where it is
    // for ever.
    if (Length < 4 || Length > List.size() - Offset) {
      return {};
    }
    bool EndOfPath = List[Offset] == 0x7F && List[Offset + 1] == 0xFF;
    Offset += Length;
    if (EndOfPath) {
      Paths.emplace_back(List.begin() + static_cast<std::ptrdiff_t>(Start),
                         List.begin() + static_cast<std::ptrdiff_t>(Offset));
      Start = Offset;
    }
  }
  if (Start != List.size()) {
    return {};
  }
  return Paths;
}

std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::optional<bool> Prefix, std::string *Why) {
  if (Prefix.has_value()) {
    std::size_t Skip = *Prefix ? 4 : 0;
    if (Data.size() < Skip) {
      *Why = "data is shorter than the 4-byte attribute prefix";
      return std::nullopt;
    }
    return DecodeAt(Data.data() + Skip, Data.size() - Skip, Why);
  }
  std::string FirstWhy;
  // Take an attribute word 07 00 00 00 before an option with Attributes 1: read as it stands, the
  // path list length is 1 and the description empty. One byte cannot hold a node, so this reading
  // fails and the next one is tried. When both fail, the reason given is that of this first
  // reading.
  if (auto Option = DecodeAt(Data.data(), Data.size(), &FirstWhy)) {
    return Option;
  }
  if (Data.size() >= 4) {
    std::string SecondWhy;
    if (auto Option = DecodeAt(Data.data() + 4, Data.size() - 4, &SecondWhy)) {
      return Option;
    }
  }
  *Why = FirstWhy;
  return std::nullopt;
}

std::vector<std::uint8_t> EncodeLoadOption(const LoadOption &Option) {
  std::vector<std::uint8_t> Out;
  auto Put16 = [&Out](std::uint32_t V) {
    Out.push_back(static_cast<std::uint8_t>(V));
    Out.push_back(static_cast<std::uint8_t>(V >> 8));
  };
  Put16(Option.Attributes & 0xFFFF);
  Put16(Option.Attributes >> 16);
  Put16(static_cast<std::uint32_t>(Option.FilePathList.size()));
  for (char16_t C : Option.Description) {
    Put16(C);
  }
  Put16(0);
  Out.insert(Out.end(), Option.FilePathList.begin(), Option.FilePathList.end());
  Out.insert(Out.end(), Option.OptionalData.begin(), Option.OptionalData.end());
  return Out;
}

}  // namespace devpath_tool
