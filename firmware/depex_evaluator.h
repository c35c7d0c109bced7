// Evaluates a decoded dependency expression against a protocol database.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "firmware/depex_reader.h"

namespace depex {

struct Verdict {
  bool Satisfied;
  // When not satisfied: the first GUID pushed that the database lacks, if any
  // (a FALSE or a NOT can fail an expression with every protocol present).
  std::optional<EFI_GUID> FirstMissing;
};

// Program must come from Decode. Present answers whether a protocol is
// installed.
Verdict Evaluate(std::span<const Instruction> Program,
                 const std::function<bool(const EFI_GUID &)> &Present);

}  // namespace depex
