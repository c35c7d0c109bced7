// The notifier's set-up: the Setup option and the handler registrations.
#pragma once

#include "uefi/system_table.h"

// EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9: vendor GUID of the "Setup" variable.
inline constexpr EFI_GUID SetupVendorGuid = {
    0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};

// The variable is read into a local buffer of this size; the option is the byte
// at SetupS3OptionOffset of its data.
inline constexpr UINTN SetupVariableBufferSize = 5409;
inline constexpr UINTN SetupS3OptionOffset = 5261;

// Reads the Setup option, checks for SMM, obtains the SMST and registers the
// handlers. Works through the service pointers of the start-up list;
// ImageHandle and SystemTable are not used.
EFI_STATUS NotifierInitialize(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// The four registrations through ModuleSmst. Requires a non-null ModuleSmst.
EFI_STATUS RegisterPowerHandlers();
