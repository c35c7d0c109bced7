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
// EFIAPI, as the to-text handlers that call it are, so that a handler's call
// needs no register saves (devpath/to_text/handlers.h).
CHAR16 *EFIAPI TextBufferAppendList(TextBuffer *Buffer, const CHAR16 *Format,
                             const FormatArguments *Arguments);

// TextBufferAppendList with no arguments. A format of plain characters (no
// '%', LF or CR) that fits the room left is copied without the engine; it is
// the text the engine would print.
CHAR16 *EFIAPI TextBufferAppendPlain(TextBuffer *Buffer, const CHAR16 *Format);

namespace text_buffer_detail {

// TRUE when Format is exactly "%02x". The handlers' formats are constant
// texts, so once the append is inlined this folds to a constant at each call.
inline BOOLEAN IsByteHexFormat(const CHAR16 *Format) {
  return Format[0] == u'%' && Format[1] == u'0' && Format[2] == u'2' && Format[3] == u'x' &&
         Format[4] == 0;
}

// "%02x" of a value below 256 is its two upper-case hex digits. Written here
// when the record holds a block with room for them and the NUL without growing
// (the growth rule's own test) and no larger a room than the engine prints
// into; FALSE, having done nothing, otherwise.
inline BOOLEAN AppendByteHexInPlace(TextBuffer *Buffer, UINT64 Value) {
  if (Value >= 256 || Buffer == nullptr || Buffer->Text == nullptr) {
    return FALSE;
  }
  const UINTN Length = Buffer->Length;
  const UINTN Room = (Buffer->AllocatedBytes - 2 * Length) / 2;
  if (Room < 3 || Room > MaxTextLength) {
    return FALSE;
  }
  CHAR16 *P = Buffer->Text + Length;
  P[0] = static_cast<CHAR16>(u"0123456789ABCDEF"[Value >> 4]);
  P[1] = static_cast<CHAR16>(u"0123456789ABCDEF"[Value & 0xF]);
  P[2] = 0;
  Buffer->Length = Length + 2;
  return TRUE;
}

}  // namespace text_buffer_detail

// The piece "%02x" of one byte, the per-byte piece of the converters that print
// a run of bytes, is written without the engine when it fits; it is the text
// the engine would print, and every other case takes the general append.
template <typename... T>
inline CHAR16 *TextBufferAppend(TextBuffer *Buffer, const CHAR16 *Format, T... Values) {
  if constexpr (sizeof...(T) == 0) {
    return TextBufferAppendPlain(Buffer, Format);
  }
  const UINT64 Slots[sizeof...(T) + 1] = {FormatSlot(Values)..., 0};
  if constexpr (sizeof...(T) == 1) {
    if (Format != nullptr && text_buffer_detail::IsByteHexFormat(Format) &&
        text_buffer_detail::AppendByteHexInPlace(Buffer, Slots[0])) {
      return Buffer->Text;
    }
  }
  const FormatArguments Arguments = {Slots, sizeof...(T)};
  return TextBufferAppendList(Buffer, Format, &Arguments);
}
