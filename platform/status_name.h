// Names of EFI_STATUS values for host-side output (tools, test messages).
#pragma once

#include <string>

#include "uefi/base.h"

// The standard name of Status ("EFI_SUCCESS", "EFI_NOT_FOUND",
// "EFI_WARN_STALE_DATA", ...), or "0x" and 16 upper-case hex digits when the
// value has no standard name.
std::string StatusName(EFI_STATUS Status);
