// A small working UEFI/PI SMM platform for running the module on the host: the
// system table with boot and runtime services, SMM Base2 and SMM Access2, an
// SMST whose pool lives in a simulated SMRAM region, the power-button and Sx
// child dispatchers, and the platform command service in the SMST configuration
// table.
//
// Every callback uses the Microsoft x64 convention (EFIAPI), so the host build
// of the module and a loaded image call it alike. Callbacks find the platform
// through a static pointer: only one SimPlatform may be live at a time.
// Services the module does not use are stubs that answer EFI_UNSUPPORTED and
// record the call. Every service the module uses can be made to fail on demand
// (FailCall), and every protocol can be left out (Uninstall).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "notifier/platform_command.h"
#include "platform/smram_pool.h"
#include "platform/variable_store.h"
#include "uefi/smm_access2.h"
#include "uefi/smm_base2.h"
#include "uefi/smm_dispatch2.h"
#include "uefi/system_table.h"

// The platform calls that the module makes and that FailCall can fail. Register
// counts the calls of both dispatch protocols together.
enum class PlatformCall : std::size_t {
  LocateProtocol,
  FreePool,
  GetVariable,
  InSmm,
  GetSmstLocation,
  GetCapabilities,
  SmmAllocatePool,
  SmmFreePool,
  SmmLocateProtocol,
  Register,
  UnRegister,
  OpenInterface,
  SendCommand,
  Count
};
const char *PlatformCallName(PlatformCall Call);

// SmmBase2, SmmAccess2 and VariableArch are in the boot-services protocol
// database, the two dispatch protocols in the SMM one. VariableArch has no
// interface (its lookup gives null): it only says that variable services work.
enum class SimProtocol { SmmBase2, SmmAccess2, PowerButtonDispatch, SxDispatch, VariableArch };
inline constexpr std::size_t SimProtocolCount = 5;

enum class DispatchKind { PowerButton, Sx };

// One Register call, with the register context as it was during the call.
struct Registration {
  DispatchKind Kind;
  EFI_SMM_HANDLER_ENTRY_POINT2 Handler;
  EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT PowerButtonContext;  // Kind == PowerButton
  EFI_SMM_SX_REGISTER_CONTEXT SxContext;                     // Kind == Sx
  std::size_t Sequence;  // position among all platform calls (in CallLog)
  EFI_STATUS Status;     // what Register answered
  bool Injected;         // Status came from FailCall
  bool Active;           // registered and not unregistered since
};

// One SendCommand call.
struct SentCommand {
  UINT32 Code;
  UINT32 Argument;
  bool ContextMatched;  // CommandContext was the one OpenInterface handed out
  std::size_t Sequence;
  EFI_STATUS Status;    // what SendCommand answered
  bool Injected;        // Status came from FailCall or SetCommandStatus
};

// One OpenInterface call.
struct OpenedInterface {
  bool ServiceMatched;  // the service record itself was passed as the first argument
  UINTN Reserved;
  std::size_t Sequence;
  EFI_STATUS Status;  // what OpenInterface answered
  bool Injected;      // Status came from FailCall
};

// One line of the service-call trace: what the module called, with its
// arguments and the status it got.
struct TraceRecord {
  std::size_t Sequence;  // position among all platform calls (in CallLog)
  std::string Text;      // e.g. "LocateProtocol EFI_SMM_BASE2_PROTOCOL -> EFI_SUCCESS"
};

class SimPlatform {
 public:
  static constexpr std::size_t DefaultSmramSize = 1 << 20;

  // All four protocols installed, in SMM, the command service published as the
  // only configuration-table entry, no variables.
  explicit SimPlatform(std::size_t SmramSize = DefaultSmramSize);
  ~SimPlatform();
  SimPlatform(const SimPlatform &) = delete;
  SimPlatform &operator=(const SimPlatform &) = delete;

  // The live platform, or null.
  static SimPlatform *Current() { return Current_; }

  EFI_SYSTEM_TABLE *SystemTable() { return &Tables_->System; }
  EFI_BOOT_SERVICES *BootServices() { return &Tables_->Boot; }
  EFI_RUNTIME_SERVICES *RuntimeServices() { return &Tables_->Runtime; }
  EFI_SMM_SYSTEM_TABLE2 *Smst() { return &Smst_; }
  EFI_SMM_BASE2_PROTOCOL *SmmBase2() { return &SmmBase2_; }
  EFI_SMM_ACCESS2_PROTOCOL *SmmAccess2() { return &SmmAccess2_; }

  // ---- Protocols ------------------------------------------------------------
  void Install(SimProtocol Protocol);
  // Whether Guid is installed in the SMM protocol database (Smm) or the
  // boot-services one, as the SMM core sees them when it dispatches. Neither a
  // call nor a trace record.
  bool HasProtocol(const EFI_GUID &Guid, bool Smm) const;
  // The protocol is no longer found: its lookup answers EFI_NOT_FOUND.
  void Uninstall(SimProtocol Protocol);
  bool Installed(SimProtocol Protocol) const;

  // ---- SMM Base2 ------------------------------------------------------------
  // Outside SMM, InSmm answers FALSE and GetSmstLocation EFI_UNSUPPORTED.
  void SetInSmm(bool InSmm) { InSmm_ = InSmm; }

  // ---- SMRAM ----------------------------------------------------------------
  SmramPool &Pool() { return Pool_; }
  const SmramPool &Pool() const { return Pool_; }
  // The descriptor covering the simulated SMRAM region.
  EFI_SMRAM_DESCRIPTOR SmramRegionDescriptor() const;
  // The map GetCapabilities reports; by default the region's descriptor alone.
  void SetSmramMap(std::vector<EFI_SMRAM_DESCRIPTOR> Map) { SmramMap_ = std::move(Map); }
  const std::vector<EFI_SMRAM_DESCRIPTOR> &SmramMap() const { return SmramMap_; }
  // GetCapabilities reports (and writes, as zeros) this many bytes after the
  // descriptors, for maps whose size is not a multiple of the record size.
  void SetSmramMapSlack(std::size_t Bytes) { SmramMapSlack_ = Bytes; }
  // The memory types that SmmAllocatePool was asked for, in order.
  const std::vector<EFI_MEMORY_TYPE> &AllocationTypes() const { return AllocationTypes_; }

  // ---- Variables --------------------------------------------------------------
  VariableStore &Variables() { return Variables_; }
  // A "Setup" variable of Size zero bytes whose option byte (offset 5261) is
  // OptionByte when the variable is long enough to hold it. GetVariable fills
  // the caller's buffer past the data it writes with 0x01 (VariableStore).
  void SetSetupVariable(std::size_t Size, UINT8 OptionByte);
  void RemoveSetupVariable();

  // ---- SMST configuration table -----------------------------------------------
  void ClearConfigurationTable();
  void AddConfigurationEntry(const EFI_GUID &Guid, void *Table);
  // Count entries with GUIDs that are not the command service's.
  void AddFillerEntries(std::size_t Count);
  // Appends the command service's entry.
  void PublishCommandService();
  // Rebuilds the table with the command service at the 1-based Position,
  // preceded by filler entries.
  void PlaceCommandService(std::size_t Position);
  const std::vector<EFI_CONFIGURATION_TABLE> &ConfigurationTable() const { return ConfigTable_; }

  // ---- Platform command service -----------------------------------------------
  PlatformCommandService *CommandService() { return &CommandService_; }
  PlatformCommandInterface *CommandInterface() { return &CommandInterface_; }
  void SetCommandStatus(UINT32 Code, EFI_STATUS Status) { CommandStatus_[Code] = Status; }
  void SetDefaultCommandStatus(EFI_STATUS Status) {
    DefaultCommandStatus_ = Status;
    DefaultCommandStatusSet_ = true;
  }
  const std::vector<SentCommand> &Commands() const { return Commands_; }
  const std::vector<OpenedInterface> &OpenedInterfaces() const { return Opened_; }

  // ---- Dispatchers --------------------------------------------------------------
  // The handlers that Register accepted, in order.
  const std::deque<Registration> &Registrations() const { return Registrations_; }
  // Every Register call, accepted or not, in order.
  const std::vector<Registration> &RegisterCalls() const { return RegisterCalls_; }
  std::size_t ActiveRegistrations() const;
  // Raises the SMI: calls every active handler registered for it, in the order
  // of registration, and gives their statuses (empty when none is registered).
  std::vector<EFI_STATUS> RaisePowerButton(EFI_POWER_BUTTON_PHASE Phase = EfiPowerButtonEntry);
  std::vector<EFI_STATUS> RaiseSx(EFI_SLEEP_TYPE Type, EFI_SLEEP_PHASE Phase = SxEntry);

  // ---- Boot services FreePool -----------------------------------------------------
  // Every pointer given to the boot-services FreePool, null included.
  const std::vector<void *> &BootFreePoolCalls() const { return BootFreed_; }

  // ---- Faults and call accounting ----------------------------------------------------
  // The Nth call (1-based, counted from the platform's creation) of Call answers
  // Status without any effect (a failed lookup writes a null interface; a failed
  // InSmm writes FALSE). Nth 0 fails every call.
  void FailCall(PlatformCall Call, std::size_t Nth, EFI_STATUS Status);
  void ClearFaults() { Faults_.clear(); }
  std::size_t CallCount(PlatformCall Call) const {
    return CallCounts_[static_cast<std::size_t>(Call)];
  }
  // Every call the module made to a used service, in order.
  const std::vector<PlatformCall> &CallLog() const { return CallLog_; }

  // ---- Trace ----------------------------------------------------------------------------
  // While on, every call of a used service adds a record, in call order.
  void SetTracing(bool On) { Tracing_ = On; }
  const std::vector<TraceRecord> &Trace() const { return Trace_; }
  // Calls of stub services, by name ("BootServices.AllocatePages", ...).
  const std::vector<std::string> &UnsupportedCalls() const { return UnsupportedCalls_; }

  // ---- Poisoning ------------------------------------------------------------------------
  // Replaces every member of the boot and runtime services tables, of SMM
  // Base2 and SMM Access2 and of both dispatch protocols with stubs that record
  // the call (PoisonedCalls) and answer EFI_UNSUPPORTED. Meant for after the
  // entry point has returned: the handlers may then use only the SMST and the
  // command service.
  void PoisonEntryServices();
  const std::vector<std::string> &PoisonedCalls() const { return PoisonedCalls_; }
  // Makes the page holding the system table and the boot and runtime services
  // tables inaccessible: any read of them faults.
  void ProtectEntryTables();

 private:
  struct Callbacks;
  friend struct Callbacks;

  // The system table and the boot and runtime services tables share one page of
  // their own, so that ProtectEntryTables can take them away.
  struct EntryTables {
    EFI_SYSTEM_TABLE System;
    EFI_BOOT_SERVICES Boot;
    EFI_RUNTIME_SERVICES Runtime;
  };

  struct Fault {
    PlatformCall Call;
    std::size_t Nth;
    EFI_STATUS Status;
  };

  // Counts the call; gives true and the status when a fault applies to it.
  bool Enter(PlatformCall Call, EFI_STATUS &Status);
  // Adds a trace record for the call at Sequence; callers check that tracing is on.
  void Record(std::size_t Sequence, const std::string &Text);
  // Records which configuration-table entry holds Service, the module's
  // lookup of the command service.
  void TraceLookup(std::size_t Sequence, const void *Service);
  // "block N" for the Nth SMRAM pool block handed out, "null", or the address.
  std::string BlockName(const void *Address) const;
  void SyncConfigurationTable();
  void *ProtocolInterface(SimProtocol Protocol);

  static SimPlatform *Current_;

  EntryTables *Tables_ = nullptr;
  std::size_t TablesMapSize_ = 0;
  EFI_SMM_SYSTEM_TABLE2 Smst_{};
  EFI_SMM_BASE2_PROTOCOL SmmBase2_{};
  EFI_SMM_ACCESS2_PROTOCOL SmmAccess2_{};
  EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL PowerButton_{};
  EFI_SMM_SX_DISPATCH2_PROTOCOL Sx_{};
  PlatformCommandService CommandService_{};
  PlatformCommandInterface CommandInterface_{};
  UINT64 CommandCookie_ = 0;

  std::array<bool, SimProtocolCount> Installed_{true, true, true, true, true};
  bool InSmm_ = true;
  SmramPool Pool_;
  std::vector<EFI_SMRAM_DESCRIPTOR> SmramMap_;
  std::size_t SmramMapSlack_ = 0;
  std::vector<EFI_MEMORY_TYPE> AllocationTypes_;
  VariableStore Variables_;
  std::vector<EFI_CONFIGURATION_TABLE> ConfigTable_;
  std::map<UINT32, EFI_STATUS> CommandStatus_;
  bool DefaultCommandStatusSet_ = false;
  EFI_STATUS DefaultCommandStatus_ = EFI_SUCCESS;
  std::vector<SentCommand> Commands_;
  std::vector<OpenedInterface> Opened_;
  std::deque<Registration> Registrations_;
  std::vector<Registration> RegisterCalls_;
  std::vector<void *> BootFreed_;

  std::vector<Fault> Faults_;
  std::array<std::size_t, static_cast<std::size_t>(PlatformCall::Count)> CallCounts_{};
  std::vector<PlatformCall> CallLog_;
  std::vector<std::string> UnsupportedCalls_;
  std::vector<std::string> PoisonedCalls_;
  std::vector<const void *> AllocatedBlocks_;  // in allocation order
  std::size_t InjectedCalls_ = 0;  // calls that FailCall failed
  bool Tracing_ = false;
  std::vector<TraceRecord> Trace_;
};
