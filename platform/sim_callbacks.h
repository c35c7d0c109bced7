// The platform's callbacks and the tables they are built from, shared by the
// files that implement the simulated platform (not for its users).
//
// Every callback is a static member of SimPlatform::Callbacks and reaches the
// live platform through SimPlatform::Current_. The table members that no
// callback implements get named stubs that answer EFI_UNSUPPORTED and record
// the call; poisoning swaps every entry-time member for a stub of its own.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/published_guids.h"
#include "platform/sim_platform.h"
#include "platform/status_name.h"

namespace sim_detail {
using StubFunction = EFI_STATUS(EFIAPI *)();

// Member names of the function slots of the boot and runtime services tables,
// in table order (after the header).
inline constexpr const char *BootSlotNames[] = {
    "RaiseTPL", "RestoreTPL", "AllocatePages", "FreePages", "GetMemoryMap", "AllocatePool",
    "FreePool", "CreateEvent", "SetTimer", "WaitForEvent", "SignalEvent", "CloseEvent",
    "CheckEvent", "InstallProtocolInterface", "ReinstallProtocolInterface",
    "UninstallProtocolInterface", "HandleProtocol", "Reserved", "RegisterProtocolNotify",
    "LocateHandle", "LocateDevicePath", "InstallConfigurationTable", "LoadImage", "StartImage",
    "Exit", "UnloadImage", "ExitBootServices", "GetNextMonotonicCount", "Stall",
    "SetWatchdogTimer", "ConnectController", "DisconnectController", "OpenProtocol",
    "CloseProtocol", "OpenProtocolInformation", "ProtocolsPerHandle", "LocateHandleBuffer",
    "LocateProtocol", "InstallMultipleProtocolInterfaces", "UninstallMultipleProtocolInterfaces",
    "CalculateCrc32", "CopyMem", "SetMem", "CreateEventEx"};
inline constexpr const char *RuntimeSlotNames[] = {
    "GetTime", "SetTime", "GetWakeupTime", "SetWakeupTime", "SetVirtualAddressMap",
    "ConvertPointer", "GetVariable", "GetNextVariableName", "SetVariable",
    "GetNextHighMonotonicCount", "ResetSystem", "UpdateCapsule", "QueryCapsuleCapabilities",
    "QueryVariableInfo"};
inline constexpr std::size_t HeaderSize = sizeof(EFI_TABLE_HEADER);
// Slots whose members have a declared function type.
inline constexpr std::size_t BootAllocatePoolSlot = 5;
inline constexpr std::size_t BootFreePoolSlot = 6;
inline constexpr std::size_t BootLocateProtocolSlot = 37;
inline constexpr std::size_t RuntimeGetVariableSlot = 6;
static_assert(std::string_view(BootSlotNames[BootAllocatePoolSlot]) == "AllocatePool");
static_assert(std::string_view(BootSlotNames[BootFreePoolSlot]) == "FreePool");
static_assert(std::string_view(BootSlotNames[BootLocateProtocolSlot]) == "LocateProtocol");
static_assert(std::string_view(RuntimeSlotNames[RuntimeGetVariableSlot]) == "GetVariable");
inline constexpr std::size_t BootSlots = std::size(BootSlotNames);
inline constexpr std::size_t RuntimeSlots = std::size(RuntimeSlotNames);
static_assert(HeaderSize + 8 * BootSlots == sizeof(EFI_BOOT_SERVICES), "boot slot names");
static_assert(HeaderSize + 8 * RuntimeSlots == sizeof(EFI_RUNTIME_SERVICES),
              "runtime slot names");

// Stubs for the services the module does not use. Each has a name so a
// stray call can be reported; under the Microsoft convention a function
// without parameters may be called with any arguments.
inline constexpr const char *SmstStubNames[] = {
    "Smst.SmmInstallConfigurationTable", "Smst.SmmIo.Mem.Read", "Smst.SmmIo.Mem.Write",
    "Smst.SmmIo.Io.Read", "Smst.SmmIo.Io.Write", "Smst.SmmAllocatePages", "Smst.SmmFreePages",
    "Smst.SmmStartupThisAp", "Smst.SmmInstallProtocolInterface",
    "Smst.SmmUninstallProtocolInterface", "Smst.SmmHandleProtocol",
    "Smst.SmmRegisterProtocolNotify", "Smst.SmmLocateHandle", "Smst.SmiManage",
    "Smst.SmiHandlerRegister", "Smst.SmiHandlerUnRegister"};
inline constexpr const char *OtherStubNames[] = {
    "SmmAccess2.Open", "SmmAccess2.Close", "SmmAccess2.Lock", "CommandInterface.Member1",
    "CommandInterface.Member2", "CommandInterface.Member3", "CommandInterface.Member4"};
inline constexpr std::size_t SmstStubBase = BootSlots + RuntimeSlots;
inline constexpr std::size_t OtherStubBase = SmstStubBase + std::size(SmstStubNames);
inline constexpr std::size_t StubCount = OtherStubBase + std::size(OtherStubNames);

// Poisoned members: every boot and runtime slot, then these.
inline constexpr const char *PoisonProtocolNames[] = {
    "SmmBase2.InSmm", "SmmBase2.GetSmstLocation", "SmmAccess2.Open", "SmmAccess2.Close",
    "SmmAccess2.Lock", "SmmAccess2.GetCapabilities", "PowerButtonDispatch.Register",
    "PowerButtonDispatch.UnRegister", "SxDispatch.Register", "SxDispatch.UnRegister"};
inline constexpr std::size_t PoisonProtocolBase = BootSlots + RuntimeSlots;
inline constexpr std::size_t PoisonCount = PoisonProtocolBase + std::size(PoisonProtocolNames);

// Writes a function address into a table member of any function-pointer type.
template <class Member>
inline void SetSlot(Member &Slot, StubFunction Function) {
  static_assert(sizeof(Member) == sizeof(StubFunction), "slot width");
  std::memcpy(&Slot, &Function, sizeof Function);
}
inline void SetSlotAt(void *Table, std::size_t Offset, StubFunction Function) {
  std::memcpy(static_cast<std::uint8_t *>(Table) + Offset, &Function, sizeof Function);
}

// In SimProtocol order: the GUID and whether the SMM database holds it.
struct ProtocolEntry {
  const published::GuidBytes *Guid;
  bool Smm;
};
inline constexpr ProtocolEntry Protocols[] = {
    {&published::SmmBase2, false},
    {&published::SmmAccess2, false},
    {&published::PowerButtonDispatch2, true},
    {&published::SxDispatch2, true},
    {&published::VariableArch, false},
};
static_assert(std::size(Protocols) == SimProtocolCount, "one entry per protocol");

// The option byte's offset in the "Setup" variable's data.
inline constexpr std::size_t SetupOptionOffset = 5261;

inline std::string Hex(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

inline std::string Arrow(EFI_STATUS Status) { return " -> " + StatusName(Status); }

inline std::string Utf16Text(const CHAR16 *Text) {
  if (Text == nullptr) return "null";
  std::string Out = "\"";
  for (std::size_t I = 0; Text[I] != 0 && I < 256; I++) {
    Out += Text[I] >= 0x20 && Text[I] < 0x7F ? static_cast<char>(Text[I]) : '?';
  }
  return Out + "\"";
}

inline std::string GuidArg(const EFI_GUID *Guid) {
  return Guid == nullptr ? "null" : published::GuidName(*Guid);
}

// The trace names of the stubs (StubName) and poisoned members (PoisonName).
std::string SlotName(std::size_t Id);
std::string StubName(std::size_t Id);
std::string PoisonName(std::size_t Id);

}  // namespace sim_detail

// Only the platform's own sources include this header.
using namespace sim_detail;

// Every platform callback. They reach the live platform through Current_.
struct SimPlatform::Callbacks {
  static SimPlatform &P() { return *Current_; }

  // Adds the trace record Text() for the call at Sequence; Text runs only
  // while tracing is on.
  template <class TextFunction>
  static void Note(std::size_t Sequence, TextFunction &&Text) {
    if (P().Tracing_) P().Record(Sequence, Text());
  }

  template <std::size_t Id>
  static EFI_STATUS EFIAPI Unsupported() {
    if (Current_ != nullptr) Current_->UnsupportedCalls_.push_back(StubName(Id));
    return EFI_UNSUPPORTED;
  }
  template <std::size_t Id>
  static EFI_STATUS EFIAPI Poisoned() {
    if (Current_ != nullptr) Current_->PoisonedCalls_.push_back(PoisonName(Id));
    return EFI_UNSUPPORTED;
  }
  // The same for members with a declared type, so that a stray call goes
  // through a pointer of the function's own type.
  template <std::size_t Id, class Function>
  struct UnsupportedFor;
  template <std::size_t Id, class... Args>
  struct UnsupportedFor<Id, EFI_STATUS(EFIAPI *)(Args...)> {
    static EFI_STATUS EFIAPI Call(Args...) { return Unsupported<Id>(); }
  };
  template <std::size_t Id, class Function>
  struct PoisonedFor;
  template <std::size_t Id, class... Args>
  struct PoisonedFor<Id, EFI_STATUS(EFIAPI *)(Args...)> {
    static EFI_STATUS EFIAPI Call(Args...) { return Poisoned<Id>(); }
  };
  template <std::size_t Id, template <std::size_t, class> class Stub, class Member>
  static void Typed(Member &Slot) {
    Slot = &Stub<Id, Member>::Call;
  }

  template <std::size_t... Ids>
  static constexpr std::array<StubFunction, sizeof...(Ids)> UnsupportedTable(
      std::index_sequence<Ids...>) {
    return {&Unsupported<Ids>...};
  }
  template <std::size_t... Ids>
  static constexpr std::array<StubFunction, sizeof...(Ids)> PoisonedTable(
      std::index_sequence<Ids...>) {
    return {&Poisoned<Ids>...};
  }
  static StubFunction UnsupportedStub(std::size_t Id);
  static StubFunction PoisonedStub(std::size_t Id);

  // Boot-service and SMST protocol look-up over the installed protocols.
  static EFI_STATUS Locate(bool Smm, const EFI_GUID *Protocol, VOID *Registration,
                           VOID **Interface);

  static EFI_STATUS Traced(std::size_t Sequence, const char *Service, const EFI_GUID *Protocol,
                           EFI_STATUS Status);

  static EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID *Protocol, VOID *Registration,
                                          VOID **Interface);

  static EFI_STATUS EFIAPI FreePool(VOID *Buffer);

  static EFI_STATUS EFIAPI GetVariable(const CHAR16 *Name, const EFI_GUID *Vendor,
                                       UINT32 *Attributes, UINTN *DataSize, VOID *Data);

  static EFI_STATUS EFIAPI InSmm(const EFI_SMM_BASE2_PROTOCOL *This, BOOLEAN *InSmram);
  static EFI_STATUS InSmmAnswer(const EFI_SMM_BASE2_PROTOCOL *, BOOLEAN *InSmram);

  static EFI_STATUS EFIAPI GetSmstLocation(const EFI_SMM_BASE2_PROTOCOL *This,
                                           EFI_SMM_SYSTEM_TABLE2 **Smst);
  static EFI_STATUS GetSmstLocationAnswer(const EFI_SMM_BASE2_PROTOCOL *,
                                          EFI_SMM_SYSTEM_TABLE2 **Smst);

  static EFI_STATUS EFIAPI GetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL *This,
                                           UINTN *SmramMapSize, EFI_SMRAM_DESCRIPTOR *SmramMap);
  static EFI_STATUS GetCapabilitiesAnswer(const EFI_SMM_ACCESS2_PROTOCOL *, UINTN *SmramMapSize,
                                          EFI_SMRAM_DESCRIPTOR *SmramMap);

  static EFI_STATUS EFIAPI SmmAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer);
  static EFI_STATUS SmmAllocatePoolAnswer(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer);

  static EFI_STATUS EFIAPI SmmFreePool(VOID *Buffer);

  static EFI_STATUS EFIAPI SmmLocateProtocol(const EFI_GUID *Protocol, VOID *Registration,
                                             VOID **Interface);

  static EFI_STATUS Register(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                             const void *Context, EFI_HANDLE *DispatchHandle);

  static EFI_STATUS Validate(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                             const void *Context, EFI_HANDLE *DispatchHandle,
                             const Registration &Entry);

  static EFI_STATUS UnRegister(DispatchKind Kind, EFI_HANDLE DispatchHandle);
  static EFI_STATUS UnRegisterAnswer(DispatchKind Kind, EFI_HANDLE DispatchHandle);

  static EFI_STATUS EFIAPI PowerButtonRegister(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *,
                                               EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                               EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT *Context,
                                               EFI_HANDLE *DispatchHandle);
  static EFI_STATUS EFIAPI PowerButtonUnRegister(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *,
                                                 EFI_HANDLE DispatchHandle);
  static EFI_STATUS EFIAPI SxRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                      EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                      const EFI_SMM_SX_REGISTER_CONTEXT *Context,
                                      EFI_HANDLE *DispatchHandle);
  static EFI_STATUS EFIAPI SxUnRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                        EFI_HANDLE DispatchHandle);

  static EFI_STATUS EFIAPI OpenInterface(PlatformCommandService *Service,
                                         PlatformCommandInterface **Interface, UINTN Reserved);

  static EFI_STATUS EFIAPI SendCommand(VOID *CommandContext, PlatformCommand *Command);
};
