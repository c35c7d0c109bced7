// The platform's own GUIDs, its protocol databases as a dispatcher sees them,
// the status and injection marks on its call records, and the trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/event_run.h"
#include "platform/published_guids.h"
#include "platform/sim_platform.h"

namespace {

// These tests call a SimPlatform through its boot, runtime and SMM tables and then read back what
// it kept. It keeps several views of the same calls: the call log counts them whether or not
// tracing is on, the typed lists hold a status and an injection mark, and the trace holds text.
// GUIDs are stored as bytes and converted with published::Guid before a call, and the first test
// pins the text and names that the trace prints for them.
TEST(PublishedGuids, BytesAreTheRegistryForms) {
  struct Case {
    const published::GuidBytes *Bytes;
    const char *Text;
    const char *Name;
  };
  const Case Cases[] = {
      {&published::SmmBase2, "F4CCBFB7-F6E0-47FD-9DD4-10A8F150C191", "EFI_SMM_BASE2_PROTOCOL"},
      {&published::SmmAccess2, "C2702B74-800C-4131-8746-8FB5B89CE4AC", "EFI_SMM_ACCESS2_PROTOCOL"},
      {&published::PowerButtonDispatch2, "1B1183FA-1823-46A7-8872-9C578755409D",
       "EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL"},
      {&published::SxDispatch2, "456D2859-A84B-4E47-A2EE-3276D886997D",
       "EFI_SMM_SX_DISPATCH2_PROTOCOL"},
      {&published::VariableArch, "1E5668E2-8481-11D4-BCF1-0080C73C8881",
       "EFI_VARIABLE_ARCH_PROTOCOL"},
      {&published::CommandService, "AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB",
       "platform command service"},
      {&published::SetupVendor, "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", "Setup vendor"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Text);
    const EFI_GUID Guid = published::Guid(*C.Bytes);
    EXPECT_EQ(published::GuidText(Guid), C.Text);
    EXPECT_EQ(published::GuidName(Guid), C.Name);
  }
  // Each byte has its own value, so a swapped or lost byte would show in the text, and small
  // values must keep their leading zero. A GUID that has no name is shown as its text.
  const EFI_GUID Other = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  EXPECT_EQ(published::GuidName(Other), "01020304-0506-0708-090A-0B0C0D0E0F10");
}

TEST(SimPlatform, ProtocolDatabasesAsTheDispatcherSeesThem) {
  SimPlatform P;
  struct Case {
    SimProtocol Protocol;
    const published::GuidBytes *Bytes;
    bool Smm;  // which database holds it
  };
  const Case Cases[] = {
      {SimProtocol::SmmBase2, &published::SmmBase2, false},
      {SimProtocol::SmmAccess2, &published::SmmAccess2, false},
      {SimProtocol::PowerButtonDispatch, &published::PowerButtonDispatch2, true},
      {SimProtocol::SxDispatch, &published::SxDispatch2, true},
      {SimProtocol::VariableArch, &published::VariableArch, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(published::GuidText(published::Guid(*C.Bytes)));
    const EFI_GUID Guid = published::Guid(*C.Bytes);
    EXPECT_EQ(P.HasProtocol(Guid, C.Smm), true);
    // Each protocol is in exactly one of the two databases, so a look-up on the wrong side must
    // fail even while it is installed.
    EXPECT_EQ(P.HasProtocol(Guid, !C.Smm), false);
    P.Uninstall(C.Protocol);
    EXPECT_FALSE(P.HasProtocol(Guid, C.Smm));
    // Puts the protocol back, so that one platform can serve all the cases.
    P.Install(C.Protocol);
    EXPECT_TRUE(P.HasProtocol(Guid, C.Smm));
  }
  EXPECT_TRUE(P.CallLog().empty()) << "a dispatcher's look-up is not a call of the module";
}

// A caller must go by the status here: while the protocol is installed the look-up succeeds with a
// null interface.
TEST(SimPlatform, VariableArchProtocolHasNoInterface) {
  SimPlatform P;
  const EFI_GUID Guid = published::Guid(published::VariableArch);
  // Not null at the start, so the null found below must have been written by the call.
  VOID *Interface = &P;
  EXPECT_EQ(P.BootServices()->LocateProtocol(&Guid, nullptr, &Interface), EFI_SUCCESS);
  EXPECT_EQ(Interface, nullptr);
  P.Uninstall(SimProtocol::VariableArch);
  EXPECT_EQ(P.BootServices()->LocateProtocol(&Guid, nullptr, &Interface), EFI_NOT_FOUND);
  Interface = &P;
  EXPECT_EQ(P.Smst()->SmmLocateProtocol(&Guid, nullptr, &Interface), EFI_NOT_FOUND);
}

TEST(SimPlatform, CallRecordsSayWhetherAFailureWasInjected) {
  SimPlatform P;
  // Only the second Register fails; the calls before and after it get the platform's own answer.
  P.FailCall(PlatformCall::Register, 2, EFI_OUT_OF_RESOURCES);
  // Bound to the command code, so it applies to each send of 0x35 and leaves 0x34 alone.
  P.SetCommandStatus(0x35, EFI_DEVICE_ERROR);
  EFI_HANDLE Handle = nullptr;
  EFI_SMM_SX_REGISTER_CONTEXT Sx{SxS3, SxEntry};
  EFI_SMM_SX_REGISTER_CONTEXT BadSx{EfiMaximumSleepType, SxEntry};
  // It captures nothing, so it converts to the plain function pointer that Register takes; EFIAPI
  // keeps the calling convention the same.
  auto Handler = [](EFI_HANDLE, const VOID *, VOID *, UINTN *) EFIAPI -> EFI_STATUS {
    return EFI_SUCCESS;
  };
  VOID *Found = nullptr;
  const EFI_GUID SxGuid = published::Guid(published::SxDispatch2);
  ASSERT_EQ(P.Smst()->SmmLocateProtocol(&SxGuid, nullptr, &Found), EFI_SUCCESS);
  auto *Dispatch = static_cast<EFI_SMM_SX_DISPATCH2_PROTOCOL *>(Found);
  EXPECT_EQ(Dispatch->Register(Dispatch, Handler, &Sx, &Handle), EFI_SUCCESS);
  EXPECT_EQ(Dispatch->Register(Dispatch, Handler, &Sx, &Handle), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Dispatch->Register(Dispatch, Handler, &BadSx, &Handle), EFI_INVALID_PARAMETER);
  // Refused and failed calls are recorded too. The size is asserted first because the checks below
  // index the list.
  ASSERT_EQ(P.RegisterCalls().size(), 3u);
  EXPECT_FALSE(P.RegisterCalls()[0].Injected);
  EXPECT_TRUE(P.RegisterCalls()[1].Injected);
  EXPECT_FALSE(P.RegisterCalls()[2].Injected) << "the platform's own refusal";
  EXPECT_EQ(P.RegisterCalls()[2].Status, EFI_INVALID_PARAMETER);

  PlatformCommandInterface *Interface = nullptr;
  ASSERT_EQ(P.CommandService()->OpenInterface(P.CommandService(), &Interface, 0), EFI_SUCCESS);
  EXPECT_EQ(P.CommandService()->OpenInterface(nullptr, &Interface, 0), EFI_INVALID_PARAMETER);
  // The count covers all calls since the platform was made, refused ones included. Two have gone
  // by, so 3 means the next one.
  P.FailCall(PlatformCall::OpenInterface, 3, EFI_NOT_READY);
  // The sends below still go through Interface, so this failure and the refusal before it must
  // leave the pointer from the first open usable.
  EXPECT_EQ(P.CommandService()->OpenInterface(P.CommandService(), &Interface, 0), EFI_NOT_READY);
  const std::vector<std::pair<EFI_STATUS, bool>> Opens = {
      {EFI_SUCCESS, false}, {EFI_INVALID_PARAMETER, false}, {EFI_NOT_READY, true}};
  ASSERT_EQ(P.OpenedInterfaces().size(), Opens.size());
  for (std::size_t I = 0; I < Opens.size(); I++) {
    EXPECT_EQ(P.OpenedInterfaces()[I].Status, Opens[I].first) << I;
    EXPECT_EQ(P.OpenedInterfaces()[I].Injected, Opens[I].second) << I;
  }

  PlatformCommand Pre{0x35, 0}, Power{0x34, 1};
  EXPECT_EQ(Interface->SendCommand(Interface->CommandContext, &Pre), EFI_DEVICE_ERROR);
  EXPECT_EQ(Interface->SendCommand(Interface->CommandContext, &Power), EFI_SUCCESS);
  ASSERT_EQ(P.Commands().size(), 2u);
  // A status chosen with SetCommandStatus counts as injected, just like one from FailCall.
  EXPECT_TRUE(P.Commands()[0].Injected);
  EXPECT_EQ(P.Commands()[0].Status, EFI_DEVICE_ERROR);
  EXPECT_FALSE(P.Commands()[1].Injected);
  // Applies to codes that have no status of their own: 0x34 succeeded a moment ago and now times
  // out.
  P.SetDefaultCommandStatus(EFI_TIMEOUT);
  EXPECT_EQ(Interface->SendCommand(Interface->CommandContext, &Power), EFI_TIMEOUT);
  EXPECT_TRUE(P.Commands()[2].Injected);

  // Success gives no suffix even when the injection flag is set; the mark appears only behind a
  // failure.
  EXPECT_EQ(StatusSuffix(EFI_SUCCESS, true), "");
  EXPECT_EQ(StatusSuffix(EFI_NOT_FOUND, false), " -> EFI_NOT_FOUND");
  EXPECT_EQ(StatusSuffix(EFI_DEVICE_ERROR, true), " -> EFI_DEVICE_ERROR (injected)");
}

TEST(SimPlatform, TraceRecordsEachCallWithItsArgumentsOnlyWhenOn) {
  SimPlatform P;
  const EFI_GUID Base2 = published::Guid(published::SmmBase2);
  const EFI_GUID Vendor = published::Guid(published::SetupVendor);
  VOID *Interface = nullptr;
  // Made before tracing is on: it leaves no trace record but still counts in the call log.
  P.BootServices()->LocateProtocol(&Base2, nullptr, &Interface);
  EXPECT_TRUE(P.Trace().empty());

  P.SetTracing(true);
  // Makes the variable 5409 bytes long, so the 8-byte buffer below is too small and the trace
  // shows both sizes.
  P.SetSetupVariable(5409, 1);
  // The log's size is the position the next call will take, which ties the first trace record to
  // its place in the log.
  const std::size_t First = P.CallLog().size();
  P.BootServices()->LocateProtocol(&Base2, nullptr, &Interface);
  std::uint8_t Buffer[8];
  UINTN Size = sizeof Buffer;
  P.RuntimeServices()->GetVariable(u"Setup", &Vendor, nullptr, &Size, Buffer);
  VOID *Block = nullptr;
  P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 24, &Block);
  P.Smst()->SmmFreePool(Block);
  // Freed a second time on purpose: the record still gives the block's number but no size, because
  // the block is no longer live.
  P.Smst()->SmmFreePool(Block);
  P.FailCall(PlatformCall::InSmm, 0, EFI_DEVICE_ERROR);
  // Starts TRUE, so the FALSE in the trace shows that the failing call wrote the output.
  BOOLEAN In = TRUE;
  P.SmmBase2()->InSmm(P.SmmBase2(), &In);
  PlatformCommandInterface *Command = nullptr;
  P.CommandService()->OpenInterface(P.CommandService(), &Command, 0);
  PlatformCommand Power{0x34, 1};
  Command->SendCommand(Command->CommandContext, &Power);

  // Eight traced calls give nine records, because OpenInterface also records its look-up in the
  // configuration table.
  const std::vector<std::string> Expected = {
      "LocateProtocol EFI_SMM_BASE2_PROTOCOL -> EFI_SUCCESS",
      "GetVariable \"Setup\" EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 size 8 -> EFI_BUFFER_TOO_SMALL "
      "size 5409",
      "SmmAllocatePool type 6 size 24 -> EFI_SUCCESS block 1",
      "SmmFreePool block 1 size 24 -> EFI_SUCCESS",
      "SmmFreePool block 1 (no live block) -> EFI_INVALID_PARAMETER",
      "InSmm -> EFI_DEVICE_ERROR FALSE",
      "configuration table AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB -> entry 1 of 1",
      "OpenInterface reserved 0 -> EFI_SUCCESS",
      "SendCommand 0x34 0x1 -> EFI_SUCCESS",
  };
  std::vector<std::string> Texts;
  for (const TraceRecord &R : P.Trace()) Texts.push_back(R.Text);
  EXPECT_EQ(Texts, Expected);
  // Each record carries its call's position; the configuration-table record
  // shares OpenInterface's.
  ASSERT_EQ(P.Trace().size(), Expected.size());
  EXPECT_EQ(P.Trace()[0].Sequence, First);
  EXPECT_EQ(P.Trace()[6].Sequence, P.Trace()[7].Sequence);
}

}  // namespace
