// The PI SMM child dispatch protocols the notifier registers with: power button
// and sleep state (Sx). SMM protocols, located with SmmLocateProtocol.
#pragma once

#include "uefi/base.h"

// An SMI handler. Context is the dispatcher's own record (for these two
// dispatchers, a copy or the registration's context); CommBuffer and
// CommBufferSize may be null.
typedef EFI_STATUS(EFIAPI *EFI_SMM_HANDLER_ENTRY_POINT2)(EFI_HANDLE DispatchHandle,
                                                         const VOID *Context, VOID *CommBuffer,
                                                         UINTN *CommBufferSize);

// ---- Power button -------------------------------------------------------------

// 1B1183FA-1823-46A7-8872-9C578755409D
inline constexpr EFI_GUID EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID = {
    0x1B1183FA, 0x1823, 0x46A7, {0x88, 0x72, 0x9C, 0x57, 0x87, 0x55, 0x40, 0x9D}};

enum EFI_POWER_BUTTON_PHASE : UINT32 {
  EfiPowerButtonEntry,
  EfiPowerButtonExit,
  EfiPowerButtonMax
};

struct EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT {
  EFI_POWER_BUTTON_PHASE Phase;
};
static_assert(sizeof(EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT) == 4,
              "EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT layout");

struct EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL;

// The dispatcher takes the context's values during the call; RegisterContext
// need not outlive it.
typedef EFI_STATUS(EFIAPI *EFI_SMM_POWER_BUTTON_REGISTER2)(
    const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *This,
    EFI_SMM_HANDLER_ENTRY_POINT2 DispatchFunction,
    EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT *RegisterContext, EFI_HANDLE *DispatchHandle);
typedef EFI_STATUS(EFIAPI *EFI_SMM_POWER_BUTTON_UNREGISTER2)(
    const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *This, EFI_HANDLE DispatchHandle);

struct EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL {
  EFI_SMM_POWER_BUTTON_REGISTER2 Register;
  EFI_SMM_POWER_BUTTON_UNREGISTER2 UnRegister;
};
static_assert(sizeof(EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL) == 16,
              "EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL layout");

// ---- Sleep state ----------------------------------------------------------------

// 456D2859-A84B-4E47-A2EE-3276D886997D
inline constexpr EFI_GUID EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID = {
    0x456D2859, 0xA84B, 0x4E47, {0xA2, 0xEE, 0x32, 0x76, 0xD8, 0x86, 0x99, 0x7D}};

enum EFI_SLEEP_TYPE : UINT32 { SxS0, SxS1, SxS2, SxS3, SxS4, SxS5, EfiMaximumSleepType };

enum EFI_SLEEP_PHASE : UINT32 { SxEntry, SxExit, EfiMaximumPhase };

struct EFI_SMM_SX_REGISTER_CONTEXT {
  EFI_SLEEP_TYPE Type;
  EFI_SLEEP_PHASE Phase;
};
static_assert(__builtin_offsetof(EFI_SMM_SX_REGISTER_CONTEXT, Phase) == 4,
              "EFI_SMM_SX_REGISTER_CONTEXT layout");
static_assert(sizeof(EFI_SMM_SX_REGISTER_CONTEXT) == 8, "EFI_SMM_SX_REGISTER_CONTEXT layout");

struct EFI_SMM_SX_DISPATCH2_PROTOCOL;

// The dispatcher takes the context's values during the call; RegisterContext
// need not outlive it.
typedef EFI_STATUS(EFIAPI *EFI_SMM_SX_REGISTER2)(const EFI_SMM_SX_DISPATCH2_PROTOCOL *This,
                                                 EFI_SMM_HANDLER_ENTRY_POINT2 DispatchFunction,
                                                 const EFI_SMM_SX_REGISTER_CONTEXT *RegisterContext,
                                                 EFI_HANDLE *DispatchHandle);
typedef EFI_STATUS(EFIAPI *EFI_SMM_SX_UNREGISTER2)(const EFI_SMM_SX_DISPATCH2_PROTOCOL *This,
                                                   EFI_HANDLE DispatchHandle);

struct EFI_SMM_SX_DISPATCH2_PROTOCOL {
  EFI_SMM_SX_REGISTER2 Register;
  EFI_SMM_SX_UNREGISTER2 UnRegister;
};
static_assert(sizeof(EFI_SMM_SX_DISPATCH2_PROTOCOL) == 16, "EFI_SMM_SX_DISPATCH2_PROTOCOL layout");
