/*
 * Checks an image from the outside in: the DOS header gives the PE offset, which is bounded before
 * anything is read through it.
 */
#include "firmware/pe_header.h"

namespace ffs_file {

namespace {

// Little-endian, built from the last byte down: 64 86 gives 0x8664. The caller must have checked
// the bounds.
std::uint32_t Get(std::span<const std::uint8_t> B, std::size_t At, int Bytes) {
  std::uint32_t Value = 0;
  for (int I = Bytes - 1; I >= 0; I--) Value = Value << 8 | B[At + I];
  return Value;
}

}  // namespace

bool CheckPe32Plus(std::span<const std::uint8_t> Image, std::string &Error) {
  // 0x40 bytes are just enough to hold the four-byte offset at 0x3C.
  if (Image.size() < 0x40 || Image[0] != 'M' || Image[1] != 'Z') {
    Error = "not a PE image (no MZ header)";
    return false;
  }
  const std::uint32_t Pe = Get(Image, 0x3C, 4);
  // Signature (4), COFF header (20), optional header magic (2).
  if (Pe > Image.size() || Image.size() - Pe < 26) {
    Error = "not a PE image (PE header offset past the end)";
    return false;
  }
  if (Get(Image, Pe, 4) != 0x00004550) {
    Error = "not a PE image (no PE signature)";
    return false;
  }
  if (Get(Image, Pe + 4, 2) != 0x8664) {
    Error = "not an x86-64 image";
    return false;
  }
  if (Get(Image, Pe + 24, 2) != 0x20B) {
    Error = "not a PE32+ image";
    return false;
  }
  return true;
}

}  // namespace ffs_file
