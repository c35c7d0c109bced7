/*
 * Names an opcode by using it as an index, so the table order must follow the opcode values.
 */
#include "firmware/depex_opcodes.h"

#include <iterator>

namespace depex {

const char *OpcodeName(std::uint8_t Opcode) {
  static const char *const Names[] = {"BEFORE", "AFTER", "PUSH",  "AND", "OR",
                                      "NOT",    "TRUE",  "FALSE", "END", "SOR"};
  return Opcode < std::size(Names) ? Names[Opcode] : nullptr;
}

}  // namespace depex
