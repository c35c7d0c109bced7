// Shared by the format engine tests: one table row is a format, its argument
// slots and the expected text, and every row is checked the same way in all
// four pairings of format unit and output unit, measured, and cut at every
// buffer size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/format.h"

struct FormatRow {
  const char *Format;
  std::vector<UINT64> Slots;
  std::string Expected;
};

// A slot holding a pointer, as FormatSlot makes it.
template <typename T>
UINT64 Ptr(const T *Pointer) {
  return FormatSlot(Pointer);
}
// A slot holding a signed value, sign-extended as FormatSlot makes it.
inline UINT64 Int(INT64 Value) { return static_cast<UINT64>(Value); }

std::u16string Widen(const std::string &Bytes);

// Prints Format (ASCII bytes; widened to CHAR16 when WideFormat) into a buffer
// of BufferSize units and returns the units up to the NUL, checking that the
// returned count equals them and that nothing past the NUL was written.
std::u16string PrintUnits(const std::string &Format, bool WideFormat, bool WideOutput,
                          const std::vector<UINT64> &Slots, UINTN BufferSize, UINTN *Returned);

// Every check of one row: all four pairings print Expected (the output units
// widened for CHAR16 output), measuring returns its length, and every smaller
// buffer holds the matching prefix.
void CheckRow(const FormatRow &Row);
