// A growable CHAR16 text in pool memory, built one formatted piece at a time.
#pragma once

#include "text/format.h"

// Owned by whoever drives the conversion; starts all zero. After each successful
// append Text[Length] is NUL, (Length + 1) * 2 <= AllocatedBytes and every byte
// after the NUL is zero. The owner releases Text with PoolFree.
//
// A record fails when its block cannot grow, or when a piece cannot be printed
// whole (a null or over-long format, or a piece whose printing room would exceed
// MaxTextLength: 500,000 characters or more). The append then frees the block
// and leaves Text null, Length 0 and AllocatedBytes = TextBufferFailedBytes.
// Every later append to a failed record returns null and writes and allocates
// nothing, so a text is never continued after a lost piece; the owner zeroes
// the record to start again. Any record with Text null and Length or
// AllocatedBytes non-zero counts as failed.
struct TextBuffer {
  CHAR16 *Text;
  UINTN Length;
  UINTN AllocatedBytes;
};

constexpr UINTN TextBufferFailedBytes = ~static_cast<UINTN>(0);

inline BOOLEAN TextBufferFailed(const TextBuffer *Buffer) {
  return Buffer->Text == nullptr && (Buffer->Length != 0 || Buffer->AllocatedBytes != 0);
}

// Formats one piece (CHAR16 format, CHAR16 output) and appends it. Returns Text
// after the append, or null when the record has failed (or Buffer is null).
CHAR16 *TextBufferAppendList(TextBuffer *Buffer, const CHAR16 *Format,
                             const FormatArguments *Arguments);

template <typename... T>
inline CHAR16 *TextBufferAppend(TextBuffer *Buffer, const CHAR16 *Format, T... Values) {
  const UINT64 Slots[sizeof...(T) + 1] = {FormatSlot(Values)..., 0};
  const FormatArguments Arguments = {Slots, sizeof...(T)};
  return TextBufferAppendList(Buffer, Format, &Arguments);
}
