// %g, %t and %r. Each renders into the engine's scratch through a nested call
// of the engine itself (ASCII format, ASCII output, 38 units), so the digits
// follow exactly the rules of %x and %d.
#include "text/firmware_conversions.h"

#include "text/format.h"
#include "uefi/unaligned.h"

namespace {

const CHAR8 NullGuidText[] = "<null guid>";
const CHAR8 NullTimeText[] = "<null time>";
// Two spaces between the date and the time.
const CHAR8 TimeFormat[] = "%02d/%02d/%04d  %02d:%02d";
const CHAR8 UnnamedStatusFormat[] = "%08X";

// Rows 0 to 5 are named by the warning status itself, rows 6 to 38 by the
// error code 1 to 33 (row 5 + code).
constexpr UINTN StatusWarningCount = 6;
constexpr UINTN StatusErrorCount = 33;
const CHAR8 *const StatusNames[StatusWarningCount + StatusErrorCount] = {
    "Success",                   // 0
    "Warning Unknown Glyph",     // 1
    "Warning Delete Failure",    // 2
    "Warning Write Failure",     // 3
    "Warning Buffer Too Small",  // 4
    "Warning Stale Data",        // 5
    "Load Error",                // error 1
    "Invalid Parameter",         // error 2
    "Unsupported",               // error 3
    "Bad Buffer Size",           // error 4
    "Buffer Too Small",          // error 5
    "Not Ready",                 // error 6
    "Device Error",              // error 7
    "Write Protected",           // error 8
    "Out of Resources",          // error 9
    "Volume Corrupt",            // error 10
    "Volume Full",               // error 11
    "No Media",                  // error 12
    "Media changed",             // error 13
    "Not Found",                 // error 14
    "Access Denied",             // error 15
    "No Response",               // error 16
    "No mapping",                // error 17
    "Time out",                  // error 18
    "Not started",               // error 19
    "Already started",           // error 20
    "Aborted",                   // error 21
    "ICMP Error",                // error 22
    "TFTP Error",                // error 23
    "Protocol Error",            // error 24
    "Incompatible Version",      // error 25
    "Security Violation",        // error 26
    "CRC Error",                 // error 27
    "End of Media",              // error 28
    "Reserved (29)",             // error 29
    "Reserved (30)",             // error 30
    "End of File",               // error 31
    "Invalid Language",          // error 32
    "Compromised Data",          // error 33
};
static_assert(sizeof(StatusNames) / sizeof(StatusNames[0]) == 39, "status name rows");

const VOID *SlotAddress(UINT64 Slot) {
  return reinterpret_cast<const VOID *>(static_cast<UINTN>(Slot));
}

}  // namespace

// The text that "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" gives for
// Data1, Data2, Data3 and the eight Data4 bytes, written digit by digit: every field fits its width, so each prints as
// exactly its width of upper-case digits. This is the hot conversion of the
// device path texts, so it skips the nested engine call.
const CHAR8 *GuidConversionText(UINT64 Slot, CHAR8 *Scratch) {
  if (Slot == 0) {
    return NullGuidText;
  }
  static const CHAR8 Digits[] = "0123456789ABCDEF";
  const VOID *Guid = SlotAddress(Slot);
  CHAR8 *P = Scratch;
  const auto Put = [&P](UINT32 Value, UINTN Width) {
    for (UINTN Shift = Width * 4; Shift != 0; Shift -= 4) {
      *P++ = Digits[(Value >> (Shift - 4)) & 0xF];
    }
  };
  Put(ReadU32(Guid, 0), 8);
  *P++ = '-';
  Put(ReadU16(Guid, 4), 4);
  *P++ = '-';
  Put(ReadU16(Guid, 6), 4);
  *P++ = '-';
  Put(ReadU8(Guid, 8), 2);
  Put(ReadU8(Guid, 9), 2);
  *P++ = '-';
  for (UINTN Index = 10; Index < 16; Index++) {
    Put(ReadU8(Guid, Index), 2);
  }
  *P = 0;
  return Scratch;
}

const CHAR8 *TimeConversionText(UINT64 Slot, CHAR8 *Scratch) {
  if (Slot == 0) {
    return NullTimeText;
  }
  // EFI_TIME: Year u16 at 0, then Month, Day, Hour, Minute bytes at 2 to 5.
  const VOID *Time = SlotAddress(Slot);
  FormatVariadic(Scratch, FormatScratchBytes, 0, TimeFormat, ReadU8(Time, 2), ReadU8(Time, 3),
                 ReadU16(Time, 0), ReadU8(Time, 4), ReadU8(Time, 5));
  return Scratch;
}

const CHAR8 *StatusConversionText(UINT64 Slot, CHAR8 *Scratch) {
  const EFI_STATUS Status = Slot;
  if (EFI_ERROR(Status)) {
    const UINTN Code = Status & ~EFI_ERROR_BIT;
    if (Code >= 1 && Code <= StatusErrorCount) {
      return StatusNames[StatusWarningCount - 1 + Code];
    }
  } else if (Status < StatusWarningCount) {
    return StatusNames[Status];
  }
  // "%08X" reads a 32-bit integer: the low 32 bits show, the error bit does not.
  FormatVariadic(Scratch, FormatScratchBytes, 0, UnnamedStatusFormat, Status);
  return Scratch;
}
