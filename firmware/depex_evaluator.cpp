/*
 * Runs decoded instructions over a stack of booleans, where the caller's callback gives the value
 * of each pushed GUID. A false verdict carries the first GUID found absent, if any.
 */
#include "firmware/depex_evaluator.h"

#include <vector>

#include "firmware/depex_opcodes.h"

namespace depex {

Verdict Evaluate(std::span<const Instruction> Program,
                 const std::function<bool(const EFI_GUID &)> &Present) {
  std::vector<bool> Stack;
  std::optional<EFI_GUID> FirstMissing;
  // Decode guarantees the operands; the checks keep a hand-made program safe.
  auto Pop = [&] {
    if (Stack.empty()) return false;
    const bool Top = Stack.back();
    Stack.pop_back();
    return Top;
  };
  for (const Instruction &I : Program) {
    switch (I.Opcode) {
      case OpPush: {
        const bool Found = Present(I.Guid);
        // Push order decides; under OR or NOT this GUID need not be the cause.
        if (!Found && !FirstMissing) FirstMissing = I.Guid;
        Stack.push_back(Found);
        break;
      }
      case OpTrue: Stack.push_back(true); break;
      case OpFalse: Stack.push_back(false); break;
      case OpNot: Stack.push_back(!Pop()); break;
      case OpAnd: {
        // Both pops run before the &&, whose short circuit could otherwise leave an operand
        // behind.
        const bool B = Pop(), A = Pop();
        Stack.push_back(A && B);
        break;
      }
      case OpOr: {
        const bool B = Pop(), A = Pop();
        Stack.push_back(A || B);
        break;
      }
      case OpEnd: {
        // Two values left over, even both true, give false.
        const bool Result = Stack.size() == 1 && Stack.back();
        return {Result, Result ? std::nullopt : FirstMissing};
      }
      default: return {false, FirstMissing};
    }
  }
  // Reached when no END was met, as with an empty program.
  return {false, FirstMissing};
}

}  // namespace depex
