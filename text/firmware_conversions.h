// The firmware conversions of the format engine: %g (GUID), %t (time) and %r
// (status). Each turns the directive's argument slot into a NUL-terminated ASCII
// text that the engine then lays out like any other 1-byte argument text.
#pragma once

#include "uefi/base.h"

// The engine's per-call scratch. The longest texts made there are a GUID's 36
// characters and a NUL; a number's digits take at most 20, a time at most 22
// ("255/255/65535  255:255") and an unnamed status 8.
constexpr UINTN FormatScratchBytes = 38;

// The characters of a GUID's text.
constexpr UINTN GuidTextLength = 36;

// Slot: the address of an EFI_GUID, at any alignment, or 0. Returns
// "<null guid>" for 0, otherwise Scratch holding the GuidTextLength-character
// form.
const CHAR8 *GuidConversionText(UINT64 Slot, CHAR8 *Scratch);
// The GuidTextLength characters of the GUID at Guid (any alignment) at Out,
// without a NUL: the text GuidConversionText makes, for a caller that has the
// room to take it in place.
void GuidTextInto(UINT8 *Out, const VOID *Guid);
void EFIAPI GuidTextInto(CHAR16 *Out, const VOID *Guid);
// Slot: the address of an EFI_TIME, at any alignment, or 0. Returns
// "<null time>" for 0, otherwise Scratch holding "MM/DD/YYYY  HH:MM".
const CHAR8 *TimeConversionText(UINT64 Slot, CHAR8 *Scratch);
// Slot: an EFI_STATUS. Returns its name from the status name table, or Scratch
// holding the low 32 bits as eight hexadecimal digits for a status with no name.
const CHAR8 *StatusConversionText(UINT64 Slot, CHAR8 *Scratch);
