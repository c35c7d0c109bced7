/*
 * Checks a dependency expression in one pass without evaluating it, tracking only how many values
 * its stack would hold. Accepted opcodes are appended to Program as the pass goes, and it stops at
 * the first error or at a well-placed END. Program therefore holds a partial result after a
 * refusal and is meaningful only when Decode returns true.
 */
#include "firmware/depex_reader.h"

#include <cstdio>
#include <cstring>

#include "firmware/depex_opcodes.h"

namespace depex {

namespace {

std::string At(std::size_t Offset) { return " at offset " + std::to_string(Offset); }

}  // namespace

bool Decode(std::span<const std::uint8_t> Bytes, std::vector<Instruction> &Program,
            std::string &Error) {
  Program.clear();
  std::size_t Depth = 0;
  std::size_t I = 0;
  while (I < Bytes.size()) {
    const std::uint8_t Op = Bytes[I];
    Instruction Next{Op, {}};
    switch (Op) {
      case OpBefore:
      case OpAfter:
      case OpSor:
        Error =
            std::string(OpcodeName(Op)) + At(I) + " is not supported (ordering, not a condition)";
        return false;
      case OpPush:
        if (Bytes.size() - I - 1 < sizeof(EFI_GUID)) {
          Error = "PUSH" + At(I) + " is cut short: " + std::to_string(Bytes.size() - I - 1) +
                  " of 16 GUID bytes";
          return false;
        }
        std::memcpy(&Next.Guid, &Bytes[I + 1], sizeof Next.Guid);
        // Skips the GUID only; the I++ after the switch steps over the opcode itself.
        I += sizeof(EFI_GUID);
        Depth++;
        break;
      case OpTrue:
      case OpFalse: Depth++; break;
      case OpNot:
        if (Depth < 1) {
          Error = "NOT" + At(I) + " has no operand";
          return false;
        }
        break;
      case OpAnd:
      case OpOr:
        if (Depth < 2) {
          Error = std::string(OpcodeName(Op)) + At(I) + " needs two operands, has " +
                  std::to_string(Depth);
          return false;
        }
        // Two operands go and one result comes back: PUSH, PUSH, AND takes Depth through 1, 2, 1.
        Depth--;
        break;
      case OpEnd:
        if (I + 1 != Bytes.size()) {
          Error = "opcode after END" + At(I + 1);
          return false;
        }
        if (Depth != 1) {
          Error = "END" + At(I) + " leaves " + std::to_string(Depth) + " values, not one";
          return false;
        }
        Program.push_back(Next);
        return true;
      default:
        char Hex[8];
        std::snprintf(Hex, sizeof Hex, "0x%02X", Op);
        Error = "unknown opcode " + std::string(Hex) + At(I);
        return false;
    }
    Program.push_back(Next);
    I++;
  }
  // Reached only when the bytes run out before an END.
  Error = Bytes.empty() ? "empty expression" : "no END";
  return false;
}

}  // namespace depex
