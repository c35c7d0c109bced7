// The platform command service that another SMM module publishes in the SMST
// configuration table under PlatformCommandServiceGuid. The module uses only
// OpenInterface of the service and member 0 (CommandContext) and member 5
// (SendCommand) of the interface it returns; everything else is opaque.
#pragma once

#include "uefi/base.h"

// AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB
inline constexpr EFI_GUID PlatformCommandServiceGuid = {
    0xAF4A16D5, 0x9F8F, 0x4BF5, {0xBA, 0xE9, 0x52, 0x31, 0x41, 0x6F, 0x2D, 0xDB}};

// One command as the service receives it: exactly 8 bytes, Code then Argument.
struct PlatformCommand {
  UINT32 Code;
  UINT32 Argument;
};
static_assert(sizeof(PlatformCommand) == 8, "PlatformCommand layout");
static_assert(__builtin_offsetof(PlatformCommand, Argument) == 4, "PlatformCommand layout");

// The power-event command and the optional S3 pre-command.
inline constexpr UINT32 PowerEventCommandCode = 0x34;
inline constexpr UINT32 PowerEventCommandArgument = 1;
inline constexpr UINT32 S3PreCommandCode = 0x35;
inline constexpr UINT32 S3PreCommandArgument = 0;

struct PlatformCommandService;
struct PlatformCommandInterface;

// Opens the command interface of Service. On a non-error status *Interface
// points to a PlatformCommandInterface. Reserved is always 0.
typedef EFI_STATUS(EFIAPI *PLATFORM_COMMAND_OPEN_INTERFACE)(PlatformCommandService *Service,
                                                            PlatformCommandInterface **Interface,
                                                            UINTN Reserved);
// Sends Command; the record lives only for the duration of the call.
typedef EFI_STATUS(EFIAPI *PLATFORM_COMMAND_SEND)(VOID *CommandContext,
                                                  PlatformCommand *Command);

// The record a configuration-table entry's VendorTable points to. Members after
// OpenInterface, if any, are the service's own and are never touched here.
struct PlatformCommandService {
  PLATFORM_COMMAND_OPEN_INTERFACE OpenInterface;
};

// A sequence of pointer-sized members. CommandContext is passed back unchanged
// to SendCommand; members 1 to 4 are not used by the module.
struct PlatformCommandInterface {
  VOID *CommandContext;
  VOID *Opaque1;
  VOID *Opaque2;
  VOID *Opaque3;
  VOID *Opaque4;
  PLATFORM_COMMAND_SEND SendCommand;
};
static_assert(__builtin_offsetof(PlatformCommandInterface, SendCommand) == 40,
              "PlatformCommandInterface layout");
