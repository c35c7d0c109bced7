// The simulated platform on its own: each service behaves as the module relies
// on, failures can be injected, and stray calls are caught.
#include "platform/sim_platform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "notifier/setup.h"
#include "platform/status_name.h"

namespace {

using Stub = EFI_STATUS(EFIAPI *)();

// Must differ from SetupVendorGuid: the vendor-mismatch row looks for the variable under that GUID
// and expects EFI_NOT_FOUND. It doubles as a protocol GUID that nothing is installed under.
constexpr EFI_GUID OtherGuid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Three byte values tell the zones of the buffer apart: 0x5A is variable data, 0x01 is what the
// simulated service writes into the rest of the caller's declared size, and 0xEE is memory it
// never touched.
TEST(SimPlatform, GetVariableHonoursDataSize) {
  SimPlatform P;
  P.Variables().Set(u"Ten", OtherGuid, std::vector<std::uint8_t>(10, 0x5A), 0x7);
  struct Case {
    const char *What;
    const CHAR16 *Name;
    const EFI_GUID *Vendor;
    UINTN Size;       // DataSize passed in
    bool NullData;
    EFI_STATUS Status;
    // Becomes the variable's size, 10, on success and on EFI_BUFFER_TOO_SMALL. The other failures
    // leave the caller's value alone, hence 20 in those rows.
    UINTN SizeOut;    // DataSize afterwards
    std::size_t Copied;
    std::size_t FilledTo;  // bytes from Copied up to here hold 0x01: not variable data
  };
  // The fill also happens on failure. With one byte short, nothing is copied, bytes 0 to 8 turn
  // into 0x01 and byte 9 keeps 0xEE, so a caller that ignores the status reads neither its old
  // contents nor part of the variable.
  const Case Cases[] = {
      {"exact buffer", u"Ten", &OtherGuid, 10, false, EFI_SUCCESS, 10, 10, 10},
      {"larger buffer", u"Ten", &OtherGuid, 20, false, EFI_SUCCESS, 10, 10, 20},
      {"one byte short", u"Ten", &OtherGuid, 9, false, EFI_BUFFER_TOO_SMALL, 10, 0, 9},
      {"size query", u"Ten", &OtherGuid, 0, true, EFI_BUFFER_TOO_SMALL, 10, 0, 0},
      {"no such name", u"Eleven", &OtherGuid, 20, false, EFI_NOT_FOUND, 20, 0, 20},
      {"other vendor", u"Ten", &SetupVendorGuid, 20, false, EFI_NOT_FOUND, 20, 0, 20},
      {"null name", nullptr, &OtherGuid, 20, false, EFI_INVALID_PARAMETER, 20, 0, 20},
      {"null vendor", u"Ten", nullptr, 20, false, EFI_INVALID_PARAMETER, 20, 0, 20},
      {"null data, room enough", u"Ten", &OtherGuid, 20, true, EFI_INVALID_PARAMETER, 20, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // The largest size passed in is 20, so at least 12 bytes at the end must keep 0xEE and reveal
    // a write past DataSize.
    std::uint8_t Buffer[32];
    std::memset(Buffer, 0xEE, sizeof Buffer);
    UINTN Size = C.Size;
    UINT32 Attributes = 0;
    EXPECT_EQ(P.RuntimeServices()->GetVariable(C.Name, C.Vendor, &Attributes, &Size,
                                               C.NullData ? nullptr : Buffer),
              C.Status);
    EXPECT_EQ(Size, C.SizeOut);
    for (std::size_t I = 0; I < sizeof Buffer; I++) {
      EXPECT_EQ(Buffer[I], I < C.Copied ? 0x5A : I < C.FilledTo ? 0x01 : 0xEE) << "byte " << I;
    }
    // Attributes are written on success alone: 0x7 is the value given to Set, and a failed call
    // leaves the 0 stored above.
    EXPECT_EQ(Attributes, C.Status == EFI_SUCCESS ? 0x7u : 0u);
  }
  UINTN Size = 10;
  std::uint8_t Buffer[10];
  // DataSize is mandatory even when the buffer is large enough.
  EXPECT_EQ(P.RuntimeServices()->GetVariable(u"Ten", &OtherGuid, nullptr, nullptr, Buffer),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(P.RuntimeServices()->GetVariable(u"Ten", &OtherGuid, nullptr, &Size, Buffer),
            EFI_SUCCESS);  // Attributes may be null
}

// The option byte sits at offset 5261, so whether it exists depends on the size of the variable
// alone.
TEST(SimPlatform, SetupVariableHoldsTheOptionByte) {
  SimPlatform P;
  struct Case {
    std::size_t Size;
    bool HasOption;
  };
  // 5262 is the smallest size that includes offset 5261, where 0x42 is then the last byte copied.
  // At 5261 the data ends one byte earlier and that offset reads 0x01. Size 0 is still an existing
  // variable: the read succeeds and reports 0 bytes.
  for (const Case &C : {Case{5409, true}, Case{5262, true}, Case{5261, false}, Case{0, false}}) {
    SCOPED_TRACE(C.Size);
    P.SetSetupVariable(C.Size, 0x42);
    // Larger than every size in the list, so each read succeeds and offset 5261 can be inspected
    // even when it lies past the data.
    std::vector<std::uint8_t> Buffer(6000, 0xEE);
    UINTN Size = Buffer.size();
    ASSERT_EQ(P.RuntimeServices()->GetVariable(u"Setup", &SetupVendorGuid, nullptr, &Size,
                                               Buffer.data()),
              EFI_SUCCESS);
    EXPECT_EQ(Size, C.Size);
    // Past the data the buffer holds the 0x01 fill.
    EXPECT_EQ(Buffer[5261], C.HasOption ? 0x42 : (C.Size > 5261 ? 0 : 0x01));
  }
  // A removed variable is not the same as an empty one: the size query now answers EFI_NOT_FOUND
  // instead of succeeding with size 0.
  P.RemoveSetupVariable();
  UINTN Size = 0;
  EXPECT_EQ(P.RuntimeServices()->GetVariable(u"Setup", &SetupVendorGuid, nullptr, &Size, nullptr),
            EFI_NOT_FOUND);
}

// Allocates three blocks, checks placement and accounting, then frees them in a fixed sequence
// mixed with bad addresses. The block of 24 bytes stays allocated to the end so that the final
// totals have something to show.
TEST(SimPlatform, SmramPoolCarvesBlocksInsideTheMap) {
  SimPlatform P;
  const EFI_SMRAM_DESCRIPTOR Region = P.SmramRegionDescriptor();
  ASSERT_EQ(P.SmramMap().size(), 1u);
  EXPECT_EQ(P.SmramMap()[0].CpuStart, Region.CpuStart);
  VOID *A = nullptr;
  VOID *B = nullptr;
  VOID *Empty = nullptr;
  ASSERT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 40, &A), EFI_SUCCESS);
  ASSERT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 24, &B), EFI_SUCCESS);
  // A request for 0 bytes still gives a block with an address of its own. It counts as live and
  // has to be freed once like the others.
  ASSERT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 0, &Empty), EFI_SUCCESS);
  for (VOID *Block : {A, B, Empty}) {
    const auto Address = reinterpret_cast<std::uint64_t>(Block);
    EXPECT_GE(Address, Region.CpuStart);
    // 40 is the largest of the three sizes, so one bound serves all blocks and is merely stricter
    // than necessary for the smaller two.
    EXPECT_LT(Address + 40, Region.CpuStart + Region.PhysicalSize);
    EXPECT_EQ(Address % 16, 0u);
  }
  EXPECT_NE(Empty, A);
  EXPECT_NE(Empty, B);
  // Contents are undefined: the pool fills them so that nobody relies on zeros.
  EXPECT_EQ(static_cast<std::uint8_t *>(A)[0], 0xCC);
  EXPECT_EQ(P.Pool().LiveBlocks(), 3u);
  // Counts the sizes asked for, 40 + 24 + 0, without the padding that 16-byte alignment needs.
  EXPECT_EQ(P.Pool().LiveBytes(), 64u);
  EXPECT_EQ(P.AllocationTypes(), std::vector<EFI_MEMORY_TYPE>(3, EfiRuntimeServicesData));

  // A stack variable supplies an address that lies outside the simulated SMRAM.
  int Foreign = 0;
  struct Case {
    const char *What;
    VOID *Address;
    EFI_STATUS Status;
    // Running totals after the row, not what the row itself adds.
    std::size_t Foreign, Double;
  };
  // The order matters. The second row is a double free only because the first released the block,
  // and each total builds on the row before. An address inside a live block, one outside SMRAM and
  // null each raise the foreign count, taking it from 0 to 3, while the double count stays at 1.
  const Case Cases[] = {
      {"live block", A, EFI_SUCCESS, 0, 0},
      {"same block again", A, EFI_INVALID_PARAMETER, 0, 1},
      {"inside a live block", static_cast<std::uint8_t *>(B) + 8, EFI_INVALID_PARAMETER, 1, 1},
      {"outside SMRAM", &Foreign, EFI_INVALID_PARAMETER, 2, 1},
      {"null", nullptr, EFI_INVALID_PARAMETER, 3, 1},
      {"zero-size block", Empty, EFI_SUCCESS, 3, 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(P.Smst()->SmmFreePool(C.Address), C.Status);
    EXPECT_EQ(P.Pool().ForeignFrees(), C.Foreign);
    EXPECT_EQ(P.Pool().DoubleFrees(), C.Double);
  }
  // Bad frees must not disturb the accounting: the pointer 8 bytes into the 24-byte block was
  // refused, so that block is still live. The bad total is the sum of both kinds, 3 foreign and 1
  // double.
  EXPECT_EQ(P.Pool().LiveBlocks(), 1u);
  EXPECT_EQ(P.Pool().LiveBytes(), 24u);
  EXPECT_EQ(P.Pool().BadFrees(), 4u);
}

TEST(SimPlatform, SmramPoolCatchesOverrunsAndExhaustion) {
  // A small pool makes exhaustion easy to reach. The later request for 4096 bytes is refused
  // although no block is live by then.
  SimPlatform P(4096);
  VOID *Block = nullptr;
  ASSERT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 10, &Block), EFI_SUCCESS);
  static_cast<std::uint8_t *>(Block)[10] = 0;  // one byte past the end
  // The overrun is noticed when the block is freed, and it shows in the counter alone: the free
  // itself still succeeds and the block is gone afterwards.
  EXPECT_EQ(P.Smst()->SmmFreePool(Block), EFI_SUCCESS);
  EXPECT_EQ(P.Pool().Overruns(), 1u);
  VOID *Big = nullptr;
  EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 4096, &Big), EFI_OUT_OF_RESOURCES);
  // The largest possible size. Adding even one byte of overhead would wrap it to 0, so it has to
  // be refused before any such sum can make it look small.
  EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, ~0ull, &Big), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Big, nullptr);
  // EfiMaxMemoryType ends the enumeration and is no usable type. 8 bytes would fit, so it is the
  // type that gets the call refused.
  EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiMaxMemoryType, 8, &Big), EFI_INVALID_PARAMETER);
  EXPECT_EQ(P.Pool().LiveBlocks(), 0u);
}

// Follows the usual two-step use of GetCapabilities: a query with size 0 learns the size, and a
// second call with a large enough buffer fetches the map.
TEST(SimPlatform, GetCapabilitiesReportsTheConfiguredMap) {
  SimPlatform P;
  const EFI_SMRAM_DESCRIPTOR Extra = {0x1000, 0x1000, 0x2000, 0};
  struct Case {
    const char *What;
    std::vector<EFI_SMRAM_DESCRIPTOR> Map;
    // Bytes added to the reported size beyond the whole descriptors.
    std::size_t Slack;
  };
  const Case Cases[] = {
      {"default: the region alone", {P.SmramRegionDescriptor()}, 0},
      {"two ranges", {Extra, P.SmramRegionDescriptor()}, 0},
      {"size not a multiple of 32", {P.SmramRegionDescriptor()}, 16},
      {"empty map", {}, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    P.SetSmramMap(C.Map);
    P.SetSmramMapSlack(C.Slack);
    // A descriptor takes 32 bytes. One range with a slack of 16 gives 48, a size that callers
    // cannot divide evenly into descriptors.
    const UINTN Needed = C.Map.size() * 32 + C.Slack;
    UINTN Size = 0;
    // With an empty map nothing is needed, so a size of 0 is already enough and the query succeeds
    // even with a null buffer.
    EXPECT_EQ(P.SmmAccess2()->GetCapabilities(P.SmmAccess2(), &Size, nullptr),
              Needed == 0 ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(Size, Needed);
    // The 8 spare bytes give the last check a byte to look at, even when the needed size is 0.
    std::vector<std::uint8_t> Block(Needed + 8, 0xEE);
    Size = Block.size();
    EXPECT_EQ(P.SmmAccess2()->GetCapabilities(
                  P.SmmAccess2(), &Size, reinterpret_cast<EFI_SMRAM_DESCRIPTOR *>(Block.data())),
              EFI_SUCCESS);
    EXPECT_EQ(Size, Needed);
    // data() of an empty vector may be null, and memcmp must not be given a null pointer even for
    // length 0.
    if (!C.Map.empty()) {
      EXPECT_EQ(std::memcmp(Block.data(), C.Map.data(), C.Map.size() * 32), 0);
    }
    EXPECT_EQ(Block[Needed], 0xEE);  // nothing written past the reported size
  }
  EXPECT_EQ(P.SmmAccess2()->GetCapabilities(P.SmmAccess2(), nullptr, nullptr),
            EFI_INVALID_PARAMETER);
}

// Which table finds a protocol matters as much as whether it is installed: the dispatch protocols
// answer through the SMST alone, SMM Base2 and SMM Access2 through boot services.
TEST(SimPlatform, LocatesInstalledProtocolsOnly) {
  SimPlatform P;
  struct Case {
    const char *What;
    const EFI_GUID *Guid;
    bool Smm;  // located through the SMST, else through boot services
    // Null has two meanings: the protocol must not be found, or, for the two dispatch protocols,
    // it is found at an address the table does not state.
    void *Expected;
  };
  const Case Cases[] = {
      {"SMM Base2", &EFI_SMM_BASE2_PROTOCOL_GUID, false, P.SmmBase2()},
      {"SMM Access2", &EFI_SMM_ACCESS2_PROTOCOL_GUID, false, P.SmmAccess2()},
      {"power button via SMST", &EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID, true, nullptr},
      {"Sx via SMST", &EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID, true, nullptr},
      {"power button via boot services", &EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID, false,
       nullptr},
      {"SMM Base2 via SMST", &EFI_SMM_BASE2_PROTOCOL_GUID, true, nullptr},
      {"unknown GUID", &OtherGuid, false, nullptr},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // Starts out non-null, so a null afterwards proves that the failed lookup cleared it.
    VOID *Interface = &P;
    const EFI_STATUS Status =
        C.Smm ? P.Smst()->SmmLocateProtocol(C.Guid, nullptr, &Interface)
              : P.BootServices()->LocateProtocol(C.Guid, nullptr, &Interface);
    // A known address implies success. The remaining successes are the SMST rows other than SMM
    // Base2. Comparing GUID addresses is enough, because the rows point at the same global
    // objects.
    const bool Found = C.Expected != nullptr || (C.Smm && C.Guid != &EFI_SMM_BASE2_PROTOCOL_GUID);
    EXPECT_EQ(Status, Found ? EFI_SUCCESS : EFI_NOT_FOUND);
    if (C.Expected != nullptr) {
      EXPECT_EQ(Interface, C.Expected);
    }
    if (!Found) {
      EXPECT_EQ(Interface, nullptr);
    }
  }
  const SimProtocol All[] = {SimProtocol::SmmBase2, SimProtocol::SmmAccess2,
                             SimProtocol::PowerButtonDispatch, SimProtocol::SxDispatch};
  // Parallel to the array above: the same index must mean the same protocol. The first two are
  // looked up through boot services and the last two through the SMST, which is why the loop tests
  // for an index below 2.
  const EFI_GUID *Guids[] = {&EFI_SMM_BASE2_PROTOCOL_GUID, &EFI_SMM_ACCESS2_PROTOCOL_GUID,
                             &EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID,
                             &EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID};
  for (int I = 0; I < 4; I++) {
    SCOPED_TRACE(I);
    P.Uninstall(All[I]);
    VOID *Interface = &P;
    EXPECT_EQ(I < 2 ? P.BootServices()->LocateProtocol(Guids[I], nullptr, &Interface)
                    : P.Smst()->SmmLocateProtocol(Guids[I], nullptr, &Interface),
              EFI_NOT_FOUND);
    EXPECT_EQ(Interface, nullptr);
  }
  VOID *Interface = nullptr;
  // Every protocol is uninstalled by now, so EFI_INVALID_PARAMETER instead of EFI_NOT_FOUND shows
  // that arguments are checked before the lookup.
  EXPECT_EQ(P.BootServices()->LocateProtocol(nullptr, nullptr, &Interface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(P.BootServices()->LocateProtocol(Guids[0], nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST(SimPlatform, SmmBase2AnswersInsideAndOutsideSmm) {
  SimPlatform P;
  for (bool Inside : {true, false}) {
    SCOPED_TRACE(Inside);
    P.SetInSmm(Inside);
    // 0xAA is neither TRUE nor FALSE, so a call that succeeds without writing its answer is
    // caught.
    BOOLEAN InSmram = 0xAA;
    EXPECT_EQ(P.SmmBase2()->InSmm(P.SmmBase2(), &InSmram), EFI_SUCCESS);
    EXPECT_EQ(InSmram, Inside ? TRUE : FALSE);
    EFI_SMM_SYSTEM_TABLE2 *Smst = nullptr;
    // InSmm succeeds in both states and reports the state through its output, whereas
    // GetSmstLocation fails outside SMM and leaves the pointer null.
    EXPECT_EQ(P.SmmBase2()->GetSmstLocation(P.SmmBase2(), &Smst),
              Inside ? EFI_SUCCESS : EFI_UNSUPPORTED);
    EXPECT_EQ(Smst, Inside ? P.Smst() : nullptr);
  }
}

// An injected fault replaces the service's work: the caller gets the chosen status and a cleared
// output, nothing is allocated, yet the call is counted and logged like a real one.
TEST(SimPlatform, FaultsHitTheChosenCallWithoutEffect) {
  SimPlatform P;
  // The number selects which call fails, counted from 1, and 0 means every call. So the second
  // allocation fails between two good ones, both lookups fail, and only the first InSmm fails.
  P.FailCall(PlatformCall::SmmAllocatePool, 2, EFI_OUT_OF_RESOURCES);
  P.FailCall(PlatformCall::LocateProtocol, 0, EFI_DEVICE_ERROR);
  P.FailCall(PlatformCall::InSmm, 1, EFI_DEVICE_ERROR);
  VOID *Blocks[3] = {};
  const EFI_STATUS Expected[] = {EFI_SUCCESS, EFI_OUT_OF_RESOURCES, EFI_SUCCESS};
  for (int I = 0; I < 3; I++) {
    EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, &Blocks[I]), Expected[I]) << I;
  }
  EXPECT_EQ(Blocks[1], nullptr);
  // Three calls but two blocks: the failed one took nothing from the pool.
  EXPECT_EQ(P.Pool().LiveBlocks(), 2u);
  for (int I = 0; I < 2; I++) {
    VOID *Interface = &P;
    EXPECT_EQ(P.BootServices()->LocateProtocol(&EFI_SMM_BASE2_PROTOCOL_GUID, nullptr, &Interface),
              EFI_DEVICE_ERROR);
    EXPECT_EQ(Interface, nullptr);
  }
  // Starts as TRUE, so the FALSE after the failure was written by the faulted call. The next call
  // is past the fault and reports TRUE, the platform's state by default.
  BOOLEAN InSmram = TRUE;
  EXPECT_EQ(P.SmmBase2()->InSmm(P.SmmBase2(), &InSmram), EFI_DEVICE_ERROR);
  EXPECT_EQ(InSmram, FALSE);
  EXPECT_EQ(P.SmmBase2()->InSmm(P.SmmBase2(), &InSmram), EFI_SUCCESS);
  EXPECT_EQ(InSmram, TRUE);
  EXPECT_EQ(P.CallCount(PlatformCall::SmmAllocatePool), 3u);
  EXPECT_EQ(P.CallCount(PlatformCall::LocateProtocol), 2u);
  EXPECT_EQ(P.CallCount(PlatformCall::InSmm), 2u);
  // The log keeps the order across all services, with failed calls in their places.
  const std::vector<PlatformCall> Log = {
      PlatformCall::SmmAllocatePool, PlatformCall::SmmAllocatePool, PlatformCall::SmmAllocatePool,
      PlatformCall::LocateProtocol,  PlatformCall::LocateProtocol,  PlatformCall::InSmm,
      PlatformCall::InSmm};
  EXPECT_EQ(P.CallLog(), Log);
  // The fault with number 0 never runs out by itself. It has to be cleared before a lookup can
  // succeed.
  P.ClearFaults();
  VOID *Interface = nullptr;
  EXPECT_EQ(P.BootServices()->LocateProtocol(&EFI_SMM_BASE2_PROTOCOL_GUID, nullptr, &Interface),
            EFI_SUCCESS);
}

// Handlers for the dispatcher tests: they count their calls and check what the
// dispatcher passes.
int PowerCalls = 0;
// The handlers are plain functions and report through globals, so a test that checks the counts
// has to reset them first.
int SxCalls = 0;
// The tests never raise SxS0, so a later SxS3 or SxS5 can only come from the handler.
EFI_SLEEP_TYPE LastSxType = SxS0;

// Returns a warning instead of EFI_SUCCESS so that the test can tell the handler's own status from
// a default when it comes back from RaisePowerButton.
EFI_STATUS EFIAPI CountPower(EFI_HANDLE Handle, const VOID *Context, VOID *, UINTN *) {
  PowerCalls++;
  EXPECT_NE(Handle, nullptr);
  EXPECT_EQ(static_cast<const EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT *>(Context)->Phase,
            EfiPowerButtonEntry);
  return EFI_WARN_STALE_DATA;
}

// Stores the type from the context it receives, which shows whose registration was raised when two
// of them share this handler.
EFI_STATUS EFIAPI CountSx(EFI_HANDLE, const VOID *Context, VOID *, UINTN *) {
  SxCalls++;
  LastSxType = static_cast<const EFI_SMM_SX_REGISTER_CONTEXT *>(Context)->Type;
  return EFI_SUCCESS;
}

TEST(SimPlatform, DispatchersCopyContextsAndRaiseTheirHandlers) {
  SimPlatform P;
  // Other tests may have run the handlers earlier in the same process.
  PowerCalls = SxCalls = 0;
  VOID *Interface = nullptr;
  ASSERT_EQ(P.Smst()->SmmLocateProtocol(&EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL_GUID, nullptr,
                                        &Interface),
            EFI_SUCCESS);
  auto *Power = static_cast<EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL *>(Interface);
  ASSERT_EQ(P.Smst()->SmmLocateProtocol(&EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID, nullptr, &Interface),
            EFI_SUCCESS);
  auto *Sx = static_cast<EFI_SMM_SX_DISPATCH2_PROTOCOL *>(Interface);

  EFI_HANDLE PowerHandle = nullptr;
  EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT PowerContext = {EfiPowerButtonEntry};
  ASSERT_EQ(Power->Register(Power, CountPower, &PowerContext, &PowerHandle), EFI_SUCCESS);
  PowerContext.Phase = EfiPowerButtonExit;  // the dispatcher kept its own copy
  // One record reused for two registrations, as the module does.
  EFI_SMM_SX_REGISTER_CONTEXT SxContext = {SxS3, SxEntry};
  EFI_HANDLE SxHandle = nullptr;
  ASSERT_EQ(Sx->Register(Sx, CountSx, &SxContext, &SxHandle), EFI_SUCCESS);
  // If the dispatcher kept a pointer to the record, this would turn the S3 registration into a
  // second S5 one, and raising S3 below would find no handler.
  SxContext.Type = SxS5;
  EFI_HANDLE S5Handle = nullptr;
  ASSERT_EQ(Sx->Register(Sx, CountSx, &SxContext, &S5Handle), EFI_SUCCESS);
  EXPECT_NE(SxHandle, S5Handle);

  // Raising an event returns one status for each handler that ran. The phase defaults to entry, so
  // the first call matches the registration and the exit phase gives an empty list.
  EXPECT_EQ(P.RaisePowerButton(), std::vector<EFI_STATUS>{EFI_WARN_STALE_DATA});
  EXPECT_TRUE(P.RaisePowerButton(EfiPowerButtonExit).empty());
  EXPECT_EQ(P.RaiseSx(SxS3), std::vector<EFI_STATUS>{EFI_SUCCESS});
  EXPECT_EQ(LastSxType, SxS3);
  EXPECT_EQ(P.RaiseSx(SxS5), std::vector<EFI_STATUS>{EFI_SUCCESS});
  EXPECT_EQ(LastSxType, SxS5);
  EXPECT_TRUE(P.RaiseSx(SxS4).empty());
  // Type and phase must both match: S3 is registered, but for entry only.
  EXPECT_TRUE(P.RaiseSx(SxS3, SxExit).empty());
  EXPECT_EQ(PowerCalls, 1);
  EXPECT_EQ(SxCalls, 2);

  EXPECT_EQ(Sx->UnRegister(Sx, PowerHandle), EFI_INVALID_PARAMETER);  // not an Sx handle
  EXPECT_EQ(Sx->UnRegister(Sx, SxHandle), EFI_SUCCESS);
  EXPECT_EQ(Sx->UnRegister(Sx, SxHandle), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(P.RaiseSx(SxS3).empty());
  // Three registrations succeeded and the S3 one has been removed, which leaves the power button
  // and S5.
  EXPECT_EQ(P.ActiveRegistrations(), 2u);

  struct Bad {
    const char *What;
    EFI_SMM_SX_REGISTER_CONTEXT Context;
  };
  // Each row spoils one field with the value just past its valid range and keeps the other valid,
  // so a check missing for either field would show.
  for (const Bad &B : {Bad{"type past S5", {EfiMaximumSleepType, SxEntry}},
                       Bad{"phase past exit", {SxS3, EfiMaximumPhase}}}) {
    SCOPED_TRACE(B.What);
    EFI_HANDLE Handle = nullptr;
    EXPECT_EQ(Sx->Register(Sx, CountSx, &B.Context, &Handle), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Handle, nullptr);
  }
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(Sx->Register(Sx, nullptr, &SxContext, &Handle), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Sx->Register(Sx, CountSx, nullptr, &Handle), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Power->Register(Power, CountPower, &PowerContext, nullptr), EFI_INVALID_PARAMETER);
  // Attempts and successes are kept apart. The five refused calls are the two bad contexts, the
  // null handler, the null context and the null handle pointer. The list of registrations still
  // holds the removed S3 entry, so it has 3 where the active count is 2.
  EXPECT_EQ(P.RegisterCalls().size(), 3u + 5u);
  EXPECT_EQ(P.Registrations().size(), 3u);

  // The count so far plus one aims the fault at the very next Register call, however many came
  // before.
  P.FailCall(PlatformCall::Register, P.CallCount(PlatformCall::Register) + 1,
             EFI_OUT_OF_RESOURCES);
  SxContext.Type = SxS4;
  EXPECT_EQ(Sx->Register(Sx, CountSx, &SxContext, &Handle), EFI_OUT_OF_RESOURCES);
  // Had the failed call stored its registration anyway, this would run the S4 handler.
  EXPECT_TRUE(P.RaiseSx(SxS4).empty());
}

// Takes the path a client takes: find the service by GUID in the SMST's configuration table, open
// an interface, then send commands with the context that the interface carries.
TEST(SimPlatform, CommandServiceRecordsCommandsAndAnswersConfiguredStatuses) {
  SimPlatform P;
  ASSERT_EQ(P.Smst()->NumberOfTableEntries, 1u);
  EXPECT_EQ(std::memcmp(&P.Smst()->SmmConfigurationTable[0].VendorGuid,
                        &PlatformCommandServiceGuid, 16),
            0);
  auto *Service =
      static_cast<PlatformCommandService *>(P.Smst()->SmmConfigurationTable[0].VendorTable);
  PlatformCommandInterface *Interface = nullptr;
  ASSERT_EQ(Service->OpenInterface(Service, &Interface, 0), EFI_SUCCESS);
  ASSERT_EQ(Interface, P.CommandInterface());

  // A status set for one code wins over the default: 0x35 answers EFI_DEVICE_ERROR, while 0x34 and
  // 0x99 get the default warning.
  P.SetCommandStatus(0x35, EFI_DEVICE_ERROR);
  P.SetDefaultCommandStatus(EFI_WARN_DELETE_FAILURE);
  struct Case {
    UINT32 Code, Argument;
    // False sends a pointer that is not the interface's context. The simulator still accepts the
    // command and only notes the mismatch, so a test has to check ContextMatched itself.
    bool OwnContext;
    EFI_STATUS Status;
  };
  const Case Cases[] = {
      {0x34, 1, true, EFI_WARN_DELETE_FAILURE},
      {0x35, 0, true, EFI_DEVICE_ERROR},
      {0x99, 7, false, EFI_WARN_DELETE_FAILURE},  // a context that OpenInterface never gave
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    PlatformCommand Command = {C.Code, C.Argument};
    EXPECT_EQ(Interface->SendCommand(C.OwnContext ? Interface->CommandContext : &P, &Command),
              C.Status);
  }
  ASSERT_EQ(P.Commands().size(), 3u);
  for (std::size_t I = 0; I < 3; I++) {
    EXPECT_EQ(P.Commands()[I].Code, Cases[I].Code);
    EXPECT_EQ(P.Commands()[I].Argument, Cases[I].Argument);
    EXPECT_EQ(P.Commands()[I].ContextMatched, Cases[I].OwnContext);
  }
  // A null command is refused, whatever default status is configured.
  EXPECT_EQ(Interface->SendCommand(Interface->CommandContext, nullptr), EFI_INVALID_PARAMETER);

  // The copy has the same function pointers but another address, and the service is recognised by
  // the address passed as its first argument.
  PlatformCommandService Other = *Service;
  EXPECT_EQ(Other.OpenInterface(&Other, &Interface, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Service->OpenInterface(Service, &Interface, 5), EFI_SUCCESS);
  // Refused calls are recorded too: the first open, the one through the copy and the one with 5 as
  // its last argument make three.
  ASSERT_EQ(P.OpenedInterfaces().size(), 3u);
  EXPECT_TRUE(P.OpenedInterfaces()[0].ServiceMatched);
  EXPECT_FALSE(P.OpenedInterfaces()[1].ServiceMatched);
  EXPECT_EQ(P.OpenedInterfaces()[2].Reserved, 5u);

  // Makes a table of 16 entries with the service in the last one, so a search that stops early
  // does not find it.
  P.PlaceCommandService(16);
  ASSERT_EQ(P.Smst()->NumberOfTableEntries, 16u);
  for (UINTN I = 0; I < 16; I++) {
    const bool IsService = std::memcmp(&P.Smst()->SmmConfigurationTable[I].VendorGuid,
                                       &PlatformCommandServiceGuid, 16) == 0;
    EXPECT_EQ(IsService, I == 15) << I;
  }
  P.ClearConfigurationTable();
  EXPECT_EQ(P.Smst()->NumberOfTableEntries, 0u);
}

TEST(SimPlatform, UnusedServicesAnswerUnsupported) {
  SimPlatform P;
  // One common pointer type lets services with different signatures share a loop. Only the
  // returned status matters here.
  const Stub Calls[] = {
      reinterpret_cast<Stub>(P.BootServices()->AllocatePages),
      reinterpret_cast<Stub>(P.BootServices()->CreateEventEx),
      reinterpret_cast<Stub>(P.RuntimeServices()->GetTime),
      reinterpret_cast<Stub>(P.RuntimeServices()->SetVariable),
      reinterpret_cast<Stub>(P.Smst()->SmmAllocatePages),
      reinterpret_cast<Stub>(P.Smst()->SmiHandlerRegister),
  };
  for (Stub Call : Calls) {
    ASSERT_NE(Call, nullptr);
    EXPECT_EQ(Call(), EFI_UNSUPPORTED);
  }
  EXPECT_EQ(P.SmmAccess2()->Open(P.SmmAccess2()), EFI_UNSUPPORTED);
  EXPECT_EQ(reinterpret_cast<Stub>(P.CommandInterface()->Opaque1)(), EFI_UNSUPPORTED);
  // Each stub records its table and member name in call order. These calls go to a list of their
  // own and stay out of the ordinary call log.
  const std::vector<std::string> Names = {
      "BootServices.AllocatePages", "BootServices.CreateEventEx", "RuntimeServices.GetTime",
      "RuntimeServices.SetVariable", "Smst.SmmAllocatePages",     "Smst.SmiHandlerRegister",
      "SmmAccess2.Open",            "CommandInterface.Member1"};
  EXPECT_EQ(P.UnsupportedCalls(), Names);
  EXPECT_TRUE(P.CallLog().empty());
}

TEST(SimPlatform, BootFreePoolRecordsWhatItIsGiven) {
  SimPlatform P;
  int Local = 0;
  EXPECT_EQ(P.BootServices()->FreePool(nullptr), EFI_INVALID_PARAMETER);
  // The address of a stack variable is accepted because this service only records the pointer and
  // releases nothing.
  EXPECT_EQ(P.BootServices()->FreePool(&Local), EFI_SUCCESS);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(P.BootFreePoolCalls(), (std::vector<void *>{nullptr, &Local}));
}

TEST(SimPlatform, PoisoningLeavesOnlyTheSmstAndTheCommandService) {
  SimPlatform P;
  // From here on the entry-time services refuse every call made below and record its name.
  P.PoisonEntryServices();
  VOID *Interface = nullptr;
  UINTN Size = 0;
  BOOLEAN InSmram = FALSE;
  EXPECT_EQ(P.BootServices()->LocateProtocol(&EFI_SMM_BASE2_PROTOCOL_GUID, nullptr, &Interface),
            EFI_UNSUPPORTED);
  EXPECT_EQ(P.BootServices()->FreePool(&Size), EFI_UNSUPPORTED);
  EXPECT_EQ(P.RuntimeServices()->GetVariable(u"Setup", &SetupVendorGuid, nullptr, &Size, nullptr),
            EFI_UNSUPPORTED);
  EXPECT_EQ(P.SmmBase2()->InSmm(P.SmmBase2(), &InSmram), EFI_UNSUPPORTED);
  EXPECT_EQ(P.SmmAccess2()->GetCapabilities(P.SmmAccess2(), &Size, nullptr), EFI_UNSUPPORTED);
  const std::vector<std::string> Names = {
      "BootServices.LocateProtocol", "BootServices.FreePool", "RuntimeServices.GetVariable",
      "SmmBase2.InSmm", "SmmAccess2.GetCapabilities"};
  EXPECT_EQ(P.PoisonedCalls(), Names);
  // Poisoned calls have their own list and do not show up in the ordinary call log.
  EXPECT_TRUE(P.CallLog().empty());

  // Looking up a dispatcher through the SMST still works, but registering with it does not:
  // registration belongs to the entry phase. Pool calls through the SMST go on as before.
  ASSERT_EQ(P.Smst()->SmmLocateProtocol(&EFI_SMM_SX_DISPATCH2_PROTOCOL_GUID, nullptr, &Interface),
            EFI_SUCCESS);
  auto *Sx = static_cast<EFI_SMM_SX_DISPATCH2_PROTOCOL *>(Interface);
  EFI_SMM_SX_REGISTER_CONTEXT Context = {SxS3, SxEntry};
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(Sx->Register(Sx, CountSx, &Context, &Handle), EFI_UNSUPPORTED);
  EXPECT_EQ(P.PoisonedCalls().back(), "SxDispatch.Register");
  VOID *Block = nullptr;
  EXPECT_EQ(P.Smst()->SmmAllocatePool(EfiRuntimeServicesData, 8, &Block), EFI_SUCCESS);
  EXPECT_EQ(P.Smst()->SmmFreePool(Block), EFI_SUCCESS);
}

TEST(SimPlatformDeathTest, ProtectedEntryTablesFaultOnAnyRead) {
  // The block runs in a child process, so the fault ends that process and not the test run. The
  // pointer is fetched before the tables are protected, which leaves the read of the header as the
  // access that faults. volatile keeps the compiler from dropping that read.
  EXPECT_DEATH(
      {
        SimPlatform P;
        EFI_BOOT_SERVICES *Boot = P.BootServices();
        P.ProtectEntryTables();
        volatile UINT64 Signature = Boot->Hdr.Signature;
        (void)Signature;
      },
      "");
}

TEST(SimPlatformDeathTest, OnlyOnePlatformAtATime) {
  // Both objects are created inside the child process, so the first one does not count against
  // platforms in other tests.
  EXPECT_DEATH(
      {
        SimPlatform First;
        SimPlatform Second;
      },
      "");
}

// A status without a name is spelled as 0x and 16 upper-case hexadecimal digits, zero-padded, so
// no value is left without a readable form.
TEST(StatusName, NamesStandardStatusesAndSpellsOutTheRest) {
  struct Case {
    EFI_STATUS Status;
    const char *Name;
  };
  const Case Cases[] = {
      {EFI_SUCCESS, "EFI_SUCCESS"},
      {EFI_NOT_FOUND, "EFI_NOT_FOUND"},
      {EFI_OUT_OF_RESOURCES, "EFI_OUT_OF_RESOURCES"},
      {EFI_LOAD_ERROR, "EFI_LOAD_ERROR"},
      {EFI_COMPROMISED_DATA, "EFI_COMPROMISED_DATA"},
      {EFI_WARN_STALE_DATA, "EFI_WARN_STALE_DATA"},
      {EFI_WARN_UNKNOWN_GLYPH, "EFI_WARN_UNKNOWN_GLYPH"},
      {0x8000000000000064ull, "0x8000000000000064"},  // an error code with no name
      {0x42, "0x0000000000000042"},                   // a warning code with no name
      {0xFFFFFFFFFFFFFFFFull, "0xFFFFFFFFFFFFFFFF"},
  };
  for (const Case &C : Cases) {
    EXPECT_EQ(StatusName(C.Status), C.Name);
  }
}

}  // namespace
