// The module's platform service pointers. Null when the image is loaded, written
// only while the entry point runs, read afterwards.
#pragma once

#include "uefi/system_table.h"

struct EFI_SMM_BASE2_PROTOCOL;

extern EFI_BOOT_SERVICES *ModuleBootServices;
extern EFI_RUNTIME_SERVICES *ModuleRuntimeServices;
extern EFI_SMM_SYSTEM_TABLE2 *ModuleSmst;
extern EFI_SMM_BASE2_PROTOCOL *ModuleSmmBase2;
