// A GUID in its registry form, upper-case: 1E5668E2-8481-11D4-BCF1-0080C73C8881.
#pragma once

#include <string>

#include "uefi/base.h"

std::string GuidText(const EFI_GUID &Guid);
