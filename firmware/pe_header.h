// The few PE32+ header fields a firmware file writer checks before wrapping an
// image: DOS stub, PE signature, x86-64 machine, PE32+ optional header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ffs_file {

// False with Error naming the first field that is wrong.
bool CheckPe32Plus(std::span<const std::uint8_t> Image, std::string &Error);

}  // namespace ffs_file
