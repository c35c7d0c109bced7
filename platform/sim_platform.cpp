// The platform's construction (tables, protocols and their callbacks wired
// together), the Setup variable, fault injection and call accounting.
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
#include "platform/sim_callbacks.h"
#include "platform/status_name.h"

SimPlatform *SimPlatform::Current_ = nullptr;

// The names stand in enumerator order, one for each call before Count. The assertion below catches
// a missing or extra name but not two that are swapped, so a new enumerator needs its name at the
// same position.
const char *PlatformCallName(PlatformCall Call) {
  static const char *const Names[] = {
      "LocateProtocol",  "FreePool",          "GetVariable", "InSmm",
      "GetSmstLocation", "GetCapabilities",   "SmmAllocatePool", "SmmFreePool",
      "SmmLocateProtocol", "Register",        "UnRegister",  "OpenInterface",
      "SendCommand"};
  static_assert(std::size(Names) == static_cast<std::size_t>(PlatformCall::Count), "call names");
  const auto Index = static_cast<std::size_t>(Call);
  // Count itself, or a value cast from outside the enumeration, gives "?" instead of reading past
  // the array.
  return Index < std::size(Names) ? Names[Index] : "?";
}

SimPlatform::SimPlatform(std::size_t SmramSize) : Pool_(SmramSize) {
  if (Current_ != nullptr) {
    // One platform at a time: the callbacks find it through Current_. The death
    // test that shows it aborts in a child, which writes no coverage profile.
    std::abort();
  }
  Current_ = this;
  using C = Callbacks;

  const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 800 bytes would take 4096 and 4097 would take
  // 8192. Page protection works on whole pages, so the tables need a mapping that holds nothing
  // else.
  TablesMapSize_ = (sizeof(EntryTables) + Page - 1) / Page * Page;
  void *Map = mmap(nullptr, TablesMapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (Map == MAP_FAILED) std::abort();  // not reached in tests: a one-page mapping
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
    // Numbers continue after the boot slots, so runtime slot 0 is stub BootSlots and the two
    // tables share no stub number.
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
    // S advances with each use, so the order of the lines below fixes the numbers: MemRead gets
    // SmstStubBase + 1. Inserting or moving a line renumbers those after it.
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
  // The context is the address of a member of this platform, so it stays the same for the
  // platform's whole life.
  CommandInterface_.CommandContext = &CommandCookie_;
  // Continues the numbering that SmmAccess2_ began above with 0 to 2.
  SetSlot(CommandInterface_.Opaque1, C::UnsupportedStub(OtherStubBase + 3));
  SetSlot(CommandInterface_.Opaque2, C::UnsupportedStub(OtherStubBase + 4));
  SetSlot(CommandInterface_.Opaque3, C::UnsupportedStub(OtherStubBase + 5));
  SetSlot(CommandInterface_.Opaque4, C::UnsupportedStub(OtherStubBase + 6));
  CommandInterface_.SendCommand = &C::SendCommand;

  SmramMap_.push_back(SmramRegionDescriptor());
  PublishCommandService();
}

SimPlatform::~SimPlatform() {
  // Pointers to the three tables dangle from here on. Unmapping needs no access to the pages, so
  // it also works after ProtectEntryTables.
  munmap(Tables_, TablesMapSize_);
  // Lets the next platform be constructed; until then its constructor would abort.
  Current_ = nullptr;
}

std::string SimPlatform::BlockName(const void *Address) const {
  // Pool blocks are numbered in allocation order, so traces compare across runs.
  if (Address == nullptr) return "null";
  std::size_t Number = 0;
  for (const void *Block : AllocatedBlocks_) {
    Number++;
    // Only the start of a block matches; a pointer into its middle falls through to the
    // hexadecimal form. The pool never hands out an address twice, so the number is unambiguous.
    if (Block == Address) return "block " + std::to_string(Number);
  }
  return Hex(reinterpret_cast<std::uintptr_t>(Address));
}

void SimPlatform::Record(std::size_t Sequence, const std::string &Text) {
  Trace_.push_back({Sequence, Text});
}

EFI_SMRAM_DESCRIPTOR SimPlatform::SmramRegionDescriptor() const {
  // Closed and cacheable; the module looks only at CpuStart and PhysicalSize.
  return {Pool_.RegionStart(), Pool_.RegionStart(), Pool_.RegionSize(), 0x2 | 0x8};
}

void SimPlatform::SetSetupVariable(std::size_t Size, UINT8 OptionByte) {
  std::vector<std::uint8_t> Data(Size, 0);
  // The size must exceed the offset: with the option at 5261, 5262 bytes is the shortest variable
  // that carries it, and 5261 bytes stay all zero.
  if (Size > SetupOptionOffset) Data[SetupOptionOffset] = OptionByte;
  // Non-volatile, boot-service and runtime access.
  Variables_.Set(u"Setup", published::Guid(published::SetupVendor), std::move(Data), 0x7);
}

void SimPlatform::RemoveSetupVariable() {
  Variables_.Remove(u"Setup", published::Guid(published::SetupVendor));
}

void SimPlatform::FailCall(PlatformCall Call, std::size_t Nth, EFI_STATUS Status) {
  // Rules add up and the earliest match wins: after a rule with Nth 0, a later one for the second
  // call of the same service has no effect until ClearFaults.
  Faults_.push_back({Call, Nth, Status});
}

bool SimPlatform::Enter(PlatformCall Call, EFI_STATUS &Status) {
  // Counting before the comparison makes the first call number 1. Calls that are made to fail are
  // counted and logged like the others.
  const std::size_t Count = ++CallCounts_[static_cast<std::size_t>(Call)];
  CallLog_.push_back(Call);
  for (const Fault &F : Faults_) {
    if (F.Call == Call && (F.Nth == 0 || F.Nth == Count)) {
      // Status is written only when a rule applies; on false the caller's value is left as it was.
      Status = F.Status;
      InjectedCalls_++;
      return true;
    }
  }
  return false;
}
