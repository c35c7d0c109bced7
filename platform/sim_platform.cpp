#include "platform/sim_platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/published_guids.h"
#include "platform/status_name.h"

SimPlatform *SimPlatform::Current_ = nullptr;

namespace {

using StubFunction = EFI_STATUS(EFIAPI *)();

// Member names of the function slots of the boot and runtime services tables,
// in table order (after the header).
constexpr const char *BootSlotNames[] = {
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
constexpr const char *RuntimeSlotNames[] = {
    "GetTime", "SetTime", "GetWakeupTime", "SetWakeupTime", "SetVirtualAddressMap",
    "ConvertPointer", "GetVariable", "GetNextVariableName", "SetVariable",
    "GetNextHighMonotonicCount", "ResetSystem", "UpdateCapsule", "QueryCapsuleCapabilities",
    "QueryVariableInfo"};
constexpr std::size_t HeaderSize = sizeof(EFI_TABLE_HEADER);
// Slots whose members have a declared function type.
constexpr std::size_t BootAllocatePoolSlot = 5;
constexpr std::size_t BootFreePoolSlot = 6;
constexpr std::size_t BootLocateProtocolSlot = 37;
constexpr std::size_t RuntimeGetVariableSlot = 6;
static_assert(std::string_view(BootSlotNames[BootAllocatePoolSlot]) == "AllocatePool");
static_assert(std::string_view(BootSlotNames[BootFreePoolSlot]) == "FreePool");
static_assert(std::string_view(BootSlotNames[BootLocateProtocolSlot]) == "LocateProtocol");
static_assert(std::string_view(RuntimeSlotNames[RuntimeGetVariableSlot]) == "GetVariable");
constexpr std::size_t BootSlots = std::size(BootSlotNames);
constexpr std::size_t RuntimeSlots = std::size(RuntimeSlotNames);
static_assert(HeaderSize + 8 * BootSlots == sizeof(EFI_BOOT_SERVICES), "boot slot names");
static_assert(HeaderSize + 8 * RuntimeSlots == sizeof(EFI_RUNTIME_SERVICES),
              "runtime slot names");

// Stubs for the services the module does not use. Each has a name so a
// stray call can be reported; under the Microsoft convention a function
// without parameters may be called with any arguments.
constexpr const char *SmstStubNames[] = {
    "Smst.SmmInstallConfigurationTable", "Smst.SmmIo.Mem.Read", "Smst.SmmIo.Mem.Write",
    "Smst.SmmIo.Io.Read", "Smst.SmmIo.Io.Write", "Smst.SmmAllocatePages", "Smst.SmmFreePages",
    "Smst.SmmStartupThisAp", "Smst.SmmInstallProtocolInterface",
    "Smst.SmmUninstallProtocolInterface", "Smst.SmmHandleProtocol",
    "Smst.SmmRegisterProtocolNotify", "Smst.SmmLocateHandle", "Smst.SmiManage",
    "Smst.SmiHandlerRegister", "Smst.SmiHandlerUnRegister"};
constexpr const char *OtherStubNames[] = {
    "SmmAccess2.Open", "SmmAccess2.Close", "SmmAccess2.Lock", "CommandInterface.Member1",
    "CommandInterface.Member2", "CommandInterface.Member3", "CommandInterface.Member4"};
constexpr std::size_t SmstStubBase = BootSlots + RuntimeSlots;
constexpr std::size_t OtherStubBase = SmstStubBase + std::size(SmstStubNames);
constexpr std::size_t StubCount = OtherStubBase + std::size(OtherStubNames);

// Poisoned members: every boot and runtime slot, then these.
constexpr const char *PoisonProtocolNames[] = {
    "SmmBase2.InSmm", "SmmBase2.GetSmstLocation", "SmmAccess2.Open", "SmmAccess2.Close",
    "SmmAccess2.Lock", "SmmAccess2.GetCapabilities", "PowerButtonDispatch.Register",
    "PowerButtonDispatch.UnRegister", "SxDispatch.Register", "SxDispatch.UnRegister"};
constexpr std::size_t PoisonProtocolBase = BootSlots + RuntimeSlots;
constexpr std::size_t PoisonCount = PoisonProtocolBase + std::size(PoisonProtocolNames);

std::string SlotName(std::size_t Id) {
  if (Id < BootSlots) return std::string("BootServices.") + BootSlotNames[Id];
  Id -= BootSlots;
  if (Id < RuntimeSlots) return std::string("RuntimeServices.") + RuntimeSlotNames[Id];
  return "";
}

std::string StubName(std::size_t Id) {
  if (Id >= OtherStubBase) return OtherStubNames[Id - OtherStubBase];
  if (Id >= SmstStubBase) return SmstStubNames[Id - SmstStubBase];
  return SlotName(Id);
}

std::string PoisonName(std::size_t Id) {
  if (Id >= PoisonProtocolBase) return PoisonProtocolNames[Id - PoisonProtocolBase];
  return SlotName(Id);
}

// Writes a function address into a table member of any function-pointer type.
template <class Member>
void SetSlot(Member &Slot, StubFunction Function) {
  static_assert(sizeof(Member) == sizeof(StubFunction), "slot width");
  std::memcpy(&Slot, &Function, sizeof Function);
}
void SetSlotAt(void *Table, std::size_t Offset, StubFunction Function) {
  std::memcpy(static_cast<std::uint8_t *>(Table) + Offset, &Function, sizeof Function);
}


// In SimProtocol order: the GUID and whether the SMM database holds it.
struct ProtocolEntry {
  const published::GuidBytes *Guid;
  bool Smm;
};
constexpr ProtocolEntry Protocols[] = {
    {&published::SmmBase2, false},
    {&published::SmmAccess2, false},
    {&published::PowerButtonDispatch2, true},
    {&published::SxDispatch2, true},
    {&published::VariableArch, false},
};
static_assert(std::size(Protocols) == SimProtocolCount, "one entry per protocol");

// The option byte's offset in the "Setup" variable's data.
constexpr std::size_t SetupOptionOffset = 5261;

std::string Hex(std::uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

std::string Arrow(EFI_STATUS Status) { return " -> " + StatusName(Status); }

std::string Utf16Text(const CHAR16 *Text) {
  if (Text == nullptr) return "null";
  std::string Out = "\"";
  for (std::size_t I = 0; Text[I] != 0 && I < 256; I++) {
    Out += Text[I] >= 0x20 && Text[I] < 0x7F ? static_cast<char>(Text[I]) : '?';
  }
  return Out + "\"";
}

std::string GuidArg(const EFI_GUID *Guid) {
  return Guid == nullptr ? "null" : published::GuidName(*Guid);
}

}  // namespace

// Every platform callback. They reach the live platform through Current_.
struct SimPlatform::Callbacks {
  static SimPlatform &P() { return *Current_; }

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
  static StubFunction UnsupportedStub(std::size_t Id) {
    static constexpr auto Table = UnsupportedTable(std::make_index_sequence<StubCount>());
    return Table[Id];
  }
  static StubFunction PoisonedStub(std::size_t Id) {
    static constexpr auto Table = PoisonedTable(std::make_index_sequence<PoisonCount>());
    return Table[Id];
  }

  // Boot-service and SMST protocol look-up over the installed protocols.
  static EFI_STATUS Locate(bool Smm, const EFI_GUID *Protocol, VOID *Registration,
                           VOID **Interface) {
    if (Protocol == nullptr || Interface == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    *Interface = nullptr;
    if (Registration != nullptr) {
      return EFI_NOT_FOUND;  // no protocol notifications are ever registered here
    }
    for (std::size_t I = 0; I < SimProtocolCount; I++) {
      if (Protocols[I].Smm == Smm && P().Installed_[I] &&
          published::Same(*Protocol, *Protocols[I].Guid)) {
        *Interface = P().ProtocolInterface(static_cast<SimProtocol>(I));
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }

  static EFI_STATUS Traced(std::size_t Sequence, const char *Service, const EFI_GUID *Protocol,
                           EFI_STATUS Status) {
    P().Record(Sequence, std::string(Service) + " " + GuidArg(Protocol) + Arrow(Status));
    return Status;
  }

  static EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID *Protocol, VOID *Registration,
                                          VOID **Interface) {
    EFI_STATUS Status;
    const std::size_t Sequence = P().CallLog_.size();
    if (P().Enter(PlatformCall::LocateProtocol, Status)) {
      if (Interface != nullptr) *Interface = nullptr;
      return Traced(Sequence, "LocateProtocol", Protocol, Status);
    }
    return Traced(Sequence, "LocateProtocol", Protocol,
                  Locate(false, Protocol, Registration, Interface));
  }

  static EFI_STATUS EFIAPI FreePool(VOID *Buffer) {
    EFI_STATUS Status;
    P().BootFreed_.push_back(Buffer);
    const std::size_t Sequence = P().CallLog_.size();
    // Boot services hand out no pool here; the record is what matters.
    if (!P().Enter(PlatformCall::FreePool, Status)) {
      Status = Buffer == nullptr ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
    }
    P().Record(Sequence, "FreePool " + P().BlockName(Buffer) +
                             (P().Pool_.InRegion(Buffer) ? " (in SMRAM)" : "") + Arrow(Status));
    return Status;
  }

  static EFI_STATUS EFIAPI GetVariable(const CHAR16 *Name, const EFI_GUID *Vendor,
                                       UINT32 *Attributes, UINTN *DataSize, VOID *Data) {
    EFI_STATUS Status;
    const std::size_t Sequence = P().CallLog_.size();
    const std::string SizeIn = DataSize == nullptr ? "null" : std::to_string(*DataSize);
    if (P().Enter(PlatformCall::GetVariable, Status)) {
      // What an injected failure leaves in the buffer is unspecified.
      if (DataSize != nullptr && Data != nullptr) std::memset(Data, 0x01, *DataSize);
    } else {
      Status = P().Variables_.Get(Name, Vendor, Attributes, DataSize, Data);
    }
    P().Record(Sequence, "GetVariable " + Utf16Text(Name) + " " +
                             (Vendor == nullptr ? "null" : published::GuidText(*Vendor)) + " size " +
                             SizeIn + Arrow(Status) +
                             (DataSize == nullptr ? "" : " size " + std::to_string(*DataSize)));
    return Status;
  }

  static EFI_STATUS EFIAPI InSmm(const EFI_SMM_BASE2_PROTOCOL *This, BOOLEAN *InSmram) {
    const std::size_t Sequence = P().CallLog_.size();
    const EFI_STATUS Status = InSmmAnswer(This, InSmram);
    P().Record(Sequence, "InSmm" + Arrow(Status) +
                             (InSmram == nullptr ? "" : *InSmram ? " TRUE" : " FALSE"));
    return Status;
  }
  static EFI_STATUS InSmmAnswer(const EFI_SMM_BASE2_PROTOCOL *, BOOLEAN *InSmram) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::InSmm, Status)) {
      if (InSmram != nullptr) *InSmram = FALSE;
      return Status;
    }
    if (InSmram == nullptr) return EFI_INVALID_PARAMETER;
    *InSmram = P().InSmm_ ? TRUE : FALSE;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI GetSmstLocation(const EFI_SMM_BASE2_PROTOCOL *This,
                                           EFI_SMM_SYSTEM_TABLE2 **Smst) {
    const std::size_t Sequence = P().CallLog_.size();
    const EFI_STATUS Status = GetSmstLocationAnswer(This, Smst);
    P().Record(Sequence, "GetSmstLocation" + Arrow(Status));
    return Status;
  }
  static EFI_STATUS GetSmstLocationAnswer(const EFI_SMM_BASE2_PROTOCOL *,
                                          EFI_SMM_SYSTEM_TABLE2 **Smst) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::GetSmstLocation, Status)) return Status;
    if (Smst == nullptr) return EFI_INVALID_PARAMETER;
    if (!P().InSmm_) return EFI_UNSUPPORTED;
    *Smst = &P().Smst_;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI GetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL *This,
                                           UINTN *SmramMapSize, EFI_SMRAM_DESCRIPTOR *SmramMap) {
    const std::size_t Sequence = P().CallLog_.size();
    const std::string SizeIn = SmramMapSize == nullptr ? "null" : std::to_string(*SmramMapSize);
    const EFI_STATUS Status = GetCapabilitiesAnswer(This, SmramMapSize, SmramMap);
    P().Record(Sequence, "GetCapabilities size " + SizeIn + Arrow(Status) +
                             (SmramMapSize == nullptr ? "" : " size " + std::to_string(*SmramMapSize)));
    return Status;
  }
  static EFI_STATUS GetCapabilitiesAnswer(const EFI_SMM_ACCESS2_PROTOCOL *, UINTN *SmramMapSize,
                                          EFI_SMRAM_DESCRIPTOR *SmramMap) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::GetCapabilities, Status)) return Status;
    if (SmramMapSize == nullptr) return EFI_INVALID_PARAMETER;
    const std::size_t Records = P().SmramMap_.size() * sizeof(EFI_SMRAM_DESCRIPTOR);
    const std::size_t Needed = Records + P().SmramMapSlack_;
    if (*SmramMapSize < Needed) {
      *SmramMapSize = Needed;
      return EFI_BUFFER_TOO_SMALL;
    }
    if (SmramMap == nullptr && Needed != 0) return EFI_INVALID_PARAMETER;
    if (Records != 0) std::memcpy(SmramMap, P().SmramMap_.data(), Records);
    if (P().SmramMapSlack_ != 0) {
      std::memset(reinterpret_cast<std::uint8_t *>(SmramMap) + Records, 0, P().SmramMapSlack_);
    }
    *SmramMapSize = Needed;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI SmmAllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer) {
    const std::size_t Sequence = P().CallLog_.size();
    const EFI_STATUS Status = SmmAllocatePoolAnswer(Type, Size, Buffer);
    P().Record(Sequence, "SmmAllocatePool type " + std::to_string(Type) + " size " +
                             std::to_string(Size) + Arrow(Status) +
                             (Status == EFI_SUCCESS && Buffer != nullptr
                                  ? " " + P().BlockName(*Buffer)
                                  : ""));
    return Status;
  }
  static EFI_STATUS SmmAllocatePoolAnswer(EFI_MEMORY_TYPE Type, UINTN Size, VOID **Buffer) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::SmmAllocatePool, Status)) return Status;
    P().AllocationTypes_.push_back(Type);
    if (Type >= EfiMaxMemoryType) return EFI_INVALID_PARAMETER;
    Status = P().Pool_.Allocate(Size, Buffer);
    if (Status == EFI_SUCCESS) P().AllocatedBlocks_.push_back(*Buffer);
    return Status;
  }

  static EFI_STATUS EFIAPI SmmFreePool(VOID *Buffer) {
    const std::size_t Sequence = P().CallLog_.size();
    const std::size_t Size = P().Pool_.BlockSize(Buffer);
    const bool Live = P().Pool_.IsLiveBlock(Buffer);
    EFI_STATUS Status;
    if (!P().Enter(PlatformCall::SmmFreePool, Status)) Status = P().Pool_.Free(Buffer);
    P().Record(Sequence, "SmmFreePool " + P().BlockName(Buffer) +
                             (Live ? " size " + std::to_string(Size) : " (no live block)") +
                             Arrow(Status));
    return Status;
  }

  static EFI_STATUS EFIAPI SmmLocateProtocol(const EFI_GUID *Protocol, VOID *Registration,
                                             VOID **Interface) {
    EFI_STATUS Status;
    const std::size_t Sequence = P().CallLog_.size();
    if (P().Enter(PlatformCall::SmmLocateProtocol, Status)) {
      if (Interface != nullptr) *Interface = nullptr;
      return Traced(Sequence, "SmmLocateProtocol", Protocol, Status);
    }
    return Traced(Sequence, "SmmLocateProtocol", Protocol,
                  Locate(true, Protocol, Registration, Interface));
  }

  static EFI_STATUS Register(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                             const void *Context, EFI_HANDLE *DispatchHandle) {
    Registration Entry{};
    Entry.Kind = Kind;
    Entry.Handler = Handler;
    Entry.Sequence = P().CallLog_.size();
    // The context is copied now: the caller may reuse or drop its record.
    if (Context != nullptr) {
      if (Kind == DispatchKind::PowerButton) {
        std::memcpy(&Entry.PowerButtonContext, Context, sizeof Entry.PowerButtonContext);
      } else {
        std::memcpy(&Entry.SxContext, Context, sizeof Entry.SxContext);
      }
    }
    const std::size_t Faults = P().InjectedCalls_;
    Entry.Status = Validate(Kind, Handler, Context, DispatchHandle, Entry);
    Entry.Injected = P().InjectedCalls_ != Faults;
    Entry.Active = !EFI_ERROR(Entry.Status);
    P().Record(Entry.Sequence, std::string("Register ") +
                                   (Kind == DispatchKind::PowerButton
                                        ? "power-button phase " +
                                              std::to_string(Entry.PowerButtonContext.Phase)
                                        : "sx type " + std::to_string(Entry.SxContext.Type) +
                                              " phase " + std::to_string(Entry.SxContext.Phase)) +
                                   (Context == nullptr ? " context null" : "") + Arrow(Entry.Status));
    P().RegisterCalls_.push_back(Entry);
    if (Entry.Active) {
      P().Registrations_.push_back(Entry);
      *DispatchHandle = &P().Registrations_.back();
    }
    return Entry.Status;
  }

  static EFI_STATUS Validate(DispatchKind Kind, EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                             const void *Context, EFI_HANDLE *DispatchHandle,
                             const Registration &Entry) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::Register, Status)) return Status;
    if (Handler == nullptr || Context == nullptr || DispatchHandle == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    if (Kind == DispatchKind::PowerButton) {
      return Entry.PowerButtonContext.Phase >= EfiPowerButtonMax ? EFI_INVALID_PARAMETER
                                                                 : EFI_SUCCESS;
    }
    return Entry.SxContext.Type >= EfiMaximumSleepType || Entry.SxContext.Phase >= EfiMaximumPhase
               ? EFI_INVALID_PARAMETER
               : EFI_SUCCESS;
  }

  static EFI_STATUS UnRegister(DispatchKind Kind, EFI_HANDLE DispatchHandle) {
    const std::size_t Sequence = P().CallLog_.size();
    const EFI_STATUS Status = UnRegisterAnswer(Kind, DispatchHandle);
    P().Record(Sequence, std::string("UnRegister ") +
                             (Kind == DispatchKind::PowerButton ? "power-button" : "sx") +
                             Arrow(Status));
    return Status;
  }
  static EFI_STATUS UnRegisterAnswer(DispatchKind Kind, EFI_HANDLE DispatchHandle) {
    EFI_STATUS Status;
    if (P().Enter(PlatformCall::UnRegister, Status)) return Status;
    for (Registration &Entry : P().Registrations_) {
      if (&Entry == DispatchHandle && Entry.Kind == Kind && Entry.Active) {
        Entry.Active = false;
        return EFI_SUCCESS;
      }
    }
    return EFI_INVALID_PARAMETER;
  }

  static EFI_STATUS EFIAPI PowerButtonRegister(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *,
                                               EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                               EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT *Context,
                                               EFI_HANDLE *DispatchHandle) {
    return Register(DispatchKind::PowerButton, Handler, Context, DispatchHandle);
  }
  static EFI_STATUS EFIAPI PowerButtonUnRegister(const EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *,
                                                 EFI_HANDLE DispatchHandle) {
    return UnRegister(DispatchKind::PowerButton, DispatchHandle);
  }
  static EFI_STATUS EFIAPI SxRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                      EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                      const EFI_SMM_SX_REGISTER_CONTEXT *Context,
                                      EFI_HANDLE *DispatchHandle) {
    return Register(DispatchKind::Sx, Handler, Context, DispatchHandle);
  }
  static EFI_STATUS EFIAPI SxUnRegister(const EFI_SMM_SX_DISPATCH2_PROTOCOL *,
                                        EFI_HANDLE DispatchHandle) {
    return UnRegister(DispatchKind::Sx, DispatchHandle);
  }

  static EFI_STATUS EFIAPI OpenInterface(PlatformCommandService *Service,
                                         PlatformCommandInterface **Interface, UINTN Reserved) {
    EFI_STATUS Status;
    const std::size_t Sequence = P().CallLog_.size();
    P().TraceLookup(Sequence, Service);
    P().Opened_.push_back({Service == &P().CommandService_, Reserved, Sequence, EFI_SUCCESS, false});
    OpenedInterface &Entry = P().Opened_.back();
    if (P().Enter(PlatformCall::OpenInterface, Status)) {
      Entry.Injected = true;
    } else if (Interface == nullptr || Service != &P().CommandService_) {
      Status = EFI_INVALID_PARAMETER;
    } else {
      *Interface = &P().CommandInterface_;
      Status = EFI_SUCCESS;
    }
    Entry.Status = Status;
    P().Record(Sequence, "OpenInterface reserved " + std::to_string(Reserved) + Arrow(Status));
    return Status;
  }

  static EFI_STATUS EFIAPI SendCommand(VOID *CommandContext, PlatformCommand *Command) {
    EFI_STATUS Status;
    const std::size_t Sequence = P().CallLog_.size();
    if (Command == nullptr) {
      P().Enter(PlatformCall::SendCommand, Status);
      P().Record(Sequence, "SendCommand null" + Arrow(EFI_INVALID_PARAMETER));
      return EFI_INVALID_PARAMETER;
    }
    P().Commands_.push_back({Command->Code, Command->Argument,
                             CommandContext == &P().CommandCookie_, Sequence, EFI_SUCCESS, false});
    SentCommand &Entry = P().Commands_.back();
    if (P().Enter(PlatformCall::SendCommand, Status)) {
      Entry.Injected = true;
    } else if (auto It = P().CommandStatus_.find(Command->Code); It != P().CommandStatus_.end()) {
      Status = It->second;
      Entry.Injected = true;
    } else {
      Status = P().DefaultCommandStatus_;
      Entry.Injected = P().DefaultCommandStatusSet_;
    }
    Entry.Status = Status;
    P().Record(Sequence, "SendCommand " + Hex(Entry.Code) + " " + Hex(Entry.Argument) +
                             (Entry.ContextMatched ? "" : " (foreign context)") + Arrow(Status));
    return Status;
  }
};

const char *PlatformCallName(PlatformCall Call) {
  static const char *const Names[] = {
      "LocateProtocol",  "FreePool",          "GetVariable", "InSmm",
      "GetSmstLocation", "GetCapabilities",   "SmmAllocatePool", "SmmFreePool",
      "SmmLocateProtocol", "Register",        "UnRegister",  "OpenInterface",
      "SendCommand"};
  static_assert(std::size(Names) == static_cast<std::size_t>(PlatformCall::Count), "call names");
  const auto Index = static_cast<std::size_t>(Call);
  return Index < std::size(Names) ? Names[Index] : "?";
}

SimPlatform::SimPlatform(std::size_t SmramSize) : Pool_(SmramSize) {
  if (Current_ != nullptr) {
    std::abort();  // one platform at a time: the callbacks find it through Current_
  }
  Current_ = this;
  using C = Callbacks;

  const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  TablesMapSize_ = (sizeof(EntryTables) + Page - 1) / Page * Page;
  void *Map = mmap(nullptr, TablesMapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (Map == MAP_FAILED) std::abort();
  Tables_ = new (Map) EntryTables{};

  EFI_BOOT_SERVICES &Boot = Tables_->Boot;
  Boot.Hdr = {0x56524553544F4F42ull, (2u << 16) | 70u, sizeof(EFI_BOOT_SERVICES), 0, 0};
  for (std::size_t I = 0; I < BootSlots; I++) {
    SetSlotAt(&Boot, HeaderSize + 8 * I, C::UnsupportedStub(I));
  }
  C::Typed<BootAllocatePoolSlot, C::UnsupportedFor>(Boot.AllocatePool);
  Boot.FreePool = &C::FreePool;
  Boot.LocateProtocol = &C::LocateProtocol;

  EFI_RUNTIME_SERVICES &Runtime = Tables_->Runtime;
  Runtime.Hdr = {0x56524553544E5552ull, (2u << 16) | 70u, sizeof(EFI_RUNTIME_SERVICES), 0, 0};
  for (std::size_t I = 0; I < RuntimeSlots; I++) {
    SetSlotAt(&Runtime, HeaderSize + 8 * I, C::UnsupportedStub(BootSlots + I));
  }
  Runtime.GetVariable = &C::GetVariable;

  EFI_SYSTEM_TABLE &System = Tables_->System;
  System.Hdr = {0x5453595320494249ull, (2u << 16) | 70u, sizeof(EFI_SYSTEM_TABLE), 0, 0};
  System.BootServices = &Boot;
  System.RuntimeServices = &Runtime;

  Smst_.Hdr = {0x54534D53ull, (1u << 16) | 80u, sizeof(EFI_SMM_SYSTEM_TABLE2), 0, 0};
  {
    std::size_t S = SmstStubBase;
    auto Stub = [&](auto &Slot) { SetSlot(Slot, C::UnsupportedStub(S++)); };
    Stub(Smst_.SmmInstallConfigurationTable);
    Stub(Smst_.SmmIo.MemRead);
    Stub(Smst_.SmmIo.MemWrite);
    Stub(Smst_.SmmIo.IoRead);
    Stub(Smst_.SmmIo.IoWrite);
    Stub(Smst_.SmmAllocatePages);
    Stub(Smst_.SmmFreePages);
    Stub(Smst_.SmmStartupThisAp);
    Stub(Smst_.SmmInstallProtocolInterface);
    Stub(Smst_.SmmUninstallProtocolInterface);
    Stub(Smst_.SmmHandleProtocol);
    Stub(Smst_.SmmRegisterProtocolNotify);
    Stub(Smst_.SmmLocateHandle);
    Stub(Smst_.SmiManage);
    Stub(Smst_.SmiHandlerRegister);
    Stub(Smst_.SmiHandlerUnRegister);
  }
  Smst_.SmmAllocatePool = &C::SmmAllocatePool;
  Smst_.SmmFreePool = &C::SmmFreePool;
  Smst_.SmmLocateProtocol = &C::SmmLocateProtocol;
  Smst_.NumberOfCpus = 1;

  SmmBase2_.InSmm = &C::InSmm;
  SmmBase2_.GetSmstLocation = &C::GetSmstLocation;

  C::Typed<OtherStubBase + 0, C::UnsupportedFor>(SmmAccess2_.Open);
  C::Typed<OtherStubBase + 1, C::UnsupportedFor>(SmmAccess2_.Close);
  C::Typed<OtherStubBase + 2, C::UnsupportedFor>(SmmAccess2_.Lock);
  SmmAccess2_.GetCapabilities = &C::GetCapabilities;
  SmmAccess2_.LockState = TRUE;
  SmmAccess2_.OpenState = FALSE;

  PowerButton_.Register = &C::PowerButtonRegister;
  PowerButton_.UnRegister = &C::PowerButtonUnRegister;
  Sx_.Register = &C::SxRegister;
  Sx_.UnRegister = &C::SxUnRegister;

  CommandService_.OpenInterface = &C::OpenInterface;
  CommandInterface_.CommandContext = &CommandCookie_;
  SetSlot(CommandInterface_.Opaque1, C::UnsupportedStub(OtherStubBase + 3));
  SetSlot(CommandInterface_.Opaque2, C::UnsupportedStub(OtherStubBase + 4));
  SetSlot(CommandInterface_.Opaque3, C::UnsupportedStub(OtherStubBase + 5));
  SetSlot(CommandInterface_.Opaque4, C::UnsupportedStub(OtherStubBase + 6));
  CommandInterface_.SendCommand = &C::SendCommand;

  SmramMap_.push_back(SmramRegionDescriptor());
  PublishCommandService();
}

SimPlatform::~SimPlatform() {
  munmap(Tables_, TablesMapSize_);
  Current_ = nullptr;
}

void *SimPlatform::ProtocolInterface(SimProtocol Protocol) {
  switch (Protocol) {
    case SimProtocol::SmmBase2: return &SmmBase2_;
    case SimProtocol::SmmAccess2: return &SmmAccess2_;
    case SimProtocol::PowerButtonDispatch: return &PowerButton_;
    case SimProtocol::SxDispatch: return &Sx_;
    case SimProtocol::VariableArch: return nullptr;
  }
  return nullptr;
}

void SimPlatform::Install(SimProtocol Protocol) {
  Installed_[static_cast<std::size_t>(Protocol)] = true;
}
void SimPlatform::Uninstall(SimProtocol Protocol) {
  Installed_[static_cast<std::size_t>(Protocol)] = false;
}
bool SimPlatform::Installed(SimProtocol Protocol) const {
  return Installed_[static_cast<std::size_t>(Protocol)];
}

bool SimPlatform::HasProtocol(const EFI_GUID &Guid, bool Smm) const {
  for (std::size_t I = 0; I < SimProtocolCount; I++) {
    if (Protocols[I].Smm == Smm && Installed_[I] && published::Same(Guid, *Protocols[I].Guid)) {
      return true;
    }
  }
  return false;
}

std::string SimPlatform::BlockName(const void *Address) const {
  // Pool blocks are numbered in allocation order, so traces compare across runs.
  if (Address == nullptr) return "null";
  std::size_t Number = 0;
  for (const void *Block : AllocatedBlocks_) {
    Number++;
    if (Block == Address) return "block " + std::to_string(Number);
  }
  return Hex(reinterpret_cast<std::uintptr_t>(Address));
}

void SimPlatform::Record(std::size_t Sequence, const std::string &Text) {
  if (Tracing_) Trace_.push_back({Sequence, Text});
}

void SimPlatform::TraceLookup(std::size_t Sequence, const void *Service) {
  // The module reads the table itself; the service it hands to OpenInterface
  // shows which entry it found.
  if (!Tracing_) return;
  std::string Text = "configuration table " + published::GuidText(published::Guid(published::CommandService));
  for (std::size_t I = 0; I < ConfigTable_.size(); I++) {
    if (ConfigTable_[I].VendorTable == Service) {
      Text += " -> entry " + std::to_string(I + 1) + " of " + std::to_string(ConfigTable_.size());
      Record(Sequence, Text);
      return;
    }
  }
  Record(Sequence, Text + " -> not an entry of the table");
}

EFI_SMRAM_DESCRIPTOR SimPlatform::SmramRegionDescriptor() const {
  // Closed and cacheable; the module looks only at CpuStart and PhysicalSize.
  return {Pool_.RegionStart(), Pool_.RegionStart(), Pool_.RegionSize(), 0x2 | 0x8};
}

void SimPlatform::SetSetupVariable(std::size_t Size, UINT8 OptionByte) {
  std::vector<std::uint8_t> Data(Size, 0);
  if (Size > SetupOptionOffset) Data[SetupOptionOffset] = OptionByte;
  // Non-volatile, boot-service and runtime access.
  Variables_.Set(u"Setup", published::Guid(published::SetupVendor), std::move(Data), 0x7);
}

void SimPlatform::RemoveSetupVariable() {
  Variables_.Remove(u"Setup", published::Guid(published::SetupVendor));
}

void SimPlatform::SyncConfigurationTable() {
  Smst_.NumberOfTableEntries = ConfigTable_.size();
  Smst_.SmmConfigurationTable = ConfigTable_.empty() ? nullptr : ConfigTable_.data();
}

void SimPlatform::ClearConfigurationTable() {
  ConfigTable_.clear();
  SyncConfigurationTable();
}

void SimPlatform::AddConfigurationEntry(const EFI_GUID &Guid, void *Table) {
  ConfigTable_.push_back({Guid, Table});
  SyncConfigurationTable();
}

void SimPlatform::AddFillerEntries(std::size_t Count) {
  // Deterministic GUIDs spread over all 16 bytes, as unrelated tables' GUIDs
  // are; none can equal the service's, whose first byte is 0xD5.
  std::uint64_t State = 0x9E3779B97F4A7C15ull + ConfigTable_.size();
  for (std::size_t I = 0; I < Count; I++) {
    EFI_GUID Guid;
    std::uint8_t Bytes[16];
    for (std::uint8_t &Byte : Bytes) {
      State = State * 6364136223846793005ull + 1442695040888963407ull;
      Byte = static_cast<std::uint8_t>(State >> 56);
    }
    if (Bytes[0] == 0xD5) Bytes[0] = 0x5D;
    std::memcpy(&Guid, Bytes, 16);
    ConfigTable_.push_back({Guid, &Smst_});
  }
  SyncConfigurationTable();
}

void SimPlatform::PublishCommandService() {
  AddConfigurationEntry(published::Guid(published::CommandService), &CommandService_);
}

void SimPlatform::PlaceCommandService(std::size_t Position) {
  ClearConfigurationTable();
  AddFillerEntries(Position > 0 ? Position - 1 : 0);
  PublishCommandService();
}

std::size_t SimPlatform::ActiveRegistrations() const {
  std::size_t Count = 0;
  for (const Registration &Entry : Registrations_) Count += Entry.Active ? 1 : 0;
  return Count;
}

std::vector<EFI_STATUS> SimPlatform::RaisePowerButton(EFI_POWER_BUTTON_PHASE Phase) {
  std::vector<EFI_STATUS> Results;
  const std::size_t Count = Registrations_.size();
  for (std::size_t I = 0; I < Count; I++) {
    Registration &Entry = Registrations_[I];
    if (Entry.Active && Entry.Kind == DispatchKind::PowerButton &&
        Entry.PowerButtonContext.Phase == Phase) {
      EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Comm = Entry.PowerButtonContext;
      UINTN CommSize = sizeof Comm;
      Results.push_back(Entry.Handler(&Entry, &Entry.PowerButtonContext, &Comm, &CommSize));
    }
  }
  return Results;
}

std::vector<EFI_STATUS> SimPlatform::RaiseSx(EFI_SLEEP_TYPE Type, EFI_SLEEP_PHASE Phase) {
  std::vector<EFI_STATUS> Results;
  const std::size_t Count = Registrations_.size();
  for (std::size_t I = 0; I < Count; I++) {
    Registration &Entry = Registrations_[I];
    if (Entry.Active && Entry.Kind == DispatchKind::Sx && Entry.SxContext.Type == Type &&
        Entry.SxContext.Phase == Phase) {
      EFI_SMM_SX_REGISTER_CONTEXT Comm = Entry.SxContext;
      UINTN CommSize = sizeof Comm;
      Results.push_back(Entry.Handler(&Entry, &Entry.SxContext, &Comm, &CommSize));
    }
  }
  return Results;
}

void SimPlatform::FailCall(PlatformCall Call, std::size_t Nth, EFI_STATUS Status) {
  Faults_.push_back({Call, Nth, Status});
}

bool SimPlatform::Enter(PlatformCall Call, EFI_STATUS &Status) {
  const std::size_t Count = ++CallCounts_[static_cast<std::size_t>(Call)];
  CallLog_.push_back(Call);
  for (const Fault &F : Faults_) {
    if (F.Call == Call && (F.Nth == 0 || F.Nth == Count)) {
      Status = F.Status;
      InjectedCalls_++;
      return true;
    }
  }
  return false;
}

void SimPlatform::PoisonEntryServices() {
  using C = Callbacks;
  EFI_BOOT_SERVICES &Boot = Tables_->Boot;
  EFI_RUNTIME_SERVICES &Runtime = Tables_->Runtime;
  for (std::size_t I = 0; I < BootSlots; I++) {
    SetSlotAt(&Boot, HeaderSize + 8 * I, C::PoisonedStub(I));
  }
  for (std::size_t I = 0; I < RuntimeSlots; I++) {
    SetSlotAt(&Runtime, HeaderSize + 8 * I, C::PoisonedStub(BootSlots + I));
  }
  C::Typed<BootAllocatePoolSlot, C::PoisonedFor>(Boot.AllocatePool);
  C::Typed<BootFreePoolSlot, C::PoisonedFor>(Boot.FreePool);
  C::Typed<BootLocateProtocolSlot, C::PoisonedFor>(Boot.LocateProtocol);
  C::Typed<BootSlots + RuntimeGetVariableSlot, C::PoisonedFor>(Runtime.GetVariable);
  Boot.Hdr.Signature = Runtime.Hdr.Signature = 0xDEADDEADDEADDEADull;
  constexpr std::size_t B = PoisonProtocolBase;
  C::Typed<B + 0, C::PoisonedFor>(SmmBase2_.InSmm);
  C::Typed<B + 1, C::PoisonedFor>(SmmBase2_.GetSmstLocation);
  C::Typed<B + 2, C::PoisonedFor>(SmmAccess2_.Open);
  C::Typed<B + 3, C::PoisonedFor>(SmmAccess2_.Close);
  C::Typed<B + 4, C::PoisonedFor>(SmmAccess2_.Lock);
  C::Typed<B + 5, C::PoisonedFor>(SmmAccess2_.GetCapabilities);
  C::Typed<B + 6, C::PoisonedFor>(PowerButton_.Register);
  C::Typed<B + 7, C::PoisonedFor>(PowerButton_.UnRegister);
  C::Typed<B + 8, C::PoisonedFor>(Sx_.Register);
  C::Typed<B + 9, C::PoisonedFor>(Sx_.UnRegister);
}

void SimPlatform::ProtectEntryTables() {
  if (mprotect(Tables_, TablesMapSize_, PROT_NONE) != 0) std::abort();
}
