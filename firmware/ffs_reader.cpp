/*
 * Parses a file in two stages: ReadFile validates the header, size and checksums, then
 * ReadSections steps from section to section and records a view of each body. Section bodies are
 * not copied, so the buffer must outlive the FileView. Fields are stored before they are checked,
 * so File may be partly filled after a refusal. FindSection searches the list that a successful
 * read leaves.
 */
#include "firmware/ffs_reader.h"

#include <cstdio>
#include <cstring>

#include "firmware/ffs_writer.h"

namespace ffs_file {

namespace {

std::uint32_t Get24(const std::uint8_t *At) {
  return At[0] | static_cast<std::uint32_t>(At[1]) << 8 | static_cast<std::uint32_t>(At[2]) << 16;
}

std::string Hex(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

// Bytes must hold at least End bytes, which ReadFile ensures by requiring the two to be equal.
// Padding is skipped before the end test, so a file may end in padding or have no sections at all.
bool ReadSections(std::span<const std::uint8_t> Bytes, std::size_t End, FileView &File,
                  std::string &Error) {
  std::size_t At = FileHeaderSize;
  for (;;) {
    while (At < End && At % SectionAlignment != 0) At++;
    if (At >= End) return true;
    if (End - At < SectionHeaderSize) {
      Error = "section header at " + Hex(At) + " is cut short by the end of the file";
      return false;
    }
    std::size_t Size = Get24(&Bytes[At]);
    std::size_t HeaderSize = SectionHeaderSize;
    if (Size == MaxSize24) {
      if (End - At < SectionHeader2Size) {
        Error = "extended section header at " + Hex(At) + " is cut short by the end of the file";
        return false;
      }
      Size = Bytes[At + 4] | static_cast<std::size_t>(Bytes[At + 5]) << 8 |
             static_cast<std::size_t>(Bytes[At + 6]) << 16 |
             static_cast<std::size_t>(Bytes[At + 7]) << 24;
      HeaderSize = SectionHeader2Size;
    }
    // Without this, Size - HeaderSize could wrap and a size of 0 would never advance At.
    if (Size < HeaderSize) {
      Error = "section at " + Hex(At) + " has size " + Hex(Size) + ", less than its header";
      return false;
    }
    if (Size > End - At) {
      Error = "section at " + Hex(At) + " of size " + Hex(Size) +
              " runs past the end of the file (" + Hex(End) + ")";
      return false;
    }
    // A size of 0x12 at 0x18 gives a 14-byte body at 0x1C; At becomes 0x2A and the padding loop
    // moves it to 0x2C.
    File.Sections.push_back({Bytes[At + 3], At, Bytes.subspan(At + HeaderSize, Size - HeaderSize)});
    At += Size;
  }
}

}  // namespace

bool ReadFile(std::span<const std::uint8_t> Bytes, FileView &File, std::string &Error) {
  File = FileView{};
  if (Bytes.size() < FileHeaderSize) {
    Error = "file of " + std::to_string(Bytes.size()) + " bytes is shorter than an FFS header (24)";
    return false;
  }
  std::memcpy(&File.Name, Bytes.data(), sizeof File.Name);
  File.Type = Bytes[TypeOffset];
  File.Attributes = Bytes[AttributesOffset];
  File.State = Bytes[StateOffset];
  // Comes before Attributes and the size are acted on, as the sum covers both. State is left out
  // of the sum and has its own test below.
  if (HeaderChecksum(Bytes) != Bytes[HeaderChecksumOffset]) {
    Error = "bad header checksum " + Hex(Bytes[HeaderChecksumOffset]) + " (expected " +
            Hex(HeaderChecksum(Bytes)) + ")";
    return false;
  }
  if ((File.Attributes & AttribLargeFile) != 0) {
    Error = "large-file headers are not supported";
    return false;
  }
  if (File.State != StateComplete && File.State != StateCompletePolarity0) {
    Error = "State " + Hex(File.State) + " is not that of a complete, valid file (0xF8)";
    return false;
  }
  const std::size_t Size = Get24(&Bytes[SizeOffset]);
  if (Size < FileHeaderSize) {
    Error = "file size " + Hex(Size) + " is less than its header";
    return false;
  }
  if (Size != Bytes.size()) {
    Error = "file size " + Hex(Size) + " does not match the " + std::to_string(Bytes.size()) +
            " bytes given";
    return false;
  }
  if ((File.Attributes & AttribChecksum) != 0) {
    // Starting from the stored byte makes a good file sum to zero: data summing to 0x30 needs a
    // stored 0xD0.
    std::uint8_t Sum = Bytes[FileChecksumOffset];
    for (std::size_t I = FileHeaderSize; I < Size; I++)
      Sum = static_cast<std::uint8_t>(Sum + Bytes[I]);
    if (Sum != 0) {
      Error = "bad file checksum " + Hex(Bytes[FileChecksumOffset]) + " (data sum is not zero)";
      return false;
    }
  } else if (Bytes[FileChecksumOffset] != FixedFileChecksum) {
    Error = "bad file checksum " + Hex(Bytes[FileChecksumOffset]) + " (expected 0xAA)";
    return false;
  }
  return ReadSections(Bytes, Size, File, Error);
}

// No match is still success, with Found null, so callers must test both. Found points into
// File.Sections and is valid only while that vector is unchanged.
bool FindSection(const FileView &File, std::uint8_t Type, const SectionView *&Found,
                 std::string &Error) {
  Found = nullptr;
  for (const SectionView &S : File.Sections) {
    if (S.Type != Type) continue;
    if (Found != nullptr) {
      const char *Name = SectionTypeName(Type);
      // The temporary string behind c_str() lives until the end of this statement, long enough to
      // be appended.
      Error = std::string("more than one ") + (Name ? Name : Hex(Type).c_str()) + " section";
      return false;
    }
    Found = &S;
  }
  return true;
}

}  // namespace ffs_file
