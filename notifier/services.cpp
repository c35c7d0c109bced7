/*
 * Defines the shared service pointers, which start null as zero-initialised globals.
 */
#include "notifier/services.h"

EFI_BOOT_SERVICES *ModuleBootServices;
EFI_RUNTIME_SERVICES *ModuleRuntimeServices;
EFI_SMM_SYSTEM_TABLE2 *ModuleSmst;
EFI_SMM_BASE2_PROTOCOL *ModuleSmmBase2;
