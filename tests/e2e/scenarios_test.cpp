// End-to-end scenarios that drive the host build of the module and the loaded
// notifier.efi through the same rows, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "firmware/ffs_layout.h"
#include "firmware/ffs_reader.h"
#include "loader/pe_image.h"
#include "notifier/entry.h"
#include "platform/event_run.h"
#include "platform/sim_platform.h"
#include "platform/status_name.h"
#include "tests/support/module_state.h"

namespace {

// The host build, notifier.efi, or the PE32 section of notifier.ffs.
enum class Target { Host, Image, FfsImage };

// Hands out a fresh module for each run: the host build with its state reset,
// or a newly loaded copy of the image (taken out of the FFS file for FfsImage).
class Module {
 public:
  explicit Module(Target Which) : Which_(Which) {}

  // False (with a message) when the image cannot be loaded.
  bool Prepare(std::string &Error) {
    // The host build is linked into the test program, so its state outlives a run and has to be
    // cleared here. The image targets start fresh by loading a new copy below.
    if (Which_ == Target::Host) {
      ResetModuleState();
      return true;
    }
    if (Which_ == Target::FfsImage) {
      // A file that cannot be opened reads as empty, and ReadFile then refuses it with a message,
      // so the stream needs no check of its own.
      std::ifstream In(NOTIFIER_FFS_PATH, std::ios::binary);
      File_.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
      ffs_file::FileView View;
      const ffs_file::SectionView *Pe = nullptr;
      // The order matters: FindSection searches only a view that ReadFile has accepted.
      if (!ffs_file::ReadFile(File_, View, Error) ||
          !ffs_file::FindSection(View, ffs_file::SectionPe32, Pe, Error)) {
        return false;
      }
      // FindSection succeeds with a null pointer when the file has no section of that type, so a
      // missing PE32 section needs its own message.
      if (Pe == nullptr) {
        Error = "notifier.ffs has no PE32 section";
        return false;
      }
      Image_ = PeImage::Load(Pe->Body, Error);
      return Image_ != nullptr;
    }
    Image_ = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
    return Image_ != nullptr;
  }
  // For the image targets this needs a successful Prepare first, since Image_ is null until then.
  EFI_IMAGE_ENTRY_POINT Entry() const {
    return Which_ == Target::Host ? &NotifierEntry : Image_->EntryPoint();
  }
  // The host build has no load address, so this object's own address serves as a distinct,
  // non-null handle.
  EFI_HANDLE Handle() { return Which_ == Target::Host ? static_cast<EFI_HANDLE>(this) : Image_->Base(); }

 private:
  Target Which_;
  std::vector<std::uint8_t> File_;
  // Stays null for Host. It owns the loaded code, so a handler registered by the image must not be
  // raised once the Module is gone.
  std::unique_ptr<PeImage> Image_;
};

using Lines = std::vector<std::string>;
// Takes A by value and appends to the copy, so shared lists such as Registered stay unchanged when
// rows chain them into a longer log.
Lines operator+(Lines A, const Lines &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// The order is that of the Register calls: power button is call 1, S3 call 2, S4 call 3 and S5
// call 4. Rows that fail the nth Register rely on this numbering.
const Lines Registered = {"register power-button entry", "register sx S3 entry",
                          "register sx S4 entry", "register sx S5 entry"};
// What an event sends when the option does not ask for more.
const Lines PowerEvent = {"command 0x34 0x1"};
// What S3 sends when the option is 1; the other events keep to the single command.
const Lines PreThenPowerEvent = {"command 0x35 0x0", "command 0x34 0x1"};
// Must match the log text of a failed OpenInterface exactly, including the status that the row
// injects.
const char *const OpenFailed = "open command-service -> EFI_NOT_READY (injected)";
const char *const PowerEventFailed = "command 0x34 0x1 -> EFI_DEVICE_ERROR (injected)";
// The four registrations, the S5 one's line ending in Suffix.
Lines RegisteredS5(const std::string &Suffix) {
  // Only the last line varies: an empty Suffix would give the same lines as Registered.
  return {"register power-button entry", "register sx S3 entry", "register sx S4 entry",
          "register sx S5 entry" + Suffix};
}

// Covers 0x10000 to 0x13FFF, which does not include the simulated pool, so a search for the pool's
// blocks finds nothing in it.
constexpr EFI_SMRAM_DESCRIPTOR OtherRange = {0x10000, 0x10000, 0x4000, 0};

// Has static storage because the configuration table refers to it by address while the scenario
// runs.
PlatformCommandService DecoyService;
// Returns a status that no other row expects, so seeing it in the log proves that the decoy record
// was the one called.
EFI_STATUS EFIAPI DecoyOpen(PlatformCommandService *, PlatformCommandInterface **, UINTN) {
  return EFI_ACCESS_DENIED;
}

// One row of the table: how to prepare the platform, what to raise, and the complete log that must
// come out.
struct Scenario {
  const char *Name;
  // Runs on a new platform before the entry point, so it can shape what the entry point finds.
  std::function<void(SimPlatform &)> Configure;
  // Raised in this order after the entry point, even when that failed; such rows then expect "no
  // handler" or a handler that stayed registered. May be empty.
  std::vector<SimEvent> Events;
  // Compared line for line, so an extra or missing line fails as surely as a wrong one. The last
  // line is the count of SMRAM blocks still allocated.
  Lines Expected;
  // Zero in every row: a block from the SMRAM pool must not go to the boot-services FreePool.
  std::size_t BootFrees;  // calls of the boot-services FreePool
};

using E = SimEvent;
const std::vector<SimEvent> AllEvents = {E::PowerButton, E::S3, E::S4, E::S5};

// The rows use the sizes as limits. 5409 bytes is read but 5410 is not, and 5262 bytes reaches the
// option while 5261 falls one byte short.
void Setup(SimPlatform &P, std::size_t Size, UINT8 Byte) { P.SetSetupVariable(Size, Byte); }

// The block counted at the end of a log is the SMRAM range list that the entry point allocates. It
// stays after success or a warning, is released when the entry point fails, and never exists where
// SMM Access2 is missing. A failed entry point does not undo registrations already made, so those
// rows still see handlers answer.
const Scenario Scenarios[] = {
    {"defaults, every event", [](SimPlatform &P) { Setup(P, 5409, 0); }, AllEvents,
     Registered + Lines{"entry EFI_SUCCESS", "event power-button"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "event s4"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "event s5"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"option 1: S3 sends the pre-command first", [](SimPlatform &P) { Setup(P, 5409, 1); },
     {E::S3, E::PowerButton, E::S4},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PreThenPowerEvent +
         Lines{"result EFI_SUCCESS", "event power-button"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "event s4"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"option 2 acts like 0", [](SimPlatform &P) { Setup(P, 5409, 2); }, {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"option 0xFF acts like 0", [](SimPlatform &P) { Setup(P, 5409, 0xFF); }, {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"no Setup variable", [](SimPlatform &) {}, {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"Setup larger than the buffer is not read", [](SimPlatform &P) { Setup(P, 5410, 1); },
     {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"Setup of 5262 bytes holds the option", [](SimPlatform &P) { Setup(P, 5262, 1); }, {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PreThenPowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"Setup of 5261 bytes is too short for the option", [](SimPlatform &P) { Setup(P, 5261, 1); },
     {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"outside SMM nothing is registered", [](SimPlatform &P) { P.SetInSmm(false); },
     {E::PowerButton, E::S3},
     {"entry EFI_SUCCESS", "event power-button", "no handler", "event s3", "no handler",
      "smram blocks in use: 0"},
     0},
    {"no SMM Base2", [](SimPlatform &P) { P.Uninstall(SimProtocol::SmmBase2); },
     {E::PowerButton},
     {"entry EFI_NOT_FOUND", "event power-button", "no handler", "smram blocks in use: 0"},
     0},  // the clean-up's range list is null: no block, nothing is called
    {"no SMM Access2: no range list, handlers still work",
     [](SimPlatform &P) { P.Uninstall(SimProtocol::SmmAccess2); }, {E::PowerButton},
     Registered + Lines{"entry EFI_SUCCESS", "event power-button"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 0"},
     0},
    {"no power-button dispatch",
     [](SimPlatform &P) { P.Uninstall(SimProtocol::PowerButtonDispatch); },
     {E::PowerButton, E::S5},
     {"entry EFI_NOT_FOUND", "event power-button", "no handler", "event s5", "no handler",
      "smram blocks in use: 0"},
     0},
    {"no Sx dispatch: the power button stays registered",
     [](SimPlatform &P) { P.Uninstall(SimProtocol::SxDispatch); }, {E::PowerButton, E::S3},
     Lines{"register power-button entry", "entry EFI_NOT_FOUND", "event power-button"} +
         PowerEvent + Lines{"result EFI_SUCCESS", "event s3", "no handler", "smram blocks in use: 0"},
     0},
    {"no command service: nothing is sent",
     [](SimPlatform &P) {
       // With the option at 1, S3 would send two commands, so a log without any shows that both
       // were held back.
       Setup(P, 5409, 1);
       // Takes the command service out of reach while the handlers stay registered, so the failure
       // appears in each event's result and not in the entry status.
       P.ClearConfigurationTable();
     },
     {E::PowerButton, E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event power-button", "result EFI_NOT_FOUND",
                        "event s3", "result EFI_NOT_FOUND", "smram blocks in use: 1"},
     0},
    {"OpenInterface always fails",
     [](SimPlatform &P) {
       Setup(P, 5409, 1);
       // An occurrence of 0 fails every call, where 2 or 4 fails just that one. S3 opens the
       // interface once for each of its two commands and so logs two failures; S4 logs one.
       P.FailCall(PlatformCall::OpenInterface, 0, EFI_NOT_READY);
     },
     {E::S3, E::S4},
     Registered + Lines{"entry EFI_SUCCESS", "event s3", OpenFailed, OpenFailed,
                        "result EFI_NOT_READY", "event s4", OpenFailed, "result EFI_NOT_READY",
                        "smram blocks in use: 1"},
     0},
    {"the pre-command fails: the power-event command still goes out",
     [](SimPlatform &P) {
       Setup(P, 5409, 1);
       // The pre-command's status is dropped: the result of S3 is that of command 0x34, here
       // EFI_SUCCESS.
       P.SetCommandStatus(0x35, EFI_DEVICE_ERROR);
     },
     {E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event s3", "command 0x35 0x0 -> EFI_DEVICE_ERROR (injected)"} +
         PowerEvent + Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"the power-event command fails",
     [](SimPlatform &P) { P.SetCommandStatus(0x34, EFI_DEVICE_ERROR); }, {E::PowerButton, E::S3},
     Registered + Lines{"entry EFI_SUCCESS", "event power-button", PowerEventFailed,
                        "result EFI_DEVICE_ERROR", "event s3", PowerEventFailed,
                        "result EFI_DEVICE_ERROR", "smram blocks in use: 1"},
     0},
    {"the S3 registration fails",
     [](SimPlatform &P) { P.FailCall(PlatformCall::Register, 2, EFI_OUT_OF_RESOURCES); },
     {E::S3, E::S4},
     Lines{"register power-button entry", "register sx S3 entry -> EFI_OUT_OF_RESOURCES (injected)",
           "register sx S4 entry", "register sx S5 entry", "entry EFI_SUCCESS", "event s3",
           "no handler", "event s4"} +
         PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"the S5 registration fails: entry fails, the others stay",
     [](SimPlatform &P) { P.FailCall(PlatformCall::Register, 4, EFI_OUT_OF_RESOURCES); },
     {E::S5, E::PowerButton},
     RegisteredS5(" -> EFI_OUT_OF_RESOURCES (injected)") +
         Lines{"entry EFI_OUT_OF_RESOURCES", "event s5", "no handler", "event power-button"} +
         PowerEvent + Lines{"result EFI_SUCCESS", "smram blocks in use: 0"},
     0},
    {"the S5 registration warns: the warning is the result, nothing released",
     [](SimPlatform &P) { P.FailCall(PlatformCall::Register, 4, EFI_WARN_STALE_DATA); }, {},
     RegisteredS5(" -> EFI_WARN_STALE_DATA (injected)") +
         Lines{"entry EFI_WARN_STALE_DATA", "smram blocks in use: 1"},
     0},
    {"command service at entry 64", [](SimPlatform &P) { P.PlaceCommandService(64); },
     {E::PowerButton},
     Registered + Lines{"entry EFI_SUCCESS", "event power-button"} + PowerEvent +
         Lines{"result EFI_SUCCESS", "smram blocks in use: 1"},
     0},
    {"two entries with the service's GUID: the first one's record is used",
     [](SimPlatform &P) {
       DecoyService.OpenInterface = DecoyOpen;
       // The existing service entry has to go first, or it would come before the decoy in the
       // table.
       P.ClearConfigurationTable();
       P.AddFillerEntries(3);
       // The decoy goes in after the fillers and before the real service, so a search from the
       // start meets it first. EFI_ACCESS_DENIED with no command in the log shows that the search
       // does not go on to the second match.
       P.AddConfigurationEntry(PlatformCommandServiceGuid, &DecoyService);
       P.PublishCommandService();
     },
     {E::PowerButton},
     Registered + Lines{"entry EFI_SUCCESS", "event power-button", "result EFI_ACCESS_DENIED",
                        "smram blocks in use: 1"},
     0},
    {"map with another range first: the list still returns to SMRAM",
     [](SimPlatform &P) {
       // The pool's region comes second, so releasing the list depends on looking past the first
       // range.
       P.SetSmramMap({OtherRange, P.SmramRegionDescriptor()});
       // Without Sx dispatch the entry point fails after the list was allocated, which forces the
       // clean-up path that this row is about.
       P.Uninstall(SimProtocol::SxDispatch);
     },
     {},
     {"register power-button entry", "entry EFI_NOT_FOUND", "smram blocks in use: 0"}, 0},
    {"map size not a multiple of 32",
     [](SimPlatform &P) {
       // Half a descriptor is added to the map. For one range that makes 32 + 16 = 48 bytes, which
       // still holds one whole range.
       P.SetSmramMapSlack(16);
       P.Uninstall(SimProtocol::SxDispatch);
     },
     {},
     {"register power-button entry", "entry EFI_NOT_FOUND", "smram blocks in use: 0"}, 0},
    {"map without the pool's region: the list lies in no range and is left, never handed to boot services",
     [](SimPlatform &P) {
       // No range holds the list's block, so it stays allocated. The count of 1 and the zero
       // boot-services frees together show that it was not released the wrong way.
       P.SetSmramMap({OtherRange});
       P.Uninstall(SimProtocol::SxDispatch);
     },
     {},
     {"register power-button entry", "entry EFI_NOT_FOUND", "smram blocks in use: 1"}, 0},
    {"empty map: the list returns to SMRAM",
     [](SimPlatform &P) {
       P.SetSmramMap({});
       // This dispatch is looked up before any registration, so the log holds no "register" lines.
       P.Uninstall(SimProtocol::PowerButtonDispatch);
     },
     {},
     {"entry EFI_NOT_FOUND", "smram blocks in use: 0"}, 0},
};

// Runs every TEST_P body once per target, so the host build and both image forms have to meet the
// same expectations.
class EndToEnd : public ::testing::TestWithParam<Target> {
 protected:
  // Host never skips. An image target skips when its path is empty or names no file, and a skip in
  // SetUp keeps the test body from running.
  void SetUp() override {
    if (GetParam() == Target::Image &&
        (std::string(NOTIFIER_IMAGE_PATH).empty() ||
         !std::filesystem::exists(NOTIFIER_IMAGE_PATH))) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
    if (GetParam() == Target::FfsImage &&
        (std::string(NOTIFIER_FFS_PATH).empty() || !std::filesystem::exists(NOTIFIER_FFS_PATH))) {
      GTEST_SKIP() << "notifier.ffs is not built";
    }
  }
  // Runs even when an ASSERT leaves the body early, so a failed test does not pass host state on
  // to the next.
  void TearDown() override { ResetModuleState(); }

  // What holds in every run, whatever the scenario.
  static void CheckInvariants(const SimPlatform &P) {
    EXPECT_EQ(P.Pool().BadFrees(), 0u);
    EXPECT_EQ(P.Pool().Overruns(), 0u);
    // A call that the simulation does not support would otherwise go unnoticed, as the expected
    // logs do not list it.
    EXPECT_TRUE(P.UnsupportedCalls().empty());
    // Runtime-services data is a pool type that the SMM allocator accepts; boot-services types are
    // not meant for SMRAM.
    for (EFI_MEMORY_TYPE Type : P.AllocationTypes()) EXPECT_EQ(Type, EfiRuntimeServicesData);
    for (const SentCommand &C : P.Commands()) EXPECT_TRUE(C.ContextMatched);
    // These loops pass when nothing was opened or sent, so the check also suits runs in which the
    // entry point failed.
    for (const OpenedInterface &O : P.OpenedInterfaces()) {
      EXPECT_TRUE(O.ServiceMatched);
      EXPECT_EQ(O.Reserved, 0u);
    }
  }
};

TEST_P(EndToEnd, Scenarios) {
  for (const Scenario &S : Scenarios) {
    SCOPED_TRACE(S.Name);
    // Declared before the platform and so destroyed after it: the platform holds handlers whose
    // code lives in the module's image.
    Module M(GetParam());
    std::string Error;
    // A failed load ends the whole test, since no later row could run either.
    ASSERT_TRUE(M.Prepare(Error)) << Error;
    SimPlatform P;
    S.Configure(P);
    EXPECT_EQ(RunEvents(P, M.Entry(), M.Handle(), S.Events), S.Expected);
    EXPECT_EQ(P.BootFreePoolCalls().size(), S.BootFrees);
    CheckInvariants(P);
  }
}

// Every platform call on the entry path fails in turn.
TEST_P(EndToEnd, EachEntryPathCallFailsInTurn) {
  using C = PlatformCall;
  // One injected failure and the state expected after it.
  struct Row {
    PlatformCall Call;
    // Counts from 1, separately for each kind of call: LocateProtocol 1, 2 and 3 are three
    // different lookups along the path.
    std::size_t Nth;
    EFI_STATUS Entry;
    // SMRAM blocks left after the entry point: 1 while the range list is kept, 0 when it was
    // released or never allocated.
    std::size_t LiveBlocks;
    // Registrations still active, also after a failed entry. Losing Sx dispatch leaves 1, the
    // power button made before it.
    std::size_t Registered;
  };
  // Rows follow the order of the calls. Failures up to GetVariable are tolerated, and from the
  // set-up on a failed lookup is returned. Of the four Register calls only the last one's status
  // becomes the entry status, so failing calls 1 to 3 still gives EFI_SUCCESS with three handlers
  // left.
  const Row Rows[] = {
      {C::LocateProtocol, 1, EFI_SUCCESS, 0, 4},       // SMM Base2 at start-up: no SMST, no list
      {C::GetSmstLocation, 1, EFI_SUCCESS, 0, 4},      // no SMST at start-up, no list
      {C::LocateProtocol, 2, EFI_SUCCESS, 0, 4},       // SMM Access2: no list
      {C::GetCapabilities, 1, EFI_SUCCESS, 1, 4},      // sizing call
      {C::SmmAllocatePool, 1, EFI_SUCCESS, 0, 4},      // the range list's block
      {C::GetCapabilities, 2, EFI_SUCCESS, 1, 4},      // filling call
      {C::GetVariable, 1, EFI_SUCCESS, 1, 4},          // option stays 0
      {C::LocateProtocol, 3, EFI_DEVICE_ERROR, 0, 0},  // SMM Base2 in the set-up
      {C::InSmm, 1, EFI_SUCCESS, 1, 0},                // answers FALSE
      {C::GetSmstLocation, 2, EFI_DEVICE_ERROR, 0, 0},
      {C::SmmLocateProtocol, 1, EFI_DEVICE_ERROR, 0, 0},  // power-button dispatch
      {C::Register, 1, EFI_SUCCESS, 1, 3},
      {C::SmmLocateProtocol, 2, EFI_DEVICE_ERROR, 0, 1},  // Sx dispatch
      {C::Register, 2, EFI_SUCCESS, 1, 3},
      {C::Register, 3, EFI_SUCCESS, 1, 3},
      {C::Register, 4, EFI_DEVICE_ERROR, 0, 3},
  };
  // The rows cover the whole entry path, call by call.
  {
    // A run with no injected failure, made first to record the real order of the calls.
    Module M(GetParam());
    std::string Error;
    ASSERT_TRUE(M.Prepare(Error)) << Error;
    SimPlatform P;
    ASSERT_EQ(M.Entry()(M.Handle(), P.SystemTable()), EFI_SUCCESS);
    std::vector<PlatformCall> Path;
    // Only the kinds of call are compared. The Nth values are not checked here and must be kept in
    // step by hand when a row is added or moved.
    for (const Row &R : Rows) Path.push_back(R.Call);
    // A call added to the entry path, dropped or reordered fails here, so no call can go without
    // its own row.
    ASSERT_EQ(P.CallLog(), Path);
  }
  for (const Row &R : Rows) {
    SCOPED_TRACE(std::string(PlatformCallName(R.Call)) + " #" + std::to_string(R.Nth));
    Module M(GetParam());
    std::string Error;
    ASSERT_TRUE(M.Prepare(Error)) << Error;
    SimPlatform P;
    P.SetSetupVariable(5409, 1);
    P.FailCall(R.Call, R.Nth, EFI_DEVICE_ERROR);
    const EFI_STATUS Status = M.Entry()(M.Handle(), P.SystemTable());
    // Compares names instead of numbers so that a failure message is readable.
    EXPECT_EQ(StatusName(Status), StatusName(R.Entry));
    EXPECT_EQ(P.Pool().LiveBlocks(), R.LiveBlocks);
    EXPECT_EQ(P.ActiveRegistrations(), R.Registered);
    // Holds for failed entries too: their clean-up releases the list through SMM services or not
    // at all.
    EXPECT_TRUE(P.BootFreePoolCalls().empty());
    CheckInvariants(P);
  }
}

// After the entry point, the handlers use the SMST and the command service only.
TEST_P(EndToEnd, HandlersNeverTouchTheEntryServices) {
  Module M(GetParam());
  std::string Error;
  ASSERT_TRUE(M.Prepare(Error)) << Error;
  SimPlatform P;
  P.SetSetupVariable(5409, 1);
  ASSERT_EQ(M.Entry()(M.Handle(), P.SystemTable()), EFI_SUCCESS);
  // Marks where the entry point's calls end; whatever is logged beyond this index was made by a
  // handler.
  const std::size_t EntryCalls = P.CallLog().size();
  // Must come after the entry point, which needs these services itself.
  P.PoisonEntryServices();
  for (SimEvent Event : AllEvents) {
    // The result holds one status per handler called, so a single EFI_SUCCESS also proves that
    // exactly one handler answered.
    EXPECT_EQ(RaiseSimEvent(P, Event), std::vector<EFI_STATUS>{EFI_SUCCESS}) << SimEventName(Event);
  }
  EXPECT_TRUE(P.PoisonedCalls().empty());
  // With the option at 1, S3 sends two commands and the power button, S4 and S5 send one each: 1 +
  // 2 + 1 + 1 = 5.
  EXPECT_EQ(P.Commands().size(), 5u);
  for (std::size_t I = EntryCalls; I < P.CallLog().size(); I++) {
    const PlatformCall Call = P.CallLog()[I];
    EXPECT_TRUE(Call == PlatformCall::OpenInterface || Call == PlatformCall::SendCommand)
        << PlatformCallName(Call);
  }
  CheckInvariants(P);
}

// The same with the tables' page taken away: a mere read of them would fault.
TEST_P(EndToEnd, HandlersRunWithTheEntryTablesUnmapped) {
  const Target Which = GetParam();
  // The body runs in a child process, so a fault on the protected page ends only the child and is
  // reported as a failure. Each step has its own exit code, 2 to 5, to tell where it went wrong.
  // _exit skips destructors, which therefore cannot touch the protected tables.
  EXPECT_EXIT(
      {
        Module M(Which);
        std::string Error;
        if (!M.Prepare(Error)) _exit(2);
        SimPlatform P;
        P.SetSetupVariable(5409, 1);
        if (M.Entry()(M.Handle(), P.SystemTable()) != EFI_SUCCESS) _exit(3);
        P.PoisonEntryServices();
        P.ProtectEntryTables();
        for (SimEvent Event : AllEvents) {
          if (RaiseSimEvent(P, Event) != std::vector<EFI_STATUS>{EFI_SUCCESS}) _exit(4);
        }
        _exit(P.Commands().size() == 5 && P.PoisonedCalls().empty() ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

// A loaded image keeps its own state: two loads on one platform each register.
TEST(EndToEndImage, EachLoadStartsFromZero) {
  // This test does not use the fixture, so its SetUp does not run and the check for a built image
  // is repeated.
  if (std::string(NOTIFIER_IMAGE_PATH).empty() || !std::filesystem::exists(NOTIFIER_IMAGE_PATH)) {
    GTEST_SKIP() << "notifier.efi is not built";
  }
  std::string Error;
  auto First = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
  ASSERT_NE(First, nullptr) << Error;
  // The first image is still loaded, so the two cannot share memory.
  auto Second = PeImage::LoadFile(NOTIFIER_IMAGE_PATH, Error);
  ASSERT_NE(Second, nullptr) << Error;
  SimPlatform P;
  P.SetSetupVariable(5409, 1);
  ASSERT_EQ(First->Start(First->Base(), P.SystemTable()), EFI_SUCCESS);
  // The first image has read the option by now. Removing the variable before the second one starts
  // leaves that one with option 0, which makes the two images' handlers tell apart.
  P.RemoveSetupVariable();
  ASSERT_EQ(Second->Start(Second->Base(), P.SystemTable()), EFI_SUCCESS);
  // Four registrations from each image.
  EXPECT_EQ(P.Registrations().size(), 8u);
  // S3 reaches both images' handlers: the first sends the pre-command, the
  // second, loaded without the option, does not.
  EXPECT_EQ(P.RaiseSx(SxS3), (std::vector<EFI_STATUS>{EFI_SUCCESS, EFI_SUCCESS}));
  // 0x35 and 0x34 from the first image, then 0x34 from the second. The ASSERT also guards the
  // indexing below.
  ASSERT_EQ(P.Commands().size(), 3u);
  EXPECT_EQ(P.Commands()[0].Code, 0x35u);
  EXPECT_EQ(P.Commands()[2].Code, 0x34u);
  // One range list for each image.
  EXPECT_EQ(P.Pool().LiveBlocks(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, EndToEnd,
                         ::testing::Values(Target::Host, Target::Image, Target::FfsImage),
                         [](const ::testing::TestParamInfo<Target> &Info) {
                           // The names end up in the test names, as in
                           // BothBuilds/EndToEnd.Scenarios/FfsImage. GoogleTest requires them to
                           // be unique and free of spaces and punctuation.
                           return Info.param == Target::Host    ? "Host"
                                  : Info.param == Target::Image ? "Image"
                                                                : "FfsImage";
                         });

}  // namespace
