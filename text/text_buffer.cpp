// TextBufferAppendList: measure the piece, grow the block when the piece and a
// NUL would not fit, print the piece after the text held. A piece that plainly
// fits the room left is printed at once, with the same result.
#include "text/text_buffer.h"

#include "notifier/pool.h"
#include "text/scan.h"

namespace {

constexpr UINTN MeasureFlags = FmtMeasureOnly | FmtWideFormat | FmtWideOutput;
constexpr UINTN PrintFlags = FmtWideFormat | FmtWideOutput;

// Drops the text: a text that lost a piece must not be continued.
CHAR16 *FailRecord(TextBuffer *Buffer) {
  if (Buffer->Text != nullptr) {
    PoolFree(Buffer->Text);
  }
  Buffer->Text = nullptr;
  Buffer->Length = 0;
  Buffer->AllocatedBytes = TextBufferFailedBytes;
  return nullptr;
}

}  // namespace

CHAR16 *TextBufferAppendList(TextBuffer *Buffer, const CHAR16 *Format,
                             const FormatArguments *Arguments) {
  if (Buffer == nullptr || TextBufferFailed(Buffer)) {
    return nullptr;
  }
  // The engine refuses these with the same 0 it returns for an empty piece.
  if (Format == nullptr || WideLengthBounded(Format, MaxTextLength + 1) > MaxTextLength) {
    return FailRecord(Buffer);
  }
  // Most pieces fit the room left: print at once. A piece that stops short of
  // the room's last unit was not cut, so it is exactly what measuring would
  // count and what the rule below would print, and the block needs no growth.
  // Otherwise (cut, or an exact fit) the text held is untouched before
  // Length, and the rule below measures, grows and prints again.
  if (Buffer->Text != nullptr) {
    const UINTN Room = (Buffer->AllocatedBytes - 2 * Buffer->Length) / 2;
    if (Room >= 2 && Room <= MaxTextLength) {
      const UINTN Written =
          FormatText(Buffer->Text + Buffer->Length, Room, PrintFlags, Format, Arguments);
      if (Written + 1 < Room) {
        Buffer->Length += Written;
        return Buffer->Text;
      }
    }
  }

  const UINTN Count = FormatText(nullptr, 0, MeasureFlags, Format, Arguments);
  if (Count >= MaxTextLength) {
    return FailRecord(Buffer);
  }

  UINTN Length = Buffer->Length;
  if ((Length + Count) * 2 + 2 > Buffer->AllocatedBytes) {
    // Room for the text held, twice the new piece and two more characters;
    // the printing room is then 2 x Count + 2 characters.
    if (2 * Count + 2 > MaxTextLength) {
      return FailRecord(Buffer);
    }
    const UINTN NewBytes = (Length + 2 * Count + 2) * 2;
    // The old size is the text without its NUL: the new block is zero-filled.
    CHAR16 *Text = static_cast<CHAR16 *>(PoolReallocate(Length * 2, NewBytes, Buffer->Text));
    if (Text == nullptr) {
      return FailRecord(Buffer);
    }
    Buffer->Text = Text;
    Buffer->AllocatedBytes = NewBytes;
  }

  const UINTN Room = (Buffer->AllocatedBytes - 2 * Length) / 2;
  if (Room > MaxTextLength) {
    return FailRecord(Buffer);
  }
  // The arguments are read again from the first slot.
  const UINTN Written = FormatText(Buffer->Text + Length, Room, PrintFlags, Format, Arguments);
  if (Written != Count) {
    return FailRecord(Buffer);
  }
  Buffer->Length = Length + Count;
  return Buffer->Text;
}
