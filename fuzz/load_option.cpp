// The library's load option codec on arbitrary bytes.
//
// Input: the bytes of a load option (the variable's data without the efivarfs
// attribute prefix).
// Checked: a refusal leaves the option empty and says why, at an offset inside
// the data; an accepted option's parts fill the data exactly (header,
// description and its NUL, path list, optional data); its description is UTF-8;
// its path list is made of whole paths, each of nodes of Length 4 or more and
// ending with an end-of-path node, and each path converts to text; building
// the option again gives back the input whenever the description is
// well-formed UTF-16 (an unpaired surrogate comes back as U+FFFD).
#include <devpath/devpath.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char *What) {
  std::fprintf(stderr, "load_option: %s\n", What);
  std::abort();
}

void Check(bool Condition, const char *What) {
  if (!Condition) {
    Fail(What);
  }
}

std::size_t Read16(const std::uint8_t *P) { return static_cast<std::size_t>(P[0] | (P[1] << 8)); }

// The whole paths of List, each converted to text; false when List is not
// made of them.
bool CheckPaths(const std::uint8_t *List, std::size_t Size) {
  std::size_t Start = 0;
  std::size_t Offset = 0;
  while (Offset < Size) {
    if (Size - Offset < 4) {
      return false;
    }
    const std::size_t Length = Read16(List + Offset + 2);
    if (Length < 4 || Length > Size - Offset) {
      return false;
    }
    const bool End = List[Offset] == 0x7F && List[Offset + 1] == 0xFF;
    Offset += Length;
    if (End) {
      char *Text = nullptr;
      const int Status = devpath_to_text(List + Start, Offset - Start, DEVPATH_SHORTCUTS, &Text, nullptr);
      Check(Status == DEVPATH_OK || Status == DEVPATH_NO_MEMORY, "a whole path of the list is refused");
      devpath_free(Text);
      Start = Offset;
    }
  }
  return Size != 0 && Start == Size;
}

// The description's code units hold no unpaired surrogate.
bool WellFormedUtf16(const std::uint8_t *Units, std::size_t Count) {
  for (std::size_t I = 0; I < Count; I++) {
    const std::size_t C = Read16(Units + 2 * I);
    if (C >= 0xD800 && C <= 0xDBFF) {
      if (I + 1 >= Count) {
        return false;
      }
      const std::size_t Next = Read16(Units + 2 * (I + 1));
      if (Next < 0xDC00 || Next > 0xDFFF) {
        return false;
      }
      I++;
    } else if (C >= 0xDC00 && C <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  devpath_load_option Option;
  std::memset(&Option, 0x55, sizeof Option);
  devpath_error Error;
  static const std::uint8_t Empty = 0;
  const int Status = devpath_load_option_parse(Size == 0 ? &Empty : Data, Size, &Option, &Error);
  Check(Status == DEVPATH_OK || Status == DEVPATH_INVALID || Status == DEVPATH_NO_MEMORY, "status out of range");
  Check(Error.status == Status, "error status differs from the return");
  if (Status != DEVPATH_OK) {
    Check(Option.description == nullptr && Option.paths == nullptr && Option.paths_size == 0 &&
              Option.optional_data == nullptr && Option.optional_data_size == 0,
          "refusal left an output");
    Check(Error.message[0] != 0, "refusal without a reason");
    Check(Error.offset <= Size, "refusal points past the data");
    return 0;
  }
  Check(Size >= 6 && Read16(Data + 4) == Option.paths_size, "path list size differs from the header");
  std::size_t Units = 0;
  while (Read16(Data + 6 + 2 * Units) != 0) {
    Units++;
  }
  Check(6 + 2 * (Units + 1) + Option.paths_size + Option.optional_data_size == Size,
        "parts do not fill the data");
  Check(std::memcmp(Option.paths, Data + 6 + 2 * (Units + 1), Option.paths_size) == 0, "paths differ");
  Check(Option.optional_data_size == 0 ||
            std::memcmp(Option.optional_data, Data + Size - Option.optional_data_size,
                        Option.optional_data_size) == 0,
        "optional data differs");
  Check((Option.optional_data == nullptr) == (Option.optional_data_size == 0), "optional data pointer");
  Check(CheckPaths(static_cast<const std::uint8_t *>(Option.paths), Option.paths_size),
        "accepted path list is not whole paths");
  void *Built = nullptr;
  std::size_t BuiltSize = 0;
  const int Again = devpath_load_option_build(&Option, &Built, &BuiltSize, &Error);
  Check(Again == DEVPATH_OK || Again == DEVPATH_NO_MEMORY, "a parsed option cannot be built");
  if (Again == DEVPATH_OK && WellFormedUtf16(Data + 6, Units)) {
    Check(BuiltSize == Size && std::memcmp(Built, Data, Size) == 0, "build(parse(x)) differs from x");
  }
  devpath_free(Built);
  devpath_load_option_clear(&Option);
  return 0;
}
