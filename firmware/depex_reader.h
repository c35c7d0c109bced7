// Decodes a dependency expression into its instructions and checks its shape:
// every opcode known and supported, no PUSH cut short, END last and only
// last, no operator short of operands, exactly one value left at END.
// BEFORE, AFTER and SOR (dispatch ordering, not conditions) are refused as
// unsupported, by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "uefi/base.h"

namespace depex {

struct Instruction {
  std::uint8_t Opcode;
  EFI_GUID Guid;  // PUSH only
};

bool Decode(std::span<const std::uint8_t> Bytes, std::vector<Instruction> &Program,
            std::string &Error);

}  // namespace depex
