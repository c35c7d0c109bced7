// Opcodes of a dependency expression. PUSH is followed by a 16-byte GUID,
// BEFORE and AFTER by a GUID too; every other opcode stands alone. END is the
// last byte of every expression.
#pragma once

#include <cstdint>

namespace depex {

inline constexpr std::uint8_t OpBefore = 0x00;
inline constexpr std::uint8_t OpAfter = 0x01;
inline constexpr std::uint8_t OpPush = 0x02;
inline constexpr std::uint8_t OpAnd = 0x03;
inline constexpr std::uint8_t OpOr = 0x04;
inline constexpr std::uint8_t OpNot = 0x05;
inline constexpr std::uint8_t OpTrue = 0x06;
inline constexpr std::uint8_t OpFalse = 0x07;
inline constexpr std::uint8_t OpEnd = 0x08;
inline constexpr std::uint8_t OpSor = 0x09;

// "PUSH", "AND", ... or null for a byte that is no opcode.
const char *OpcodeName(std::uint8_t Opcode);

}  // namespace depex
