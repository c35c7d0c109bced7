// The format engine's CHAR16-to-CHAR16 entries without FormatText's refusal
// checks, for the text buffer, which makes those checks itself (or finds their
// answer from where the engine stopped reading). Everyone else calls
// FormatText.
#pragma once

#include "text/format.h"

struct TextBuffer;

// Prints the CHAR16 Format into Buffer[0, BufferSize) as FormatText(Buffer,
// BufferSize, FmtWideFormat | FmtWideOutput, ...) would once its checks passed.
// Assumes Buffer non-null, 1 <= BufferSize <= MaxTextLength and Format non-null
// and NUL-terminated; Format's length is not checked, the engine reads it up to
// its NUL or until the buffer is full. *Stop receives the position of the next
// format unit that was not read: Format's NUL when the whole format was read,
// which is always the case when fewer than BufferSize - 1 units were written.
UINTN FormatWidePrintUnchecked(CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format,
                               const FormatArguments *Arguments, const CHAR16 **Stop);

// Measures as FormatText(nullptr, 0, FmtMeasureOnly | FmtWideFormat |
// FmtWideOutput, ...) would once its checks passed. Assumes Format non-null and
// no longer than MaxTextLength.
UINTN FormatWideMeasureUnchecked(const CHAR16 *Format, const FormatArguments *Arguments);

// The text buffer's common append (text/text_buffer.h), in two steps that
// print the same units. Each prints Format after the Length characters of the
// record's text, into the room its block leaves, and when the piece plainly
// fits (it ends before the room's last unit, and the whole format, at most
// MaxTextLength units, was read) adds its count to Length and returns Text.
// Otherwise each returns null having changed nothing but the units after
// Text[Length].
//
// FormatWideAppendInPlace takes only literals and the plain directives (see
// text/format.cpp), with no call but one of the same convention, and returns
// null for anything else too. It is EFIAPI, as the text buffer's appends are,
// so that they call it without register saves.
// FormatWideAppendInPlaceGeneral runs the whole CHAR16 printing loop inlined;
// it returns null only when there was no block, no format, a room below 2 or
// above MaxTextLength characters, or a piece that was cut or fits exactly.
CHAR16 *EFIAPI FormatWideAppendInPlace(TextBuffer *Buffer, const CHAR16 *Format,
                                       const FormatArguments *Arguments);
CHAR16 *FormatWideAppendInPlaceGeneral(TextBuffer *Buffer, const CHAR16 *Format,
                                       const FormatArguments *Arguments);
