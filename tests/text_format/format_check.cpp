/*
 * Runs table rows through FormatText and compares what comes back with the expected text. CheckRow
 * drives each row and calls PrintUnits for every printed result, which prints once into a guarded
 * buffer and hands the units back as 16-bit values, so ASCII and CHAR16 output compare alike.
 * Failures are recorded with EXPECT macros, which do not stop the run, so later steps must cope
 * with a bad result.
 */
#include "tests/text_format/format_check.h"

#include <cstring>

namespace {
// Both bytes are equal and nonzero, so the value also guards byte buffers, and a stray NUL shows.
constexpr UINT16 Canary = 0xA5A5;
}

std::u16string Widen(const std::string &Bytes) {
  std::u16string Out;
  // Unsigned, so byte 0xAC becomes 0x00AC and is not sign-extended.
  for (unsigned char C : Bytes) {
    Out.push_back(static_cast<char16_t>(C));
  }
  return Out;
}

// BufferSize must be at least 1, since the ASCII branch computes BufferSize - 1.
std::u16string PrintUnits(const std::string &Format, bool WideFormat, bool WideOutput,
                          const std::vector<UINT64> &Slots, UINTN BufferSize, UINTN *Returned) {
  const std::u16string WideText = Widen(Format);
  const VOID *FormatPointer = WideFormat ? static_cast<const VOID *>(WideText.c_str())
                                         : static_cast<const VOID *>(Format.c_str());
  const FormatArguments Arguments = {Slots.data(), Slots.size()};
  const UINTN Flags = (WideFormat ? FmtWideFormat : 0) | (WideOutput ? FmtWideOutput : 0);
  // Two canary units past the buffer show any write beyond BufferSize.
  std::u16string Result;
  if (WideOutput) {
    std::vector<CHAR16> Buffer(BufferSize + 2, Canary);
    *Returned = FormatText(Buffer.data(), BufferSize, Flags, FormatPointer, &Arguments);
    EXPECT_EQ(Buffer[BufferSize], Canary);
    EXPECT_EQ(Buffer[BufferSize + 1], Canary);
    UINTN N = 0;
    // The bound keeps a missing NUL from running the scan into the canaries; N then equals
    // BufferSize and the check below fails.
    while (N < BufferSize && Buffer[N] != 0) {
      N++;
    }
    EXPECT_LT(N, BufferSize) << "no NUL";
    Result.assign(Buffer.data(), Buffer.data() + N);
  } else {
    std::vector<UINT8> Buffer(BufferSize + 2, static_cast<UINT8>(Canary));
    *Returned = FormatText(Buffer.data(), BufferSize, Flags, FormatPointer, &Arguments);
    EXPECT_EQ(Buffer[BufferSize], static_cast<UINT8>(Canary));
    EXPECT_EQ(Buffer[BufferSize + 1], static_cast<UINT8>(Canary));
    // The returned count, not the first zero byte: a CHAR16 above 0xFF may
    // leave a zero low byte inside the text.
    EXPECT_LT(*Returned, BufferSize);
    // Clamped because the failed check above does not return, and an oversized count would index
    // past the buffer.
    const UINTN N = *Returned < BufferSize ? *Returned : BufferSize - 1;
    EXPECT_EQ(Buffer[N], 0) << "no NUL at the returned count";
    for (UINTN I = 0; I < N; I++) {
      Result.push_back(Buffer[I]);
    }
    return Result;
  }
  EXPECT_EQ(*Returned, Result.size());
  return Result;
}

void CheckRow(const FormatRow &Row) {
  const std::u16string Expected = Widen(Row.Expected);
  const FormatArguments Arguments = {Row.Slots.data(), Row.Slots.size()};
  const std::u16string WideFormat = Widen(Row.Format);
  // Bit 0 picks the format unit and bit 1 the output unit, so pairing 2 is an ASCII format with
  // CHAR16 output.
  for (int Pairing = 0; Pairing < 4; Pairing++) {
    const bool WideFormatUnits = (Pairing & 1) != 0;
    const bool WideOutputUnits = (Pairing & 2) != 0;
    SCOPED_TRACE(std::string(WideFormatUnits ? "CHAR16" : "ASCII") + " format, " +
                 (WideOutputUnits ? "CHAR16" : "ASCII") + " output");
    UINTN Returned = 0;
    const UINTN Large = Row.Expected.size() + 64;
    EXPECT_EQ(PrintUnits(Row.Format, WideFormatUnits, WideOutputUnits, Row.Slots, Large, &Returned),
              Expected);
    EXPECT_EQ(Returned, Expected.size());

    const UINTN Flags = FmtMeasureOnly | (WideFormatUnits ? FmtWideFormat : 0) |
                        (WideOutputUnits ? FmtWideOutput : 0);
    const VOID *Format = WideFormatUnits ? static_cast<const VOID *>(WideFormat.c_str())
                                         : static_cast<const VOID *>(Row.Format);
    EXPECT_EQ(FormatText(nullptr, 0, Flags, Format, &Arguments), Expected.size()) << "measured";

    // Output that does not fit is cut at BufferSize - 1 units, always terminated.
    for (UINTN Size = 1; Size <= Expected.size() + 1; Size++) {
      SCOPED_TRACE("buffer of " + std::to_string(Size));
      const std::u16string Cut =
          PrintUnits(Row.Format, WideFormatUnits, WideOutputUnits, Row.Slots, Size, &Returned);
      // For the text "FF", sizes 1, 2 and 3 give "", "F" and "FF".
      EXPECT_EQ(Cut, Expected.substr(0, Size - 1));
      EXPECT_EQ(Returned, Cut.size());
    }
  }
}
