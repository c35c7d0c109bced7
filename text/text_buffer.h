// A growable CHAR16 text in pool memory, built one formatted piece at a time.
#pragma once

#include "text/format.h"

// Owned by whoever drives the conversion; starts all zero. After each successful
// append Text[Length] is NUL, (Length + 1) * 2 <= AllocatedBytes and every byte
// after the NUL is zero. The owner releases Text with PoolFree.
struct TextBuffer {
  CHAR16 *Text;
  UINTN Length;
  UINTN AllocatedBytes;
};

// Formats one piece (CHAR16 format, CHAR16 output) and appends it. Returns Text
// after the append, or null when the record has failed.
CHAR16 *TextBufferAppendList(TextBuffer *Buffer, const CHAR16 *Format,
                             const FormatArguments *Arguments);

template <typename... T>
inline CHAR16 *TextBufferAppend(TextBuffer *Buffer, const CHAR16 *Format, T... Values) {
  const UINT64 Slots[sizeof...(T) + 1] = {FormatSlot(Values)..., 0};
  const FormatArguments Arguments = {Slots, sizeof...(T)};
  return TextBufferAppendList(Buffer, Format, &Arguments);
}
