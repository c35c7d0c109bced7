// EFI_SMM_ACCESS2_PROTOCOL: control of SMRAM visibility and the SMRAM map.
// Boot-service protocol, located with LocateProtocol.
#pragma once

#include "uefi/base.h"
#include "uefi/smm_system_table.h"

// C2702B74-800C-4131-8746-8FB5B89CE4AC
inline constexpr EFI_GUID EFI_SMM_ACCESS2_PROTOCOL_GUID = {
    0xC2702B74, 0x800C, 0x4131, {0x87, 0x46, 0x8F, 0xB5, 0xB8, 0x9C, 0xE4, 0xAC}};

struct EFI_SMM_ACCESS2_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_SMM_OPEN2)(EFI_SMM_ACCESS2_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *EFI_SMM_CLOSE2)(EFI_SMM_ACCESS2_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *EFI_SMM_LOCK2)(EFI_SMM_ACCESS2_PROTOCOL *This);
// On entry *SmramMapSize is the size of SmramMap in bytes (SmramMap may be null
// when it is 0). On return it holds the bytes the map needs (EFI_BUFFER_TOO_SMALL)
// or the bytes written as EFI_SMRAM_DESCRIPTOR records (EFI_SUCCESS).
typedef EFI_STATUS(EFIAPI *EFI_SMM_CAPABILITIES2)(const EFI_SMM_ACCESS2_PROTOCOL *This,
                                                  UINTN *SmramMapSize,
                                                  EFI_SMRAM_DESCRIPTOR *SmramMap);

struct EFI_SMM_ACCESS2_PROTOCOL {
  EFI_SMM_OPEN2 Open;
  EFI_SMM_CLOSE2 Close;
  EFI_SMM_LOCK2 Lock;
  EFI_SMM_CAPABILITIES2 GetCapabilities;
  BOOLEAN LockState;
  BOOLEAN OpenState;
};
static_assert(__builtin_offsetof(EFI_SMM_ACCESS2_PROTOCOL, GetCapabilities) == 24,
              "EFI_SMM_ACCESS2_PROTOCOL layout");
static_assert(__builtin_offsetof(EFI_SMM_ACCESS2_PROTOCOL, LockState) == 32,
              "EFI_SMM_ACCESS2_PROTOCOL layout");
static_assert(__builtin_offsetof(EFI_SMM_ACCESS2_PROTOCOL, OpenState) == 33,
              "EFI_SMM_ACCESS2_PROTOCOL layout");
static_assert(sizeof(EFI_SMM_ACCESS2_PROTOCOL) == 40, "EFI_SMM_ACCESS2_PROTOCOL layout");
