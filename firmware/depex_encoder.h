// Builds a dependency expression that requires every GUID of a list: PUSH
// each, one AND fewer than there are GUIDs, END. An empty list gives TRUE END.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "uefi/base.h"

namespace depex {

std::vector<std::uint8_t> RequireAll(std::span<const EFI_GUID> Protocols);

}  // namespace depex
