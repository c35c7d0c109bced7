// EFI_SMM_BASE2_PROTOCOL: tells a driver whether it runs in SMM and where the
// SMM system table lives. Boot-service protocol, located with LocateProtocol.
#pragma once

#include "uefi/base.h"
#include "uefi/smm_system_table.h"

// F4CCBFB7-F6E0-47FD-9DD4-10A8F150C191
inline constexpr EFI_GUID EFI_SMM_BASE2_PROTOCOL_GUID = {
    0xF4CCBFB7, 0xF6E0, 0x47FD, {0x9D, 0xD4, 0x10, 0xA8, 0xF1, 0x50, 0xC1, 0x91}};

struct EFI_SMM_BASE2_PROTOCOL;

// Writes TRUE to *InSmram when the caller runs in SMM, FALSE otherwise.
typedef EFI_STATUS(EFIAPI *EFI_SMM_INSIDE_OUT2)(const EFI_SMM_BASE2_PROTOCOL *This,
                                                BOOLEAN *InSmram);
// Writes the SMST pointer to *Smst on success.
typedef EFI_STATUS(EFIAPI *EFI_SMM_GET_SMST_LOCATION2)(const EFI_SMM_BASE2_PROTOCOL *This,
                                                       EFI_SMM_SYSTEM_TABLE2 **Smst);

struct EFI_SMM_BASE2_PROTOCOL {
  EFI_SMM_INSIDE_OUT2 InSmm;
  EFI_SMM_GET_SMST_LOCATION2 GetSmstLocation;
};
static_assert(__builtin_offsetof(EFI_SMM_BASE2_PROTOCOL, GetSmstLocation) == 8,
              "EFI_SMM_BASE2_PROTOCOL layout");
static_assert(sizeof(EFI_SMM_BASE2_PROTOCOL) == 16, "EFI_SMM_BASE2_PROTOCOL layout");
