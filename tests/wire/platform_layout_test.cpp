// The platform records the module reads or fills, member by member, and the
// values it passes: offsets of the UEFI and PI tables and protocols, the enum
// values of the registration contexts and the pool type, the platform command
// record and codes, and the Setup variable's name, offset and buffer size.
#include <gtest/gtest.h>

#include <cstddef>

#include "notifier/platform_command.h"
#include "notifier/setup.h"
#include "uefi/smm_access2.h"
#include "uefi/smm_base2.h"
#include "uefi/smm_dispatch2.h"
#include "uefi/system_table.h"

namespace {

// Pins the binary layout of structures shared with the firmware by comparing offsetof and sizeof
// results with literal byte counts, which assume 8-byte pointers. Offsets show a member added,
// dropped or resized ahead of the one checked; sizes show a change behind the last one. A final
// table does the same for plain constants. Each test builds its own local rows and runs them
// through one loop, so no test depends on another.
struct ValueRow {
  const char *Name;
  UINTN Actual;
  UINTN Expected;
};

// The unnamed namespace keeps this function and ValueRow local to the file, so equal names in
// another test file do not clash at link time.
void CheckRows(const ValueRow *Begin, const ValueRow *End) {
  for (const ValueRow *Row = Begin; Row != End; ++Row) {
    // Does not stop at a mismatch. One displaced member also shifts those after it, so in a run of
    // failures for one structure the lowest offset lies nearest the cause.
    EXPECT_EQ(Row->Actual, Row->Expected) << Row->Name;
  }
}

// The label is the structure and member joined by a dot, as in "EFI_TIME.Year". offsetof needs a
// standard-layout type, so these structures must stay free of virtual functions and the like.
#define AT(S, M, O) {#S "." #M, offsetof(S, M), O}
// Includes padding at the end, which no member offset can show.
#define SIZE(S, N) {"sizeof " #S, sizeof(S), N}

TEST(WirePlatformLayout, TableMembers) {
  // The service tables start with the 24-byte header, followed by 8-byte slots: HandleProtocol is
  // slot 16 counting from 0, so 24 + 16 * 8 = 152. Unused slots must therefore keep their place.
  // In the system table FirmwareRevision takes 4 bytes at 32, and padding moves the next
  // pointer-sized member to 40 and ConIn to 48.
  const ValueRow Rows[] = {
      AT(EFI_TABLE_HEADER, Signature, 0), AT(EFI_TABLE_HEADER, Revision, 8),
      AT(EFI_TABLE_HEADER, HeaderSize, 12), AT(EFI_TABLE_HEADER, CRC32, 16),
      SIZE(EFI_TABLE_HEADER, 24),
      AT(EFI_SYSTEM_TABLE, FirmwareVendor, 24), AT(EFI_SYSTEM_TABLE, FirmwareRevision, 32),
      AT(EFI_SYSTEM_TABLE, ConIn, 48), AT(EFI_SYSTEM_TABLE, ConOut, 64),
      AT(EFI_SYSTEM_TABLE, StdErr, 80), AT(EFI_SYSTEM_TABLE, RuntimeServices, 88),
      AT(EFI_SYSTEM_TABLE, BootServices, 96), AT(EFI_SYSTEM_TABLE, NumberOfTableEntries, 104),
      AT(EFI_SYSTEM_TABLE, ConfigurationTable, 112), SIZE(EFI_SYSTEM_TABLE, 120),
      AT(EFI_BOOT_SERVICES, RaiseTPL, 24), AT(EFI_BOOT_SERVICES, AllocatePool, 64),
      AT(EFI_BOOT_SERVICES, FreePool, 72), AT(EFI_BOOT_SERVICES, HandleProtocol, 152),
      AT(EFI_BOOT_SERVICES, LocateProtocol, 320), AT(EFI_BOOT_SERVICES, CreateEventEx, 368),
      SIZE(EFI_BOOT_SERVICES, 376),
      AT(EFI_RUNTIME_SERVICES, GetTime, 24), AT(EFI_RUNTIME_SERVICES, GetVariable, 72),
      AT(EFI_RUNTIME_SERVICES, SetVariable, 88), AT(EFI_RUNTIME_SERVICES, QueryVariableInfo, 128),
      SIZE(EFI_RUNTIME_SERVICES, 136),
      AT(EFI_CONFIGURATION_TABLE, VendorGuid, 0), AT(EFI_CONFIGURATION_TABLE, VendorTable, 16),
      SIZE(EFI_CONFIGURATION_TABLE, 24),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmFirmwareVendor, 24),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmInstallConfigurationTable, 40),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmIo, 48), AT(EFI_SMM_SYSTEM_TABLE2, SmmAllocatePool, 80),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmFreePool, 88), AT(EFI_SMM_SYSTEM_TABLE2, SmmAllocatePages, 96),
      AT(EFI_SMM_SYSTEM_TABLE2, CurrentlyExecutingCpu, 120),
      AT(EFI_SMM_SYSTEM_TABLE2, NumberOfTableEntries, 152),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmConfigurationTable, 160),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmInstallProtocolInterface, 168),
      AT(EFI_SMM_SYSTEM_TABLE2, SmmLocateProtocol, 208),
      AT(EFI_SMM_SYSTEM_TABLE2, SmiHandlerUnRegister, 232), SIZE(EFI_SMM_SYSTEM_TABLE2, 240),
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

TEST(WirePlatformLayout, ProtocolMembers) {
  // LockState at 32 follows four function pointers, and OpenState at 33 shows that each flag takes
  // one byte. The register contexts rely on 4-byte enums: Phase at 4 and a total of 8 for the
  // sleep context.
  const ValueRow Rows[] = {
      AT(EFI_SMM_BASE2_PROTOCOL, InSmm, 0), AT(EFI_SMM_BASE2_PROTOCOL, GetSmstLocation, 8),
      SIZE(EFI_SMM_BASE2_PROTOCOL, 16),
      AT(EFI_SMM_ACCESS2_PROTOCOL, Open, 0), AT(EFI_SMM_ACCESS2_PROTOCOL, Close, 8),
      AT(EFI_SMM_ACCESS2_PROTOCOL, Lock, 16), AT(EFI_SMM_ACCESS2_PROTOCOL, GetCapabilities, 24),
      AT(EFI_SMM_ACCESS2_PROTOCOL, LockState, 32), AT(EFI_SMM_ACCESS2_PROTOCOL, OpenState, 33),
      AT(EFI_SMRAM_DESCRIPTOR, PhysicalStart, 0), AT(EFI_SMRAM_DESCRIPTOR, CpuStart, 8),
      AT(EFI_SMRAM_DESCRIPTOR, PhysicalSize, 16), AT(EFI_SMRAM_DESCRIPTOR, RegionState, 24),
      SIZE(EFI_SMRAM_DESCRIPTOR, 32),
      AT(EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL, Register, 0),
      AT(EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL, UnRegister, 8),
      AT(EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT, Phase, 0),
      SIZE(EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT, 4),
      AT(EFI_SMM_SX_DISPATCH2_PROTOCOL, Register, 0),
      AT(EFI_SMM_SX_DISPATCH2_PROTOCOL, UnRegister, 8),
      AT(EFI_SMM_SX_REGISTER_CONTEXT, Type, 0), AT(EFI_SMM_SX_REGISTER_CONTEXT, Phase, 4),
      SIZE(EFI_SMM_SX_REGISTER_CONTEXT, 8),
      AT(PlatformCommandService, OpenInterface, 0),
      AT(PlatformCommandInterface, CommandContext, 0),
      AT(PlatformCommandInterface, SendCommand, 40),
      AT(PlatformCommand, Code, 0), AT(PlatformCommand, Argument, 4), SIZE(PlatformCommand, 8),
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

TEST(WirePlatformLayout, RecordsTheModuleFormats) {
  // The %g and %t conversions read these records by fixed byte offsets, not through the
  // structures: the GUID at 0, 4, 6, 8 and 12, the time at 0 and 2 to 5. The two views must agree.
  // Padding at byte 7 of EFI_TIME puts Nanosecond at 8.
  const ValueRow Rows[] = {
      AT(EFI_GUID, Data1, 0), AT(EFI_GUID, Data2, 4), AT(EFI_GUID, Data3, 6),
      AT(EFI_GUID, Data4, 8), SIZE(EFI_GUID, 16),
      AT(EFI_TIME, Year, 0), AT(EFI_TIME, Month, 2), AT(EFI_TIME, Day, 3), AT(EFI_TIME, Hour, 4),
      AT(EFI_TIME, Minute, 5), AT(EFI_TIME, Second, 6), AT(EFI_TIME, Nanosecond, 8),
      AT(EFI_TIME, TimeZone, 12), AT(EFI_TIME, Daylight, 14), SIZE(EFI_TIME, 16),
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

TEST(WirePlatformLayout, ValuesPassed) {
  // The enumerators are passed to the firmware as numbers, so reordering an enum would change the
  // request without a compile error. The Setup option offset 5261 must stay below the buffer size
  // 5409, or the option would lie outside the data read.
  const ValueRow Rows[] = {
      {"power button entry phase", EfiPowerButtonEntry, 0},
      {"S3", SxS3, 3},
      {"S4", SxS4, 4},
      {"S5", SxS5, 5},
      {"sleep entry phase", SxEntry, 0},
      {"pool type", EfiRuntimeServicesData, 6},
      {"power-event command code", PowerEventCommandCode, 0x34},
      {"power-event command argument", PowerEventCommandArgument, 1},
      {"S3 pre-command code", S3PreCommandCode, 0x35},
      {"S3 pre-command argument", S3PreCommandArgument, 0},
      {"Setup option offset", SetupS3OptionOffset, 5261},
      {"Setup buffer size", SetupVariableBufferSize, 5409},
  };
  CheckRows(std::begin(Rows), std::end(Rows));
}

}  // namespace
