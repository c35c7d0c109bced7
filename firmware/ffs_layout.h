// Byte layout of a firmware file system (FFS) file and of its sections, as a
// firmware volume holds them. All integers are little-endian; sizes are 24 bits.
//
// File header, 24 bytes:
//   0  name GUID (16)    16 header checksum   17 file checksum   18 type
//   19 attributes        20 size (3 bytes, header included)       23 state
// Section header, 4 bytes: size (3 bytes, header included), type; a size of
// 0xFFFFFF means a 32-bit size follows (8-byte header). Each section starts on
// a 4-byte boundary counted from the start of the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffs_file {

inline constexpr std::size_t FileHeaderSize = 24;
inline constexpr std::size_t HeaderChecksumOffset = 16;
inline constexpr std::size_t FileChecksumOffset = 17;
inline constexpr std::size_t TypeOffset = 18;
inline constexpr std::size_t AttributesOffset = 19;
inline constexpr std::size_t SizeOffset = 20;
inline constexpr std::size_t StateOffset = 23;
inline constexpr std::uint32_t MaxSize24 = 0xFFFFFF;

// File types.
inline constexpr std::uint8_t FileTypeDriver = 0x07;
inline constexpr std::uint8_t FileTypeSmm = 0x0A;

// Attribute bits.
inline constexpr std::uint8_t AttribLargeFile = 0x01;
inline constexpr std::uint8_t AttribChecksum = 0x40;

// The file checksum byte of a file without AttribChecksum.
inline constexpr std::uint8_t FixedFileChecksum = 0xAA;

// State bits, set in the order a file is written; in a volume of erase
// polarity 1 they are stored inverted.
inline constexpr std::uint8_t StateHeaderConstruction = 0x01;
inline constexpr std::uint8_t StateHeaderValid = 0x02;
inline constexpr std::uint8_t StateDataValid = 0x04;
// A complete file in a volume of erase polarity 1.
inline constexpr std::uint8_t StateComplete =
    static_cast<std::uint8_t>(~(StateHeaderConstruction | StateHeaderValid | StateDataValid));
// The same file in a volume of erase polarity 0.
inline constexpr std::uint8_t StateCompletePolarity0 =
    StateHeaderConstruction | StateHeaderValid | StateDataValid;

inline constexpr std::size_t SectionHeaderSize = 4;
inline constexpr std::size_t SectionHeader2Size = 8;
inline constexpr std::size_t SectionAlignment = 4;

// Section types.
inline constexpr std::uint8_t SectionCompression = 0x01;
inline constexpr std::uint8_t SectionGuidDefined = 0x02;
inline constexpr std::uint8_t SectionPe32 = 0x10;
inline constexpr std::uint8_t SectionDxeDepex = 0x13;
inline constexpr std::uint8_t SectionVersion = 0x14;
inline constexpr std::uint8_t SectionUserInterface = 0x15;
inline constexpr std::uint8_t SectionSmmDepex = 0x1C;

// "PE32", "SMM_DEPEX", ... or null for a type this reader does not name.
const char *SectionTypeName(std::uint8_t Type);

}  // namespace ffs_file
