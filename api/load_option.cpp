// The EFI_LOAD_OPTION codec: UINT32 Attributes, UINT16 FilePathListLength, a
// NUL-terminated CHAR16 Description, FilePathListLength bytes of device paths
// (each ending with an end-of-path node), then optional data to the end. All
// little-endian and unaligned.
#include <cstdint>
#include <cstring>

#include "api/allocator.h"
#include "api/error.h"
#include "api/utf8.h"

namespace {

using namespace devpath_api;

constexpr std::size_t HeaderSize = 6;  // Attributes and FilePathListLength
constexpr std::size_t MaxPathListSize = 0xFFFF;

// Assembling the value from single bytes works at any address and on any host byte order: bytes 34
// 12 give 0x1234.
std::uint16_t Read16(const std::uint8_t *P) {
  return static_cast<std::uint16_t>(P[0] | (P[1] << 8));
}

// Keeps only the low 16 bits of V, so callers must split or range-check wider values first.
void Write16(std::uint8_t *P, std::uint32_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}

// Where a file path list stops being a sequence of whole device paths.
struct ListFault {
  bool Found;
  std::size_t NodeIndex;  // counted from the list's first node, end nodes included
  std::size_t Offset;     // in the list
};

// A whole-paths list: nodes of Length 4 or more that fill List exactly, the
// last one an end-of-path node. An empty list has no path and is refused.
ListFault CheckPathList(const std::uint8_t *List, std::size_t Size) {
  std::size_t Offset = 0;
  std::size_t Node = 0;
  bool Ended = false;
  while (Offset < Size) {
    // The type, subtype and length bytes must all be present before the length at Offset + 2 is
    // read.
    if (Size - Offset < 4) {
      return {true, Node, Offset};
    }
    const std::size_t Length = Read16(List + Offset + 2);
    // The lower bound also guarantees progress: a length of 0 would leave Offset where it is and
    // loop forever. The upper bound keeps Offset from passing Size, so Size - Offset cannot wrap.
    if (Length < 4 || Length > Size - Offset) {
      return {true, Node, Offset};
    }
    // Overwritten for each node, so only the last one decides. Ends earlier in the list are
    // accepted, which lets it hold several paths; 7F 01 does not count as an end here.
    Ended = List[Offset] == 0x7F && List[Offset + 1] == 0xFF;
    Offset += Length;
    Node++;
  }
  if (!Ended) {
    return {true, Node, Offset};
  }
  return {false, 0, 0};
}

// A null result means only that the allocation failed, since Allocate turns size 0 into a one-byte
// block. The copy is skipped for size 0, when Source may be null.
void *CopyBlock(const void *Source, std::size_t Size) {
  void *Block = Allocate(Size);
  if (Block != nullptr && Size != 0) {
    std::memcpy(Block, Source, Size);
  }
  return Block;
}

const char NotWholePaths[] = "file path list is not a sequence of whole device paths";

}  // namespace

// Frees the three blocks but not the record itself, which stays the caller's. The pointers must
// come from this library's allocator, as those from a parse do. Zeroing the record afterwards
// makes a second clear harmless.
extern "C" void devpath_load_option_clear(devpath_load_option *option) {
  if (option == nullptr) {
    return;
  }
  Release(option->description);
  Release(option->paths);
  Release(option->optional_data);
  *option = devpath_load_option{};
}

// Validates the whole layout before allocating anything, then collects the results in a local
// record that is copied out only on success. After a failure the caller's record is therefore
// zeroed, with nothing to release.
extern "C" int devpath_load_option_parse(const void *data, size_t size,
                                         devpath_load_option *option, devpath_error *error) {
  // Earlier contents are overwritten, not released, so a record being reused must be cleared by
  // the caller first.
  if (option != nullptr) {
    *option = devpath_load_option{};
  }
  if (data == nullptr || option == nullptr) {
    return Fail(error, DEVPATH_BAD_ARGUMENT, 0, 0, "%s is null",
                data == nullptr ? "data" : "option output");
  }
  const std::uint8_t *Bytes = static_cast<const std::uint8_t *>(data);
  if (size < HeaderSize) {
    return Fail(error, DEVPATH_INVALID, 0, 0, "load option is shorter than its 6-byte header");
  }
  // The low half comes first: bytes 78 56 34 12 give 0x12345678.
  const std::uint32_t Attributes = static_cast<std::uint32_t>(Read16(Bytes)) |
                                   (static_cast<std::uint32_t>(Read16(Bytes + 2)) << 16);
  const std::size_t ListSize = Read16(Bytes + 4);
  std::size_t End = HeaderSize;
  for (;;) {
    // End never exceeds size, so the subtraction cannot wrap. A single leftover byte cannot hold a
    // code unit and counts as a missing terminator.
    if (size - End < 2) {
      return Fail(error, DEVPATH_INVALID, 0, HeaderSize, "description has no terminating NUL");
    }
    End += 2;
    if (Read16(Bytes + End - 2) == 0) {
      break;
    }
  }
  // End is now just past the terminator: for the description "Hi" it is 6 + 3 * 2 = 12, and Units
  // below comes to (12 - 6) / 2 - 1 = 2.
  const std::size_t ListStart = End;
  // Comparing with the bytes that remain avoids a sum that could overflow. The reported offset 4
  // is that of the length field itself.
  if (ListSize > size - ListStart) {
    return Fail(error, DEVPATH_INVALID, 0, 4,
                "FilePathListLength %zu runs past the end of the data", ListSize);
  }
  // Fault offsets count from the list, so ListStart is added to report a position in the whole
  // data.
  const ListFault Fault = CheckPathList(Bytes + ListStart, ListSize);
  if (Fault.Found) {
    return Fail(error, DEVPATH_INVALID, Fault.NodeIndex, ListStart + Fault.Offset, "%s",
                NotWholePaths);
  }

  // The description's code units, copied out of the unaligned data.
  const std::size_t Units = (ListStart - HeaderSize) / 2 - 1;
  CHAR16 *Wide = static_cast<CHAR16 *>(Allocate((Units + 1) * sizeof(CHAR16)));
  if (Wide == nullptr) {
    return Fail(error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  for (std::size_t I = 0; I <= Units; I++) {
    Wide[I] = static_cast<CHAR16>(Read16(Bytes + HeaderSize + 2 * I));
  }
  devpath_load_option Out = {};
  Out.attributes = Attributes;
  // This result and those of the copies below are checked together further down, which leaves a
  // single cleanup path and lets Wide be released at once.
  const TextStatus Status = Utf8FromWide(Wide, Units, &Out.description, nullptr);
  Release(Wide);
  Out.paths = CopyBlock(Bytes + ListStart, ListSize);
  Out.paths_size = ListSize;
  const std::size_t DataStart = ListStart + ListSize;
  if (size > DataStart) {
    Out.optional_data = CopyBlock(Bytes + DataStart, size - DataStart);
    Out.optional_data_size = size - DataStart;
  }
  // Absent optional data has size 0 and a null pointer, which is fine; a null pointer with a
  // nonzero size means its copy failed. Clearing Out frees whichever blocks were obtained.
  if (Status != TextStatus::Ok || Out.paths == nullptr ||
      (Out.optional_data_size != 0 && Out.optional_data == nullptr)) {
    devpath_load_option_clear(&Out);
    return Fail(error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  *option = Out;
  return Succeed(error);
}

// Works in the opposite direction to the parse: it checks the fields, computes the exact size,
// then writes one block. That block passes to the caller, to be freed with devpath_free.
extern "C" int devpath_load_option_build(const devpath_load_option *option, void **data,
                                         size_t *size, devpath_error *error) {
  if (data != nullptr) {
    *data = nullptr;
  }
  if (size != nullptr) {
    *size = 0;
  }
  if (option == nullptr || data == nullptr || size == nullptr) {
    return Fail(error, DEVPATH_BAD_ARGUMENT, 0, 0, "%s is null",
                option == nullptr ? "option" : data == nullptr ? "data output" : "size output");
  }
  // An empty description is accepted, but a null one is not. Null optional data is accepted only
  // with size 0.
  if (option->description == nullptr || option->paths == nullptr || option->paths_size == 0 ||
      (option->optional_data == nullptr && option->optional_data_size != 0)) {
    return Fail(error, DEVPATH_BAD_ARGUMENT, 0, 0, "%s",
                option->description == nullptr ? "description is null"
                : option->paths == nullptr     ? "paths is null"
                : option->paths_size == 0      ? "paths_size is 0"
                                               : "optional_data is null");
  }
  // The length field has 16 bits, so a list of 65,536 bytes would be stored as length 0.
  if (option->paths_size > MaxPathListSize) {
    return Fail(error, DEVPATH_INVALID, 0, 0, "file path list is longer than 65,535 bytes");
  }
  const ListFault Fault =
      CheckPathList(static_cast<const std::uint8_t *>(option->paths), option->paths_size);
  if (Fault.Found) {
    return Fail(error, DEVPATH_INVALID, Fault.NodeIndex, Fault.Offset, "%s", NotWholePaths);
  }
  CHAR16 *Wide = nullptr;
  std::size_t Units = 0;
  std::size_t BadCharacter = 0;
  switch (WideFromUtf8(option->description, &Wide, &Units, &BadCharacter)) {
    case TextStatus::Ok:
      break;
    case TextStatus::Invalid:
      return Fail(error, DEVPATH_INVALID, 0, BadCharacter, "description is not valid UTF-8");
    case TextStatus::NoMemory:
      return Fail(error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  // Everything before the optional data, and so also its offset: "Hi" with a 4-byte list gives 6 +
  // 6 + 4 = 16.
  const std::size_t Fixed = HeaderSize + 2 * (Units + 1) + option->paths_size;
  // Tested by subtraction because the sum itself could wrap and yield a block too small for the
  // copies.
  if (option->optional_data_size > SIZE_MAX - Fixed) {
    Release(Wide);
    return Fail(error, DEVPATH_BAD_ARGUMENT, 0, 0, "optional_data_size is impossibly large");
  }
  const std::size_t Total = Fixed + option->optional_data_size;
  std::uint8_t *Out = static_cast<std::uint8_t *>(Allocate(Total));
  if (Out == nullptr) {
    Release(Wide);
    return Fail(error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  Write16(Out, option->attributes & 0xFFFF);
  Write16(Out + 2, option->attributes >> 16);
  Write16(Out + 4, static_cast<std::uint32_t>(option->paths_size));
  // Runs through index Units so that the terminator is written too.
  for (std::size_t I = 0; I <= Units; I++) {
    Write16(Out + HeaderSize + 2 * I, Wide[I]);
  }
  Release(Wide);
  std::memcpy(Out + HeaderSize + 2 * (Units + 1), option->paths, option->paths_size);
  if (option->optional_data_size != 0) {
    std::memcpy(Out + Fixed, option->optional_data, option->optional_data_size);
  }
  *data = Out;
  *size = Total;
  return Succeed(error);
}
