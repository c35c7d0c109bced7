// Reads one FFS file from a buffer that holds exactly that file, checking
// every size, offset and checksum before using it. A malformed file gives a
// message naming what is wrong and where, never a read out of bounds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/ffs_layout.h"
#include "uefi/base.h"

namespace ffs_file {

struct SectionView {
  std::uint8_t Type;
  std::size_t Offset;                  // of the section header, from the file start
  std::span<const std::uint8_t> Body;  // what follows the section header
};

struct FileView {
  EFI_GUID Name;
  std::uint8_t Type;
  std::uint8_t Attributes;
  std::uint8_t State;
  std::vector<SectionView> Sections;  // in file order; spans point into the buffer
};

// Checks the header (size, header checksum, file checksum, State) and walks
// the sections to the end of the file. Encapsulation sections are listed, not
// opened. False with Error set when anything is malformed.
bool ReadFile(std::span<const std::uint8_t> Bytes, FileView &File, std::string &Error);

// The only section of Type, or null; false with Error set when there are two.
bool FindSection(const FileView &File, std::uint8_t Type, const SectionView *&Found,
                 std::string &Error);

}  // namespace ffs_file
