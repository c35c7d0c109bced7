// TextBufferAppendList: measure the piece, grow the block when the piece and a
// NUL would not fit, print the piece after the text held. A piece that plainly
// fits the room left is printed at once, with the same result, by the engine's
// in-place append.
#include "text/text_buffer.h"

#include "notifier/pool.h"
#include "text/format_unchecked.h"
#include "text/scan.h"

namespace {

const FormatArguments NoArguments = {nullptr, 0};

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

// The rule for a piece that did not plainly fit: check the record and the
// format, measure, grow when needed, print. Out of line, so that the common
// case below keeps a small frame.
__attribute__((noinline)) CHAR16 *AppendMeasured(TextBuffer *Buffer, const CHAR16 *Format,
                                                 const FormatArguments *Arguments) {
  if (Buffer == nullptr || TextBufferFailed(Buffer)) {
    return nullptr;
  }
  // The engine refuses these with the same 0 it returns for an empty piece.
  if (Format == nullptr || WideLengthBounded(Format, MaxTextLength + 1) > MaxTextLength) {
    return FailRecord(Buffer);
  }
  const UINTN Count = FormatWideMeasureUnchecked(Format, Arguments);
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
  const CHAR16 *Stop = Format;
  const UINTN Written =
      FormatWidePrintUnchecked(Buffer->Text + Length, Room, Format, Arguments, &Stop);
  // Measuring and printing count with the same code, so the two agree; the
  // check is kept so that a disagreement loses the piece instead of leaving a
  // Length that does not match the text.
  if (Written != Count) {
    return FailRecord(Buffer);
  }
  Buffer->Length = Length + Count;
  return Buffer->Text;
}

// The steps after the in-place append's first. Out of line and of the
// handlers' convention, so that only this routine saves the registers that
// its calls into the host's convention need kept.
__attribute__((noinline)) CHAR16 *EFIAPI AppendRest(TextBuffer *Buffer, const CHAR16 *Format,
                                                    const FormatArguments *Arguments) {
  CHAR16 *Text = FormatWideAppendInPlaceGeneral(Buffer, Format, Arguments);
  if (Text != nullptr) {
    return Text;
  }
  return AppendMeasured(Buffer, Format, Arguments);
}

}  // namespace

// A piece the in-place append did not take goes to the general in-place
// append, and one that did not plainly fit to the rule, which makes every
// check; the text held before Length is untouched, and each step prints the
// piece again from its start or fails the record. Each step returns before
// the next is called, so their frames never stack: the rule's deep frames stay
// off the common path, and the engine's frames off the rule's.
CHAR16 *EFIAPI TextBufferAppendList(TextBuffer *Buffer, const CHAR16 *Format,
                                    const FormatArguments *Arguments) {
  CHAR16 *Text = FormatWideAppendInPlace(Buffer, Format, Arguments);
  if (Text != nullptr) {
    return Text;
  }
  return AppendRest(Buffer, Format, Arguments);
}

CHAR16 *EFIAPI TextBufferAppendPlain(TextBuffer *Buffer, const CHAR16 *Format) {
  // Copied while each character is a plain one and the room holds it; the
  // piece fits when its NUL is reached within the room, which is then exactly
  // the growth rule's test. Anything else goes to the general append, which
  // prints the piece again over what was copied.
  if (Buffer != nullptr && Buffer->Text != nullptr && Format != nullptr) {
    const UINTN Length = Buffer->Length;
    const UINTN Room = (Buffer->AllocatedBytes - 2 * Length) / 2;
    if (Room <= MaxTextLength) {
      CHAR16 *const P = Buffer->Text + Length;
      for (UINTN Index = 0; Index < Room; Index++) {
        const CHAR16 Ch = Format[Index];
        if (Ch == 0) {
          P[Index] = 0;
          Buffer->Length = Length + Index;
          return Buffer->Text;
        }
        if (Ch == u'%' || Ch == u'\n' || Ch == u'\r') {
          break;
        }
        P[Index] = Ch;
      }
    }
  }
  // A constant argument list lets this call be a jump: the general append
  // then runs on this routine's frame, not below it.
  return TextBufferAppendList(Buffer, Format, &NoArguments);
}
