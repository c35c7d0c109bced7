// Writes an FFS file: the 24-byte header with its checksums and the sections,
// each on a 4-byte boundary with zero padding between them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/ffs_layout.h"
#include "uefi/base.h"

namespace ffs_file {

struct Section {
  std::uint8_t Type;
  std::vector<std::uint8_t> Body;  // what follows the section header
};

// A section holding Text in UCS-2 with its NUL (USER_INTERFACE). Text is ASCII.
Section UserInterfaceSection(std::string_view Text);
// A VERSION section: the UINT16 build number, then Text in UCS-2 with its NUL.
Section VersionSection(std::uint16_t BuildNumber, std::string_view Text);

// The file of Type named Name, attributes 0, fixed file checksum, State as a
// volume of erase polarity 1 expects. False (with Error) when a section or the
// file would not fit its 24-bit size.
bool WriteFile(const EFI_GUID &Name, std::uint8_t Type, std::span<const Section> Sections,
               std::vector<std::uint8_t> &File, std::string &Error);

// The header checksum byte for the first FileHeaderSize bytes of Header: with
// it stored, the 8-bit sum of the header, taking the file checksum byte and
// State as zero, is zero. The byte's own current value is ignored.
std::uint8_t HeaderChecksum(std::span<const std::uint8_t> Header);

}  // namespace ffs_file
