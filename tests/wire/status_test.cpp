// Every status value the module returns or names, as the 64-bit word that
// crosses the calling convention, and its %r text.
#include <gtest/gtest.h>

#include "text/format.h"
#include "uefi/base.h"

namespace {

// Checks each status constant twice: as a raw 64-bit number, and through the formatter, whose %r
// conversion must turn it into the expected name. One shared constant table drives the loop, and a
// second test pins the bit that separates errors from warnings. The rows do not depend on their
// order, but a name added to the conversion's table needs a row here to be covered.
struct StatusRow {
  EFI_STATUS Status;
  UINT64 Word;
  const char *Name;
};

// The same low number means different things with and without the top bit: 1 is a warning glyph
// status, 0x8000000000000001 a load error. Codes 29 and 30 are written as literals and expect
// placeholder names, which keep the later names in position: error 31 is found at index 6 - 1 + 31
// = 36.
const StatusRow Rows[] = {
    {EFI_SUCCESS, 0x0000000000000000ULL, "Success"},
    {EFI_WARN_UNKNOWN_GLYPH, 0x0000000000000001ULL, "Warning Unknown Glyph"},
    {EFI_WARN_DELETE_FAILURE, 0x0000000000000002ULL, "Warning Delete Failure"},
    {EFI_WARN_WRITE_FAILURE, 0x0000000000000003ULL, "Warning Write Failure"},
    {EFI_WARN_BUFFER_TOO_SMALL, 0x0000000000000004ULL, "Warning Buffer Too Small"},
    {EFI_WARN_STALE_DATA, 0x0000000000000005ULL, "Warning Stale Data"},
    {EFI_LOAD_ERROR, 0x8000000000000001ULL, "Load Error"},
    {EFI_INVALID_PARAMETER, 0x8000000000000002ULL, "Invalid Parameter"},
    {EFI_UNSUPPORTED, 0x8000000000000003ULL, "Unsupported"},
    {EFI_BAD_BUFFER_SIZE, 0x8000000000000004ULL, "Bad Buffer Size"},
    {EFI_BUFFER_TOO_SMALL, 0x8000000000000005ULL, "Buffer Too Small"},
    {EFI_NOT_READY, 0x8000000000000006ULL, "Not Ready"},
    {EFI_DEVICE_ERROR, 0x8000000000000007ULL, "Device Error"},
    {EFI_WRITE_PROTECTED, 0x8000000000000008ULL, "Write Protected"},
    {EFI_OUT_OF_RESOURCES, 0x8000000000000009ULL, "Out of Resources"},
    {EFI_VOLUME_CORRUPTED, 0x800000000000000AULL, "Volume Corrupt"},
    {EFI_VOLUME_FULL, 0x800000000000000BULL, "Volume Full"},
    {EFI_NO_MEDIA, 0x800000000000000CULL, "No Media"},
    {EFI_MEDIA_CHANGED, 0x800000000000000DULL, "Media changed"},
    {EFI_NOT_FOUND, 0x800000000000000EULL, "Not Found"},
    {EFI_ACCESS_DENIED, 0x800000000000000FULL, "Access Denied"},
    {EFI_NO_RESPONSE, 0x8000000000000010ULL, "No Response"},
    {EFI_NO_MAPPING, 0x8000000000000011ULL, "No mapping"},
    {EFI_TIMEOUT, 0x8000000000000012ULL, "Time out"},
    {EFI_NOT_STARTED, 0x8000000000000013ULL, "Not started"},
    {EFI_ALREADY_STARTED, 0x8000000000000014ULL, "Already started"},
    {EFI_ABORTED, 0x8000000000000015ULL, "Aborted"},
    {EFI_ICMP_ERROR, 0x8000000000000016ULL, "ICMP Error"},
    {EFI_TFTP_ERROR, 0x8000000000000017ULL, "TFTP Error"},
    {EFI_PROTOCOL_ERROR, 0x8000000000000018ULL, "Protocol Error"},
    {EFI_INCOMPATIBLE_VERSION, 0x8000000000000019ULL, "Incompatible Version"},
    {EFI_SECURITY_VIOLATION, 0x800000000000001AULL, "Security Violation"},
    {EFI_CRC_ERROR, 0x800000000000001BULL, "CRC Error"},
    {EFI_END_OF_MEDIA, 0x800000000000001CULL, "End of Media"},
    {0x800000000000001DULL, 0x800000000000001DULL, "Reserved (29)"},
    {0x800000000000001EULL, 0x800000000000001EULL, "Reserved (30)"},
    {EFI_END_OF_FILE, 0x800000000000001FULL, "End of File"},
    {EFI_INVALID_LANGUAGE, 0x8000000000000020ULL, "Invalid Language"},
    {EFI_COMPROMISED_DATA, 0x8000000000000021ULL, "Compromised Data"},
};

TEST(WireStatus, ValuesAndNames) {
  for (const StatusRow &Row : Rows) {
    // Adds the row's name to any failure inside this pass of the loop.
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(Row.Status, Row.Word);
    // Cleared for each row, so no text is left over from the previous one. The longest name here
    // has 24 characters, which fits with its terminator.
    char Text[40] = {};
    FormatVariadic(Text, sizeof Text, 0, "%r", Row.Status);
    EXPECT_STREQ(Text, Row.Name);
  }
}

// The two values on either side of the boundary show that the top bit alone decides: it makes an
// error even with code 0, and all the lower bits together do not.
TEST(WireStatus, ErrorBit) {
  EXPECT_EQ(EFI_ERROR_BIT, 0x8000000000000000ULL);
  EXPECT_TRUE(EFI_ERROR(0x8000000000000000ULL));
  EXPECT_FALSE(EFI_ERROR(0x7FFFFFFFFFFFFFFFULL));
}

}  // namespace
