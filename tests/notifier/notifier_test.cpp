// The notifier's host build on the simulated platform: start-up, entry status
// and clean-up, set-up and registrations, and the handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "notifier/entry.h"
#include "notifier/guid.h"
#include "notifier/handlers.h"
#include "notifier/jump_context.h"
#include "notifier/platform_command.h"
#include "notifier/pool.h"
#include "notifier/services.h"
#include "notifier/setup.h"
#include "platform/sim_platform.h"
#include "platform/status_name.h"
#include "tests/support/module_state.h"

namespace {

// Each test gets a new fixture object. P's initializer runs before the constructor body and P is
// destroyed after the destructor body, so the module's global variables are reset both times while
// a platform exists, and nothing a test leaves in them reaches the next one.
class HostNotifier : public ::testing::Test {
 protected:
  HostNotifier() { ResetModuleState(); }
  ~HostNotifier() override { ResetModuleState(); }

  EFI_STATUS Entry() { return NotifierEntry(P.get(), P->SystemTable()); }
  // The commands sent so far as {code, argument} pairs.
  std::vector<std::pair<UINT32, UINT32>> Sent() const {
    std::vector<std::pair<UINT32, UINT32>> Result;
    for (const SentCommand &C : P->Commands()) Result.emplace_back(C.Code, C.Argument);
    return Result;
  }

  // A new platform and load-time module state, for the next row of a table.
  void Fresh() {
    // Module variables can still point into the old platform, so they are reset before it goes.
    // The explicit P.reset() destroys it before the next one is constructed; assigning directly
    // would leave two platforms alive for a moment.
    ResetModuleState();
    P.reset();
    P = std::make_unique<SimPlatform>();
  }

  std::unique_ptr<SimPlatform> P = std::make_unique<SimPlatform>();
};

using Commands = std::vector<std::pair<UINT32, UINT32>>;
// Sent() keeps the sending order and vectors compare position by position, so these lists fix the
// order of the commands as well as their number.
const Commands PowerEventOnly = {{0x34, 1}};
const Commands PreThenPowerEvent = {{0x35, 0}, {0x34, 1}};

// ---- Start-up and entry ------------------------------------------------------

TEST_F(HostNotifier, StartupRecordsServicesAndTheSmramRangeList) {
  ASSERT_EQ(Entry(), EFI_SUCCESS);
  EXPECT_EQ(ModuleBootServices, P->BootServices());
  EXPECT_EQ(ModuleRuntimeServices, P->RuntimeServices());
  EXPECT_EQ(ModuleSmmBase2, P->SmmBase2());
  EXPECT_EQ(ModuleSmst, P->Smst());
  // These two checks are assertions because the memcmp below reads 32 bytes through SmramRanges;
  // without a live block for at least one descriptor the test has to stop here.
  ASSERT_EQ(SmramRangeCount, 1u);
  ASSERT_TRUE(P->Pool().IsLiveBlock(SmramRanges));
  EXPECT_EQ(P->Pool().BlockSize(SmramRanges), 32u);
  EXPECT_EQ(std::memcmp(SmramRanges, P->SmramMap().data(), 32), 0);
  EXPECT_EQ(P->Pool().LiveBlocks(), 1u);
  EXPECT_EQ(P->AllocationTypes(), std::vector<EFI_MEMORY_TYPE>{EfiRuntimeServicesData});
  // The whole entry path, in order.
  using C = PlatformCall;
  // The first six calls belong to the start-up list, where GetCapabilities runs once to learn the
  // size and again to fill the block allocated in between. The rest is the set-up, from reading
  // the variable to the four registrations. The logs are compared whole, so an added, dropped or
  // reordered call in the entry path means updating this list.
  const std::vector<PlatformCall> Expected = {
      C::LocateProtocol, C::GetSmstLocation, C::LocateProtocol,    C::GetCapabilities,
      C::SmmAllocatePool, C::GetCapabilities, C::GetVariable,      C::LocateProtocol,
      C::InSmm,          C::GetSmstLocation, C::SmmLocateProtocol, C::Register,
      C::SmmLocateProtocol, C::Register,     C::Register,          C::Register};
  EXPECT_EQ(P->CallLog(), Expected);
  EXPECT_TRUE(P->UnsupportedCalls().empty());
}

TEST_F(HostNotifier, StartupCountsWholeDescriptorsOnly) {
  const EFI_SMRAM_DESCRIPTOR Other = {0x10000, 0x10000, 0x1000, 0};
  struct Case {
    const char *What;
    std::size_t Descriptors;
    std::size_t Slack;
    UINTN Count;
  };
  // A descriptor is 32 bytes, and the count is the reported size divided by 32, rounded down. One
  // descriptor with 16 bytes of slack gives 48 bytes and a count of 1; two with 31 give 95 bytes
  // and a count of 2. The block still has the full reported size, slack included.
  const Case Cases[] = {
      {"one descriptor", 1, 0, 1},
      {"two descriptors", 2, 0, 2},
      {"16 bytes over", 1, 16, 1},
      {"31 bytes over", 2, 31, 2},
      {"empty map", 0, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Fresh();
    std::vector<EFI_SMRAM_DESCRIPTOR> Map;
    if (C.Descriptors > 1) Map.push_back(Other);
    if (C.Descriptors > 0) Map.push_back(P->SmramRegionDescriptor());
    P->SetSmramMap(Map);
    P->SetSmramMapSlack(C.Slack);
    // Calling the start-up list directly keeps the set-up and the entry's clean-up out of the
    // result.
    RunStartupList(nullptr, P->SystemTable());
    EXPECT_EQ(SmramRangeCount, C.Count);
    EXPECT_EQ(P->Pool().BlockSize(SmramRanges), C.Descriptors * 32 + C.Slack);
  }
}

TEST_F(HostNotifier, StartupWithoutProtocolsRecordsNoRanges) {
  struct Case {
    const char *What;
    SimProtocol Missing;
    bool HasSmst;
  };
  // The lookups build on each other: without SMM Base2 there is no SMST and so no range list,
  // while without SMM Access2 the SMST is still recorded and only the ranges are absent.
  for (const Case &C : {Case{"no SMM Base2", SimProtocol::SmmBase2, false},
                        Case{"no SMM Access2", SimProtocol::SmmAccess2, true}}) {
    SCOPED_TRACE(C.What);
    // This loop keeps one platform for both rows, so both protocols are installed again before one
    // is removed. Otherwise SMM Base2 would still be missing in the second row, which expects an
    // SMST.
    ResetModuleState();
    P->Install(SimProtocol::SmmBase2);
    P->Install(SimProtocol::SmmAccess2);
    P->Uninstall(C.Missing);
    RunStartupList(nullptr, P->SystemTable());
    EXPECT_EQ(ModuleSmst, C.HasSmst ? P->Smst() : nullptr);
    EXPECT_EQ(SmramRanges, nullptr);
    EXPECT_EQ(SmramRangeCount, 0u);
    EXPECT_EQ(P->Pool().LiveBlocks(), 0u);
  }
}

// Whatever the platform answers, the range list never claims more descriptors
// than its block holds, and never holds bytes the platform did not write.
TEST_F(HostNotifier, RangeListStaysWithinItsBlockWhenGetCapabilitiesFails) {
  // FailCall counts calls from 1, so 1 hits the call that asks for the size and 2 the call that
  // fills the block.
  for (std::size_t Nth : {1, 2}) {
    SCOPED_TRACE(Nth == 1 ? "sizing call fails" : "filling call fails");
    Fresh();
    P->FailCall(PlatformCall::GetCapabilities, Nth, EFI_DEVICE_ERROR);
    RunStartupList(nullptr, P->SystemTable());
    // With no block the size counts as 0, so the check below then demands a range count of 0 too.
    const std::size_t Block = SmramRanges == nullptr ? 0 : P->Pool().BlockSize(SmramRanges);
    EXPECT_LE(SmramRangeCount * 32, Block);
    // EXPECT_LE does not stop the test, so the second condition keeps the loop inside the block
    // even when the count is too large. Comparing with entry 0 is enough because the platform's
    // default map has a single descriptor.
    for (UINTN I = 0; I < SmramRangeCount && I * 32 + 32 <= Block; I++) {
      EXPECT_EQ(std::memcmp(&SmramRanges[I], &P->SmramMap()[0], 32), 0) << "descriptor " << I;
    }
  }
}

TEST_F(HostNotifier, EntryStatusAndCleanUp) {
  struct Case {
    const char *What;
    void (*Configure)(SimPlatform &);
    EFI_STATUS Status;
    bool RangesReleased;
  };
  // Only an error status releases the range list. A warning is returned to the caller unchanged
  // but counts as success here, because EFI_ERROR tests the high bit, which warnings leave clear.
  // The warning is put on the fourth Register call since that is the one whose status the set-up
  // returns.
  const Case Cases[] = {
      {"set-up succeeds", [](SimPlatform &) {}, EFI_SUCCESS, false},
      {"set-up returns a warning",
       [](SimPlatform &S) { S.FailCall(PlatformCall::Register, 4, EFI_WARN_STALE_DATA); },
       EFI_WARN_STALE_DATA, false},
      {"set-up returns an error",
       [](SimPlatform &S) { S.Uninstall(SimProtocol::PowerButtonDispatch); }, EFI_NOT_FOUND, true},
      {"outside SMM", [](SimPlatform &S) { S.SetInSmm(false); }, EFI_SUCCESS, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Fresh();
    C.Configure(*P);
    EXPECT_EQ(Entry(), C.Status);
    EXPECT_EQ(EntryStatus, C.Status);
    // Outside SMM the start-up list gets no SMST, so no range list exists.
    const bool HadRanges = P->Pool().Allocations() == 1;
    EXPECT_EQ(P->CallCount(PlatformCall::SmmFreePool), C.RangesReleased ? 1u : 0u);
    // A block stays live only if it was allocated and not released: 1 after success or a warning,
    // 0 after an error, and 0 outside SMM, where nothing was allocated.
    EXPECT_EQ(P->Pool().LiveBlocks(), HadRanges && !C.RangesReleased ? 1u : 0u);
    EXPECT_EQ(P->Pool().BadFrees(), 0u);
    // The block came from the SMM pool, so it has to go back through SmmFreePool and not through
    // the boot services' FreePool.
    EXPECT_TRUE(P->BootFreePoolCalls().empty());
    if (C.RangesReleased) {
      // The variables keep their values after the release.
      EXPECT_NE(SmramRanges, nullptr);
      EXPECT_EQ(SmramRangeCount, 1u);
    }
  }
}

// Result is what the last return of SaveJumpContext gave, Returns how often it returned, and Kept
// the local that was changed between the two returns.
struct JumpOutcome {
  UINTN Result;
  int Returns;
  UINTN Kept;
};

// Saves a context, changes a local, resumes with Value and reports what the
// second return saw.
__attribute__((noinline)) JumpOutcome SaveAndResume(UINTN Value) {
  JumpContext Context;
  // Both locals are volatile so that they live in memory. A copy held in a register could be put
  // back to its value at the time of the save, which would lose the first increment and the new
  // value of Kept.
  volatile int Returns = 0;
  volatile UINTN Kept = 0x1234;
  const UINTN Result = SaveJumpContext(&Context);
  Returns = Returns + 1;
  // Zero marks the direct return, so Value must not be 0. With Value 5, the first pass sets
  // Returns to 1 and Kept to 0x5678 and resumes; the second sees Result 5, raises Returns to 2 and
  // skips this branch. The resume happens inside this function because the saved context is only
  // usable while its stack frame exists.
  if (Result == 0) {
    Kept = 0x5678;
    ResumeJumpContext(&Context, Value);
  }
  return {Result, Returns, Kept};
}

TEST(JumpContext, ReturnsTwice) {
  // The value with all bits set shows that the result is not narrowed on its way through the
  // resume.
  for (UINTN Value : {static_cast<UINTN>(-1), static_cast<UINTN>(5)}) {
    SCOPED_TRACE(Value);
    const JumpOutcome Outcome = SaveAndResume(Value);
    EXPECT_EQ(Outcome.Result, Value);
    EXPECT_EQ(Outcome.Returns, 2);
    EXPECT_EQ(Outcome.Kept, 0x5678u);
  }
}

// ---- Set-up ----------------------------------------------------------------------

TEST_F(HostNotifier, SetupReadsTheOptionByte) {
  struct Case {
    const char *What;
    long Size;  // -1: no variable
    UINT8 Byte;
    bool FailRead;
    UINT8 Option;
  };
  // The rows pin down both size limits. A size of 5262 is enough and 5261 is not, so the option is
  // the byte at offset 5261. A variable of 5409 bytes fits the read buffer and one of 5410 does
  // not. In each case where the byte can't be had, the option ends as 0.
  const Case Cases[] = {
      {"no variable", -1, 0, false, 0},
      {"byte 1", 5409, 1, false, 1},
      {"byte 2 is stored as it is", 5409, 2, false, 2},
      {"byte 0xFF is stored as it is", 5409, 0xFF, false, 0xFF},
      {"byte 0", 5409, 0, false, 0},
      {"larger than the buffer", 5410, 1, false, 0},
      {"just long enough", 5262, 1, false, 1},
      {"too short to hold the byte", 5261, 1, false, 0},
      {"empty variable", 0, 1, false, 0},
      {"read fails", 5409, 1, true, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Fresh();
    if (C.Size >= 0) P->SetSetupVariable(static_cast<std::size_t>(C.Size), C.Byte);
    // Occurrence 0 makes every call of that kind fail, whereas a positive number picks out one
    // call.
    if (C.FailRead) P->FailCall(PlatformCall::GetVariable, 0, EFI_DEVICE_ERROR);
    // No row expects 0x77, so a value left untouched by the set-up can't pass for a result.
    SetupS3Option = 0x77;  // the set-up clears it first
    // A missing, oversized or unreadable variable does not fail the entry, and the count below
    // shows that the read is not tried again.
    EXPECT_EQ(Entry(), EFI_SUCCESS);
    EXPECT_EQ(SetupS3Option, C.Option);
    EXPECT_EQ(P->CallCount(PlatformCall::GetVariable), 1u);
  }
}

TEST_F(HostNotifier, SetupRegistersTheFourHandlers) {
  ASSERT_EQ(Entry(), EFI_SUCCESS);
  ASSERT_EQ(P->Registrations().size(), 4u);
  struct Row {
    DispatchKind Kind;
    UINT32 Type;
    EFI_SMM_HANDLER_ENTRY_POINT2 Handler;
  };
  // The rows are in registration order, since they are compared by index. S3 is the only sleep
  // type with a handler of its own. The Type of the power-button row is a filler that is not
  // compared.
  const Row Rows[] = {
      {DispatchKind::PowerButton, 0, PowerEventHandler},
      {DispatchKind::Sx, SxS3, S3EntryHandler},
      {DispatchKind::Sx, SxS4, PowerEventHandler},
      {DispatchKind::Sx, SxS5, PowerEventHandler},
  };
  for (std::size_t I = 0; I < 4; I++) {
    SCOPED_TRACE(I);
    const Registration &R = P->Registrations()[I];
    EXPECT_EQ(R.Kind, Rows[I].Kind);
    EXPECT_EQ(R.Handler, Rows[I].Handler);
    if (R.Kind == DispatchKind::PowerButton) {
      EXPECT_EQ(R.PowerButtonContext.Phase, EfiPowerButtonEntry);
    } else {
      EXPECT_EQ(R.SxContext.Type, Rows[I].Type);
      EXPECT_EQ(R.SxContext.Phase, SxEntry);
    }
  }
}

TEST_F(HostNotifier, SetupFailures) {
  struct Case {
    const char *What;
    void (*Configure)(SimPlatform &);
    EFI_STATUS Status;
    std::size_t Registered;
    std::size_t SmmLookups;
  };
  // A failed registration does not stop the later ones, and only the status of the last, S5, is
  // returned: a failure of the first three still gives EFI_SUCCESS with 3 handlers active. A
  // missing dispatch protocol ends the set-up at once, so without Sx dispatch the power-button
  // handler stays registered although EFI_NOT_FOUND is returned. The SMST lookup fails on
  // occurrence 2 because the start-up list makes the first.
  const Case Cases[] = {
      {"outside SMM", [](SimPlatform &S) { S.SetInSmm(false); }, EFI_SUCCESS, 0, 0},
      {"SMM Base2 missing", [](SimPlatform &S) { S.Uninstall(SimProtocol::SmmBase2); },
       EFI_NOT_FOUND, 0, 0},
      {"second SMST lookup fails",
       [](SimPlatform &S) { S.FailCall(PlatformCall::GetSmstLocation, 2, EFI_ACCESS_DENIED); },
       EFI_ACCESS_DENIED, 0, 0},
      {"power-button dispatch missing",
       [](SimPlatform &S) { S.Uninstall(SimProtocol::PowerButtonDispatch); }, EFI_NOT_FOUND, 0, 1},
      {"Sx dispatch missing", [](SimPlatform &S) { S.Uninstall(SimProtocol::SxDispatch); },
       EFI_NOT_FOUND, 1, 2},
      {"power-button registration fails",
       [](SimPlatform &S) { S.FailCall(PlatformCall::Register, 1, EFI_OUT_OF_RESOURCES); },
       EFI_SUCCESS, 3, 2},
      {"S3 registration fails",
       [](SimPlatform &S) { S.FailCall(PlatformCall::Register, 2, EFI_OUT_OF_RESOURCES); },
       EFI_SUCCESS, 3, 2},
      {"S4 registration fails",
       [](SimPlatform &S) { S.FailCall(PlatformCall::Register, 3, EFI_OUT_OF_RESOURCES); },
       EFI_SUCCESS, 3, 2},
      {"S5 registration fails",
       [](SimPlatform &S) { S.FailCall(PlatformCall::Register, 4, EFI_OUT_OF_RESOURCES); },
       EFI_OUT_OF_RESOURCES, 3, 2},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Fresh();
    C.Configure(*P);
    EXPECT_EQ(Entry(), C.Status);
    EXPECT_EQ(P->ActiveRegistrations(), C.Registered);
    EXPECT_EQ(P->CallCount(PlatformCall::SmmLocateProtocol), C.SmmLookups);
  }
}

TEST_F(HostNotifier, SetupObtainsTheSmstAgain) {
  // Only the start-up list's lookup fails. The set-up makes its own, so the handlers are still
  // registered, but the range list is not built afterwards.
  P->FailCall(PlatformCall::GetSmstLocation, 1, EFI_DEVICE_ERROR);
  EXPECT_EQ(Entry(), EFI_SUCCESS);
  EXPECT_EQ(ModuleSmst, P->Smst());
  EXPECT_EQ(P->Registrations().size(), 4u);
  EXPECT_EQ(SmramRanges, nullptr);  // the start-up list had no SMST for its pool block
}

// ---- Handlers -----------------------------------------------------------------------

PlatformCommandService DecoyService;
// The count is a global because DecoyOpen is installed as a plain function pointer and has no
// state of its own. Tests set it to 0 before each run.
int DecoyOpens = 0;
EFI_STATUS EFIAPI DecoyOpen(PlatformCommandService *, PlatformCommandInterface **, UINTN) {
  DecoyOpens++;
  return EFI_ACCESS_DENIED;
}

TEST_F(HostNotifier, Handlers) {
  using Handler = EFI_SMM_HANDLER_ENTRY_POINT2;
  struct Case {
    const char *What;
    Handler Run;
    UINT8 Option;
    void (*Configure)(SimPlatform &);
    Commands Sent;
    EFI_STATUS Status;
    std::size_t Opens;
  };
  auto Nothing = [](SimPlatform &) {};
  // Only option 1 sends the pre-command; 2 and 0xFF act like 0. Each command opens the interface
  // afresh, and Opens counts failed attempts too, so S3 with option 1 gives 2 even when both fail.
  // The handler returns the outcome of the power-event command alone: if 0x35 ends in
  // EFI_DEVICE_ERROR, 0x34 is still sent and the result is EFI_SUCCESS.
  const Case Cases[] = {
      {"power event", PowerEventHandler, 0, Nothing, PowerEventOnly, EFI_SUCCESS, 1},
      {"power event returns the command's warning", PowerEventHandler, 1,
       [](SimPlatform &S) { S.SetDefaultCommandStatus(EFI_WARN_WRITE_FAILURE); }, PowerEventOnly,
       EFI_WARN_WRITE_FAILURE, 1},
      {"power event returns the command's error", PowerEventHandler, 0,
       [](SimPlatform &S) { S.SetCommandStatus(0x34, EFI_DEVICE_ERROR); }, PowerEventOnly,
       EFI_DEVICE_ERROR, 1},
      {"S3 with option 1", S3EntryHandler, 1, Nothing, PreThenPowerEvent, EFI_SUCCESS, 2},
      {"S3 with option 0", S3EntryHandler, 0, Nothing, PowerEventOnly, EFI_SUCCESS, 1},
      {"S3 with option 2", S3EntryHandler, 2, Nothing, PowerEventOnly, EFI_SUCCESS, 1},
      {"S3 with option 0xFF", S3EntryHandler, 0xFF, Nothing, PowerEventOnly, EFI_SUCCESS, 1},
      {"S3 pre-command fails", S3EntryHandler, 1,
       [](SimPlatform &S) { S.SetCommandStatus(0x35, EFI_DEVICE_ERROR); }, PreThenPowerEvent,
       EFI_SUCCESS, 2},
      {"S3 power-event command fails", S3EntryHandler, 1,
       [](SimPlatform &S) { S.SetCommandStatus(0x34, EFI_TIMEOUT); }, PreThenPowerEvent,
       EFI_TIMEOUT, 2},
      {"S3 OpenInterface always fails", S3EntryHandler, 1,
       [](SimPlatform &S) { S.FailCall(PlatformCall::OpenInterface, 0, EFI_NOT_READY); }, {},
       EFI_NOT_READY, 2},
      {"S3 OpenInterface fails for the pre-command", S3EntryHandler, 1,
       [](SimPlatform &S) { S.FailCall(PlatformCall::OpenInterface, 1, EFI_NOT_READY); },
       PowerEventOnly, EFI_SUCCESS, 2},
      {"S3 OpenInterface fails the second time", S3EntryHandler, 1,
       [](SimPlatform &S) { S.FailCall(PlatformCall::OpenInterface, 2, EFI_NO_RESPONSE); },
       {{0x35, 0}}, EFI_NO_RESPONSE, 2},
      {"service published at entry 64", PowerEventHandler, 0,
       [](SimPlatform &S) { S.PlaceCommandService(64); }, PowerEventOnly, EFI_SUCCESS, 1},
      {"two entries with the service's GUID: the first counts", PowerEventHandler, 0,
       [](SimPlatform &S) {
         // The platform's own service is already in the table, so the decoy added here comes after
         // it and must not be opened.
         S.AddFillerEntries(2);
         S.AddConfigurationEntry(PlatformCommandServiceGuid, &DecoyService);
       },
       PowerEventOnly, EFI_SUCCESS, 1},
  };
  DecoyService.OpenInterface = DecoyOpen;
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Fresh();
    C.Configure(*P);
    // The entry is not run, so the two variables the handlers depend on are set by hand. This also
    // lets the check below expect no pool allocations at all.
    ModuleSmst = P->Smst();
    SetupS3Option = C.Option;
    DecoyOpens = 0;
    EXPECT_EQ(C.Run(nullptr, nullptr, nullptr, nullptr), C.Status);
    EXPECT_EQ(Sent(), C.Sent);
    EXPECT_EQ(P->OpenedInterfaces().size(), C.Opens);
    for (const OpenedInterface &Open : P->OpenedInterfaces()) {
      EXPECT_TRUE(Open.ServiceMatched);
      EXPECT_EQ(Open.Reserved, 0u);
    }
    for (const SentCommand &Command : P->Commands()) EXPECT_TRUE(Command.ContextMatched);
    EXPECT_EQ(DecoyOpens, 0);
    EXPECT_EQ(P->Pool().Allocations(), 0u);  // handlers never allocate
  }
}

TEST_F(HostNotifier, HandlersWithoutAService) {
  struct Case {
    const char *What;
    bool Smst;
    bool Published;
    bool DecoyFirst;
  };
  // In the last row the real service is in the table behind the decoy. The search ends at the
  // first match, so the decoy's refusal is final and the real service is not opened.
  const Case Cases[] = {
      {"no SMST", false, true, false},
      {"nothing published", true, false, false},
      {"decoy published first", true, true, true},
  };
  DecoyService.OpenInterface = DecoyOpen;
  for (const Case &C : Cases) {
    for (EFI_SMM_HANDLER_ENTRY_POINT2 Run : {PowerEventHandler, S3EntryHandler}) {
      SCOPED_TRACE(C.What);
      Fresh();
      // The table is emptied first so that the decoy, when a row asks for it, really is the first
      // entry with this GUID.
      P->ClearConfigurationTable();
      if (C.DecoyFirst) P->AddConfigurationEntry(PlatformCommandServiceGuid, &DecoyService);
      if (C.Published) P->PublishCommandService();
      ModuleSmst = C.Smst ? P->Smst() : nullptr;
      SetupS3Option = 1;
      DecoyOpens = 0;
      const EFI_STATUS Status = Run(nullptr, nullptr, nullptr, nullptr);
      EXPECT_TRUE(EFI_ERROR(Status)) << StatusName(Status);
      EXPECT_TRUE(P->Commands().empty());
      EXPECT_TRUE(P->OpenedInterfaces().empty());
      if (C.DecoyFirst) {
        EXPECT_EQ(Status, EFI_ACCESS_DENIED);
        // With option 1 the S3 handler tries both of its commands and each opens the service,
        // giving 2; the power-event handler opens it once.
        EXPECT_EQ(DecoyOpens, Run == S3EntryHandler ? 2 : 1);
      }
    }
  }
}

TEST_F(HostNotifier, FindSmmConfigurationTable) {
  // Only the addresses of these two matter: they tell which table entry was found.
  int First = 0, Second = 0;
  constexpr EFI_GUID A = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  EFI_GUID LastByte = A;  // the first 8 bytes match A's, the last does not
  LastByte.Data4[7] = 5;
  EFI_GUID FirstByte = A;  // the last 8 bytes match A's, the first does not
  FirstByte.Data1 = 0x11111110;
  ModuleSmst = P->Smst();
  P->ClearConfigurationTable();
  EXPECT_EQ(FindSmmConfigurationTable(&A), nullptr);  // empty table
  // The near misses stand before the real entry. A search that compared only the last 8 bytes
  // would stop at the first entry, and one that compared only the first 8 at the second; both
  // would return &Second instead of &First.
  P->AddConfigurationEntry(FirstByte, &Second);
  P->AddConfigurationEntry(LastByte, &Second);
  P->AddConfigurationEntry(A, &First);
  P->AddConfigurationEntry(A, &Second);
  EXPECT_EQ(FindSmmConfigurationTable(&A), &First);
  EXPECT_EQ(FindSmmConfigurationTable(&LastByte), &Second);
  EXPECT_EQ(FindSmmConfigurationTable(&FirstByte), &Second);
  EXPECT_EQ(FindSmmConfigurationTable(&PlatformCommandServiceGuid), nullptr);
}

TEST(CompareGuidBytes, ComparesSixteenBytesAtAnyAlignment) {
  std::uint8_t Left[40], Right[40];
  // The step of 7 makes all 40 bytes distinct even after the cast wraps values above 255 (39 * 7 +
  // 1 = 274 becomes 18), so contents shifted by one byte can't match by chance.
  for (int I = 0; I < 40; I++) Left[I] = Right[I] = static_cast<std::uint8_t>(I * 7 + 1);
  struct Case {
    const char *What;
    std::size_t LeftOffset, RightOffset;
    int Differ;  // index of a byte to change in Right, -1 for none
    bool Equal;
  };
  const Case Cases[] = {
      {"equal, aligned", 0, 0, -1, true},
      {"equal, both unaligned", 3, 3, -1, true},
      {"first byte differs", 0, 0, 0, false},
      {"last byte differs", 5, 5, 15, false},
      {"last byte of the first half differs", 2, 2, 7, false},
      {"first byte of the second half differs", 3, 3, 8, false},
      {"byte 16 differs: outside the GUID", 1, 1, 16, true},
      {"shifted contents", 0, 1, -1, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // Each row changes its own copy, so a flipped byte does not carry over to the next row.
    std::uint8_t Copy[40];
    std::memcpy(Copy, Right, 40);
    // Differ counts from the start of the GUID, not of the array. With offset 1 and Differ 16,
    // byte 17 changes while the comparison covers bytes 1 to 16, so the result stays equal.
    if (C.Differ >= 0) Copy[C.RightOffset + static_cast<std::size_t>(C.Differ)] ^= 0x80;
    // Only zero against non-zero is checked; the sign of a non-zero result is left open.
    EXPECT_EQ(CompareGuidBytes(Left + C.LeftOffset, Copy + C.RightOffset) == 0, C.Equal);
  }
}

}  // namespace
