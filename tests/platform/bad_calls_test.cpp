// The simulated platform given bad arguments and injected failures: each call
// answers the status a caller can rely on, touches nothing it should not, and
// its trace record names what it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "notifier/services.h"
#include "platform/event_run.h"
#include "platform/heap_pool.h"
#include "platform/published_guids.h"
#include "platform/sim_platform.h"

namespace {

// The tests call a SimPlatform through its own service tables, as a module would, and compare the
// returned status with what the platform recorded. The helpers look the dispatch protocols up
// through the SMM system table, so with tracing on a look-up leaves its own record in front of the
// call under test. The large table runs one closure per case on a fresh platform; the smaller
// tests cover the pool limit, the place of the command service, unregistered handlers and the
// lines RunEvents returns. HostPool comes last: it needs no platform and takes over ModuleSmst
// while it lives.
EFI_STATUS EFIAPI IgnoreSmi(EFI_HANDLE, const VOID *, VOID *, UINTN *) { return EFI_SUCCESS; }

// Finds the interface by GUID and casts it unchecked, so the caller must pair Protocol with the
// matching Which. A failed look-up is reported but does not stop the test, and Interface starts
// null for that case.
template <class Protocol>
Protocol *Dispatch(SimPlatform &P, const published::GuidBytes &Which) {
  const EFI_GUID Guid = published::Guid(Which);
  VOID *Interface = nullptr;
  EXPECT_EQ(P.Smst()->SmmLocateProtocol(&Guid, nullptr, &Interface), EFI_SUCCESS);
  return static_cast<Protocol *>(Interface);
}

// Every use is a fresh look-up. PowerButton(P)->Register(PowerButton(P), ...) therefore puts two
// SmmLocateProtocol records in the trace, and the expected traces count them.
EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *PowerButton(SimPlatform &P) {
  return Dispatch<EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL>(P, published::PowerButtonDispatch2);
}

EFI_SMM_SX_DISPATCH2_PROTOCOL *Sx(SimPlatform &P) {
  return Dispatch<EFI_SMM_SX_DISPATCH2_PROTOCOL>(P, published::SxDispatch2);
}

// Drops the sequence numbers, so a whole trace compares against plain strings and an extra or
// missing record fails the case too.
std::vector<std::string> TraceTexts(const SimPlatform &P) {
  std::vector<std::string> Texts;
  for (const TraceRecord &R : P.Trace()) Texts.push_back(R.Text);
  return Texts;
}

const EFI_GUID SetupVendor = published::Guid(published::SetupVendor);
// Must name the same GUID as SetupVendor, since the expected traces are built from it. The first
// three fields are stored low byte first: bytes 43 D6 87 EC read as EC87D643 here.
const std::string SetupVendorText = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9";

// The expected trace is the complete one, so a closure that needs an allocation or a look-up first
// lists those records as well. Expectations inside a closure cover state that the status and the
// trace do not show.
TEST(SimPlatform, BadArgumentsAndInjectedFailuresAnswerAndTraceWhatTheyWereGiven) {
  struct Case {
    const char *What;
    std::function<EFI_STATUS(SimPlatform &)> Call;  // runs with tracing on
    EFI_STATUS Status;
    std::vector<std::string> Trace;
  };
  // Buffer and Size are captured by reference and shared by the closures. The loop refills Buffer
  // before each case, but nothing resets Size.
  std::uint8_t Buffer[8];
  // GetVariable can write through its size pointer, so each closure that passes Size sets it first
  // instead of relying on this value.
  UINTN Size = sizeof Buffer;
  // 300 characters, to go past the 256 that the trace prints of a name.
  const std::u16string LongName(300, u'x');
  const Case Cases[] = {
      {"GetVariable, null vendor",
       [&](SimPlatform &P) {
         // The trace prints the size before and after the call. Seeing 8 both times shows that a
         // refused call leaves the caller's size alone.
         Size = 8;
         return P.RuntimeServices()->GetVariable(u"Setup", nullptr, nullptr, &Size, Buffer);
       },
       EFI_INVALID_PARAMETER, {"GetVariable \"Setup\" null size 8 -> EFI_INVALID_PARAMETER size 8"}},
      {"GetVariable, null size",
       [&](SimPlatform &P) {
         // With no size pointer there is nothing to read back, so the record says "size null" and
         // ends at the status.
         return P.RuntimeServices()->GetVariable(u"Setup", &SetupVendor, nullptr, nullptr, Buffer);
       },
       EFI_INVALID_PARAMETER,
       {"GetVariable \"Setup\" " + SetupVendorText + " size null -> EFI_INVALID_PARAMETER"}},
      {"GetVariable, null name",
       [&](SimPlatform &P) {
         Size = 8;
         return P.RuntimeServices()->GetVariable(nullptr, &SetupVendor, nullptr, &Size, Buffer);
       },
       EFI_INVALID_PARAMETER,
       {"GetVariable null " + SetupVendorText + " size 8 -> EFI_INVALID_PARAMETER size 8"}},
      {"GetVariable, name with characters outside printable ASCII",
       [&](SimPlatform &P) {
         Size = 8;
         // A hex escape takes every hex digit that follows, so \x00E9 is one character and not a
         // terminator. The name has six characters, and 0x01, 0xE9 and 0x7F each come out as a
         // question mark: S?t?p?.
         return P.RuntimeServices()->GetVariable(u"S\x01t\x00E9p\x7F", &SetupVendor, nullptr,
                                                 &Size, Buffer);
       },
       EFI_NOT_FOUND,
       {"GetVariable \"S?t?p?\" " + SetupVendorText + " size 8 -> EFI_NOT_FOUND size 8"}},
      {"GetVariable, name longer than the trace shows",
       [&](SimPlatform &P) {
         Size = 8;
         // The look-up fails only because no such variable exists; the length itself is no error.
         // The record keeps the first 256 characters and does not mark the cut.
         return P.RuntimeServices()->GetVariable(reinterpret_cast<const CHAR16 *>(LongName.c_str()),
                                                 &SetupVendor, nullptr, &Size, Buffer);
       },
       EFI_NOT_FOUND,
       {"GetVariable \"" + std::string(256, 'x') + "\" " + SetupVendorText +
        " size 8 -> EFI_NOT_FOUND size 8"}},
      {"GetVariable failed, null size: nothing filled",
       [&](SimPlatform &P) {
         // The number picks which call of that kind fails, counted from 1, so this hits the first
         // GetVariable on the new platform.
         P.FailCall(PlatformCall::GetVariable, 1, EFI_DEVICE_ERROR);
         const EFI_STATUS Status =
             P.RuntimeServices()->GetVariable(u"Setup", &SetupVendor, nullptr, nullptr, Buffer);
         // The loop filled Buffer with 0xEE, so finding that value still there proves the failing
         // call wrote nothing at its start.
         EXPECT_EQ(Buffer[0], 0xEE) << "filled with no size to fill to";
         return Status;
       },
       EFI_DEVICE_ERROR,
       {"GetVariable \"Setup\" " + SetupVendorText + " size null -> EFI_DEVICE_ERROR"}},
      {"GetVariable failed, null data: nothing filled",
       [&](SimPlatform &P) {
         // Here the size is valid and the data pointer is null, so the failure path has to test
         // both pointers before it fills anything.
         P.FailCall(PlatformCall::GetVariable, 1, EFI_DEVICE_ERROR);
         Size = 8;
         return P.RuntimeServices()->GetVariable(u"Setup", &SetupVendor, nullptr, &Size, nullptr);
       },
       EFI_DEVICE_ERROR,
       {"GetVariable \"Setup\" " + SetupVendorText + " size 8 -> EFI_DEVICE_ERROR size 8"}},
      {"InSmm, null output",
       [](SimPlatform &P) { return P.SmmBase2()->InSmm(P.SmmBase2(), nullptr); },
       EFI_INVALID_PARAMETER, {"InSmm -> EFI_INVALID_PARAMETER"}},
      {"InSmm failed, null output",
       [](SimPlatform &P) {
         // An injected failure wins over the argument check: the same null output gives
         // EFI_INVALID_PARAMETER in the case without injection and EFI_DEVICE_ERROR here.
         P.FailCall(PlatformCall::InSmm, 1, EFI_DEVICE_ERROR);
         return P.SmmBase2()->InSmm(P.SmmBase2(), nullptr);
       },
       EFI_DEVICE_ERROR, {"InSmm -> EFI_DEVICE_ERROR"}},
      {"GetSmstLocation, null output",
       [](SimPlatform &P) { return P.SmmBase2()->GetSmstLocation(P.SmmBase2(), nullptr); },
       EFI_INVALID_PARAMETER, {"GetSmstLocation -> EFI_INVALID_PARAMETER"}},
      {"GetCapabilities, null size",
       [](SimPlatform &P) {
         return P.SmmAccess2()->GetCapabilities(P.SmmAccess2(), nullptr, nullptr);
       },
       EFI_INVALID_PARAMETER, {"GetCapabilities size null -> EFI_INVALID_PARAMETER"}},
      {"GetCapabilities, room enough but null map",
       [&](SimPlatform &P) {
         // 32 bytes is one SMRAM descriptor, enough for the platform's map, which leaves the null
         // map as the only reason to refuse.
         Size = 32;
         return P.SmmAccess2()->GetCapabilities(P.SmmAccess2(), &Size, nullptr);
       },
       EFI_INVALID_PARAMETER, {"GetCapabilities size 32 -> EFI_INVALID_PARAMETER size 32"}},
      {"boot FreePool of an SMRAM block",
       [](SimPlatform &P) {
         // Block numbers start at 1 on each platform, which is why the trace can name "block 1".
         // The boot service accepts the address, and the record notes that it lies in SMRAM.
         VOID *Block = nullptr;
         P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, &Block);
         return P.BootServices()->FreePool(Block);
       },
       EFI_SUCCESS,
       {"SmmAllocatePool type 6 size 8 -> EFI_SUCCESS block 1",
        "FreePool block 1 (in SMRAM) -> EFI_SUCCESS"}},
      {"boot FreePool below SMRAM",
       [](SimPlatform &P) { return P.BootServices()->FreePool(reinterpret_cast<VOID *>(0x1000)); },
       EFI_SUCCESS, {"FreePool 0x1000 -> EFI_SUCCESS"}},
      {"boot FreePool above SMRAM",
       [](SimPlatform &P) {
         // Together with 0x1000 this takes an address from each side of the SMRAM region; neither
         // may get the "(in SMRAM)" note.
         return P.BootServices()->FreePool(reinterpret_cast<VOID *>(0xFFFF800000000000ull));
       },
       EFI_SUCCESS, {"FreePool 0xFFFF800000000000 -> EFI_SUCCESS"}},
      {"boot FreePool of null", [](SimPlatform &P) { return P.BootServices()->FreePool(nullptr); },
       EFI_INVALID_PARAMETER, {"FreePool null -> EFI_INVALID_PARAMETER"}},
      {"boot FreePool failed",
       [](SimPlatform &P) {
         // Without the injection this address is freed with EFI_SUCCESS, as the case below SMRAM
         // shows, so the error can only come from FailCall.
         P.FailCall(PlatformCall::FreePool, 1, EFI_DEVICE_ERROR);
         return P.BootServices()->FreePool(reinterpret_cast<VOID *>(0x1000));
       },
       EFI_DEVICE_ERROR, {"FreePool 0x1000 -> EFI_DEVICE_ERROR"}},
      {"SmmAllocatePool, null output",
       [](SimPlatform &P) { return P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, nullptr); },
       EFI_INVALID_PARAMETER, {"SmmAllocatePool type 6 size 8 -> EFI_INVALID_PARAMETER"}},
      {"SmmFreePool failed: the block stays live",
       [](SimPlatform &P) {
         VOID *Block = nullptr;
         P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, &Block);
         // Set after the allocation, but the count is kept per kind of call, so 1 still means the
         // first SmmFreePool.
         P.FailCall(PlatformCall::SmmFreePool, 1, EFI_DEVICE_ERROR);
         const EFI_STATUS Status = P.Smst()->SmmFreePool(Block);
         // A caller that gets an error from the free still owns the block, so the pool must go on
         // counting it as live.
         EXPECT_EQ(P.Pool().LiveBlocks(), 1u);
         return Status;
       },
       EFI_DEVICE_ERROR,
       {"SmmAllocatePool type 6 size 8 -> EFI_SUCCESS block 1",
        "SmmFreePool block 1 size 8 -> EFI_DEVICE_ERROR"}},
      {"SmmFreePool of an address that is no block, with a block handed out",
       [](SimPlatform &P) {
         // A live block makes the pool compare addresses: it has something to free, and must still
         // refuse one that does not match.
         VOID *Block = nullptr;
         P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, &Block);
         return P.Smst()->SmmFreePool(reinterpret_cast<VOID *>(0x1000));
       },
       EFI_INVALID_PARAMETER,
       {"SmmAllocatePool type 6 size 8 -> EFI_SUCCESS block 1",
        "SmmFreePool 0x1000 (no live block) -> EFI_INVALID_PARAMETER"}},
      {"SmmFreePool of null",
       [](SimPlatform &P) { return P.Smst()->SmmFreePool(nullptr); },
       EFI_INVALID_PARAMETER, {"SmmFreePool null (no live block) -> EFI_INVALID_PARAMETER"}},
      {"LocateProtocol failed, null guid and output",
       [](SimPlatform &P) {
         // The record is written for an injected failure too, so the null GUID has to be
         // printable.
         P.FailCall(PlatformCall::LocateProtocol, 1, EFI_DEVICE_ERROR);
         return P.BootServices()->LocateProtocol(nullptr, nullptr, nullptr);
       },
       EFI_DEVICE_ERROR, {"LocateProtocol null -> EFI_DEVICE_ERROR"}},
      {"SmmLocateProtocol failed, null output",
       [](SimPlatform &P) {
         P.FailCall(PlatformCall::SmmLocateProtocol, 1, EFI_DEVICE_ERROR);
         // The GUID is a real one that the platform has installed; only the injected failure keeps
         // the call from reaching the null output.
         const EFI_GUID Guid = published::Guid(published::SxDispatch2);
         return P.Smst()->SmmLocateProtocol(&Guid, nullptr, nullptr);
       },
       EFI_DEVICE_ERROR, {"SmmLocateProtocol EFI_SMM_SX_DISPATCH2_PROTOCOL -> EFI_DEVICE_ERROR"}},
      {"LocateProtocol with a notification registration: none is ever made",
       [](SimPlatform &P) {
         // SmmBase2 is installed and is found when no registration is passed, so the registration
         // argument alone causes EFI_NOT_FOUND.
         const EFI_GUID Guid = published::Guid(published::SmmBase2);
         int Registration = 0;
         // Starts as a non-null address so that the null checked below must have been written by
         // the call.
         VOID *Interface = &Registration;
         const EFI_STATUS Status =
             P.BootServices()->LocateProtocol(&Guid, &Registration, &Interface);
         EXPECT_EQ(Interface, nullptr);
         return Status;
       },
       EFI_NOT_FOUND, {"LocateProtocol EFI_SMM_BASE2_PROTOCOL -> EFI_NOT_FOUND"}},
      {"OpenInterface, null output",
       [](SimPlatform &P) {
         // The platform first records where the service stands in the configuration table, then
         // the call itself, so one OpenInterface gives two records even when it is refused.
         return P.CommandService()->OpenInterface(P.CommandService(), nullptr, 0);
       },
       EFI_INVALID_PARAMETER,
       {"configuration table AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB -> entry 1 of 1",
        "OpenInterface reserved 0 -> EFI_INVALID_PARAMETER"}},
      {"OpenInterface on a service that is not in the table",
       [](SimPlatform &P) {
         // The copy has the same contents at another address. It is refused, so the service is
         // matched by address and not by what it holds.
         PlatformCommandService Copy = *P.CommandService();
         PlatformCommandInterface *Interface = nullptr;
         // The call goes through the real service's function pointer and passes the copy as the
         // service. The 7 shows that the trace prints the reserved argument as given.
         return P.CommandService()->OpenInterface(&Copy, &Interface, 7);
       },
       EFI_INVALID_PARAMETER,
       {"configuration table AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB -> not an entry of the table",
        "OpenInterface reserved 7 -> EFI_INVALID_PARAMETER"}},
      {"SendCommand failed",
       [](SimPlatform &P) {
         P.FailCall(PlatformCall::SendCommand, 1, EFI_DEVICE_ERROR);
         PlatformCommand Power{0x34, 1};
         const EFI_STATUS Status =
             P.CommandInterface()->SendCommand(P.CommandInterface()->CommandContext, &Power);
         // A failed send is still added to Commands, marked as injected, so a test can see that it
         // was attempted.
         EXPECT_TRUE(P.Commands().back().Injected);
         return Status;
       },
       EFI_DEVICE_ERROR, {"SendCommand 0x34 0x1 -> EFI_DEVICE_ERROR"}},
      {"SendCommand, null command",
       [](SimPlatform &P) {
         const EFI_STATUS Status =
             P.CommandInterface()->SendCommand(P.CommandInterface()->CommandContext, nullptr);
         // With no command there is no code or value to store: the refusal appears in the trace
         // but not in Commands.
         EXPECT_TRUE(P.Commands().empty());
         return Status;
       },
       EFI_INVALID_PARAMETER, {"SendCommand null -> EFI_INVALID_PARAMETER"}},
      {"SendCommand with another context",
       [](SimPlatform &P) {
         int Other = 0;
         PlatformCommand Power{0x34, 1};
         // A wrong context does not fail the send. It is only noted, in ContextMatched and in the
         // trace, so a test that cares must check for it.
         const EFI_STATUS Status = P.CommandInterface()->SendCommand(&Other, &Power);
         EXPECT_FALSE(P.Commands().back().ContextMatched);
         return Status;
       },
       EFI_SUCCESS, {"SendCommand 0x34 0x1 (foreign context) -> EFI_SUCCESS"}},
      {"Register power-button, null context",
       [](SimPlatform &P) {
         EFI_HANDLE Handle = nullptr;
         // The two look-ups in this statement account for the two SmmLocateProtocol records
         // expected below.
         return PowerButton(P)->Register(PowerButton(P), IgnoreSmi, nullptr, &Handle);
       },
       EFI_INVALID_PARAMETER,
       {"SmmLocateProtocol EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
        "SmmLocateProtocol EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
        "Register power-button phase 0 context null -> EFI_INVALID_PARAMETER"}},
      {"Register power-button, phase past the last",
       [](SimPlatform &P) {
         EFI_HANDLE Handle = nullptr;
         // EfiPowerButtonMax is 2, one past the exit phase, and the trace prints the number.
         EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Context{EfiPowerButtonMax};
         // Held in a local so that the trace has a single look-up record, unlike the case above.
         auto *Power = PowerButton(P);
         return Power->Register(Power, IgnoreSmi, &Context, &Handle);
       },
       EFI_INVALID_PARAMETER,
       {"SmmLocateProtocol EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
        "Register power-button phase 2 -> EFI_INVALID_PARAMETER"}},
      {"UnRegister sx, a handle never handed out",
       [](SimPlatform &P) {
         // Its address serves as a handle that is not null and that the platform cannot have given
         // out.
         int Handle = 0;
         auto *Dispatch = Sx(P);
         return Dispatch->UnRegister(Dispatch, &Handle);
       },
       EFI_INVALID_PARAMETER,
       {"SmmLocateProtocol EFI_SMM_SX_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
        "UnRegister sx -> EFI_INVALID_PARAMETER"}},
      {"UnRegister power-button failed: the handler stays active",
       [](SimPlatform &P) {
         EFI_HANDLE Handle = nullptr;
         EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Context{EfiPowerButtonEntry};
         auto *Power = PowerButton(P);
         Power->Register(Power, IgnoreSmi, &Context, &Handle);
         P.FailCall(PlatformCall::UnRegister, 1, EFI_DEVICE_ERROR);
         const EFI_STATUS Status = Power->UnRegister(Power, Handle);
         // After a failed UnRegister the handler can still be called, so the registration must go
         // on counting as active.
         EXPECT_EQ(P.ActiveRegistrations(), 1u);
         return Status;
       },
       EFI_DEVICE_ERROR,
       {"SmmLocateProtocol EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
        "Register power-button phase 0 -> EFI_SUCCESS",
        "UnRegister power-button -> EFI_DEVICE_ERROR"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // A new platform for each case keeps block numbers, call counts and pending failures from
    // carrying over.
    SimPlatform P;
    P.SetTracing(true);
    // The pattern must be in place before the call, because a case reads it to tell whether the
    // buffer was touched.
    std::memset(Buffer, 0xEE, sizeof Buffer);
    EXPECT_EQ(C.Call(P), C.Status);
    EXPECT_EQ(TraceTexts(P), C.Trace);
  }
}

// With no data to copy, the null buffer is not an error, whether the caller offers 0 bytes or 4.
TEST(SimPlatform, ZeroLengthVariableNeedsNoBuffer) {
  struct Case {
    const char *What;
    UINTN Size;
    EFI_STATUS Status;
  };
  const Case Cases[] = {
      {"size 0, null data", 0, EFI_SUCCESS},
      {"size 4, null data: nothing to copy", 4, EFI_SUCCESS},
  };
  SimPlatform P;
  P.Variables().Set(u"Empty", SetupVendor, {}, 0x7);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // A copy, because the call writes the real length back: an offer of 4 comes back as 0.
    UINTN Size = C.Size;
    UINT32 Attributes = 0;
    EXPECT_EQ(P.RuntimeServices()->GetVariable(u"Empty", &SetupVendor, &Attributes, &Size,
                                               nullptr),
              C.Status);
    EXPECT_EQ(Size, 0u);
    // Attributes starts at 0, so 0x7, the value given to Set, shows that they are delivered even
    // when there is no data.
    EXPECT_EQ(Attributes, 0x7u);
  }
}

TEST(SimPlatform, SmramPoolRefusesWhatTheGuardDoesNotFit) {
  // 64 bytes of region: a block takes its size rounded to 16 plus a 16-byte guard.
  struct Case {
    const char *What;
    UINTN Size;
    EFI_STATUS Status;
  };
  // 48 is already a multiple of 16 and with the guard makes 64, an exact fit. 49 rounds up to 64
  // and needs 80, as does 64 itself.
  const Case Cases[] = {
      {"block and guard fill the region", 48, EFI_SUCCESS},
      {"block fits, guard does not", 49, EFI_OUT_OF_RESOURCES},
      {"block as large as the region", 64, EFI_OUT_OF_RESOURCES},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    SimPlatform P(64);
    VOID *Block = nullptr;
    EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, C.Size, &Block), C.Status);
    // A refused allocation must not leave a block in the count.
    EXPECT_EQ(P.Pool().LiveBlocks(), C.Status == EFI_SUCCESS ? 1u : 0u);
  }
}

TEST(SimPlatform, CommandServicePlacedAtEachPosition) {
  struct Case {
    // Counts from 1: position 4 puts three other entries in front of the service. Position 0 gives
    // the same one-entry table as position 1.
    std::size_t Position;
    std::size_t Entries;  // the table's size; the service is the last entry
  };
  for (const Case &C : {Case{0, 1}, Case{1, 1}, Case{4, 4}}) {
    SCOPED_TRACE(C.Position);
    SimPlatform P;
    P.PlaceCommandService(C.Position);
    ASSERT_EQ(P.ConfigurationTable().size(), C.Entries);
    EXPECT_EQ(P.ConfigurationTable().back().VendorTable, P.CommandService());
    // The module walks the table by this count in the SMM system table, so it has to follow each
    // change of the table's size.
    EXPECT_EQ(P.Smst()->NumberOfTableEntries, C.Entries);
  }
}

// Raising an event returns one status for each handler that ran. The removed power-button handler
// gives an empty list, while the S5 handler still answers, so removing one registration leaves the
// other alone.
TEST(SimPlatform, RaisingSkipsHandlersThatWereUnregistered) {
  SimPlatform P;
  EFI_HANDLE PowerHandle = nullptr, SxHandle = nullptr;
  EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Power{EfiPowerButtonEntry};
  EFI_SMM_SX_REGISTER_CONTEXT S5{SxS5, SxEntry};
  ASSERT_EQ(PowerButton(P)->Register(PowerButton(P), IgnoreSmi, &Power, &PowerHandle),
            EFI_SUCCESS);
  ASSERT_EQ(Sx(P)->Register(Sx(P), IgnoreSmi, &S5, &SxHandle), EFI_SUCCESS);
  EXPECT_EQ(PowerButton(P)->UnRegister(PowerButton(P), PowerHandle), EFI_SUCCESS);
  EXPECT_EQ(PowerButton(P)->UnRegister(PowerButton(P), PowerHandle), EFI_INVALID_PARAMETER)
      << "a second UnRegister of the same handle";
  EXPECT_TRUE(P.RaisePowerButton().empty());
  EXPECT_EQ(P.RaiseSx(SxS5), std::vector<EFI_STATUS>{EFI_SUCCESS});
}

// What the test entry point registers before it returns.
struct Registered {
  bool PowerButton;
  UINT32 First, Second;  // phase, or sleep type and phase
};
// An entry point has a fixed signature, so its input comes through this pointer. It must be set
// before RunEvents starts the entry and must point at something that outlives the run.
const Registered *EntryRegisters = nullptr;

// Finds the platform through SimPlatform::Current(), so one must be alive. It returns the status
// of Register, which makes a refused registration the entry point's own result.
EFI_STATUS EFIAPI RegisteringEntry(EFI_HANDLE, EFI_SYSTEM_TABLE *) {
  SimPlatform &P = *SimPlatform::Current();
  EFI_HANDLE Handle = nullptr;
  if (EntryRegisters->PowerButton) {
    // The cast lets values outside the enumeration, such as phase 5, reach the platform's check.
    EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT Context{
        static_cast<EFI_POWER_BUTTON_PHASE>(EntryRegisters->First)};
    return PowerButton(P)->Register(PowerButton(P), IgnoreSmi, &Context, &Handle);
  }
  EFI_SMM_SX_REGISTER_CONTEXT Context{static_cast<EFI_SLEEP_TYPE>(EntryRegisters->First),
                                      static_cast<EFI_SLEEP_PHASE>(EntryRegisters->Second)};
  return Sx(P)->Register(Sx(P), IgnoreSmi, &Context, &Handle);
}

// An accepted registration gives a line without a status; a refused one adds the status and prints
// the unknown phase as a number.
TEST(RunEvents, RegistrationLinesNameEachPhase) {
  struct Case {
    Registered What;
    std::string Line;
  };
  const Case Cases[] = {
      {{true, EfiPowerButtonEntry, 0}, "register power-button entry"},
      {{true, EfiPowerButtonExit, 0}, "register power-button exit"},
      {{true, 5, 0}, "register power-button phase 5 -> EFI_INVALID_PARAMETER"},
      {{false, SxS3, SxExit}, "register sx S3 exit"},
      {{false, SxS4, 9}, "register sx S4 phase 9 -> EFI_INVALID_PARAMETER"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Line);
    EntryRegisters = &C.What;
    std::vector<std::string> Lines;
    {
      // This platform is destroyed before the second one is built, so Current() has only one to
      // find in each run.
      SimPlatform P;
      // Starts with a status that no case produces, so the comparison below fails if RunEvents
      // does not write it.
      EFI_STATUS EntryStatus = EFI_NOT_STARTED;
      // No events are passed, so the first line comes from the entry point's registration.
      Lines = RunEvents(P, RegisteringEntry, nullptr, {}, &EntryStatus);
      ASSERT_FALSE(Lines.empty());
      EXPECT_EQ(Lines[0], C.Line);
      EXPECT_EQ(EntryStatus, P.RegisterCalls().back().Status);
    }
    // Starts again from a fresh platform, so the second run has to produce the same lines.
    SimPlatform P;
    // A null EntryStatus is allowed: only the lines are wanted.
    EXPECT_EQ(RunEvents(P, RegisteringEntry, nullptr, {}, nullptr), Lines);
  }
}

// The value after the last call gives "?" and not a null pointer, so the result can be put in text
// unchecked.
TEST(PlatformCallName, NamesEveryCallAndNothingPast) {
  struct Case {
    PlatformCall Call;
    const char *Name;
  };
  const Case Cases[] = {
      {PlatformCall::LocateProtocol, "LocateProtocol"},
      {PlatformCall::GetSmstLocation, "GetSmstLocation"},
      {PlatformCall::SendCommand, "SendCommand"},
      {PlatformCall::Count, "?"},  // not a call
  };
  for (const Case &C : Cases) {
    EXPECT_STREQ(PlatformCallName(C.Call), C.Name);
  }
}

// The pool is reached through ModuleSmst, the same pointer the module's code uses, so creating a
// HostPool is all that a host test needs before it allocates.
TEST(HostPool, ChecksEveryFreeAndReleasesWhatIsLeft) {
  EFI_SMM_SYSTEM_TABLE2 *const Before = ModuleSmst;
  {
    HostPool Pool;
    VOID *Empty = nullptr;
    VOID *Kept = nullptr;
    int Foreign = 0;
    ASSERT_EQ(ModuleSmst->SmmAllocatePool(EfiRuntimeServicesData, 0, &Empty), EFI_SUCCESS);
    ASSERT_EQ(ModuleSmst->SmmAllocatePool(EfiRuntimeServicesData, 16, &Kept), EFI_SUCCESS);
    EXPECT_NE(Empty, nullptr) << "a zero-size block is still a distinct live address";
    EXPECT_NE(Empty, Kept);
    struct Case {
      const char *What;
      VOID *Block;
      EFI_STATUS Status;
      std::size_t BadFrees;
    };
    // The order matters: BadFrees is a running total, so each refused free adds one to the row
    // before, and the second row needs the first to have freed Empty.
    const Case Cases[] = {
        {"zero-size block", Empty, EFI_SUCCESS, 0},
        {"same block again", Empty, EFI_INVALID_PARAMETER, 1},
        {"not a pool block", &Foreign, EFI_INVALID_PARAMETER, 2},
        {"null", nullptr, EFI_INVALID_PARAMETER, 3},
    };
    for (const Case &C : Cases) {
      SCOPED_TRACE(C.What);
      EXPECT_EQ(ModuleSmst->SmmFreePool(C.Block), C.Status);
      EXPECT_EQ(Pool.BadFrees(), C.BadFrees);
    }
    EXPECT_EQ(Pool.LiveBlocks(), 1u);
    // Only Kept is left. Its 16 bytes show that the refused frees did not change the count.
    EXPECT_EQ(Pool.LiveBytes(), 16u);
    // Kept stays live: the pool releases it (the leak checker sees it if not).
  }
  // The pool puts back the table it found when it goes out of scope.
  EXPECT_EQ(ModuleSmst, Before);
}

TEST(HostPoolDeathTest, OnlyOnePoolAtATime) {
  // The statement runs in a child process, so the pool it creates does not disturb ModuleSmst for
  // the tests that follow.
  EXPECT_DEATH(
      {
        HostPool First;
        HostPool Second;
      },
      "");
}

}  // namespace
