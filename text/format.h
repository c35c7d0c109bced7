// The format engine: formatted text into a bounded ASCII or CHAR16 buffer, or a
// measurement of how many units the text needs.
#pragma once

#include "uefi/base.h"

// The longest text the engine and the checked scanners accept.
constexpr UINTN MaxTextLength = 1000000;

// Flag bits. Callers pass only FmtWideOutput, FmtWideFormat and FmtMeasureOnly;
// the rest are the engine's working state.
constexpr UINTN FmtAlignLeft = 0x0001;
constexpr UINTN FmtSignPlus = 0x0002;
constexpr UINTN FmtSignSpace = 0x0004;
constexpr UINTN FmtGroupThousands = 0x0008;
constexpr UINTN FmtArg64 = 0x0010;
constexpr UINTN FmtZeroFill = 0x0020;
constexpr UINTN FmtWideOutput = 0x0040;
constexpr UINTN FmtHexRadix = 0x0080;
constexpr UINTN FmtWideFormat = 0x0100;
constexpr UINTN FmtHasWidth = 0x0200;
constexpr UINTN FmtWideArgument = 0x0400;
constexpr UINTN FmtHasPrecision = 0x0800;
constexpr UINTN FmtDigitsReversed = 0x1000;
constexpr UINTN FmtMeasureOnly = 0x2000;
constexpr UINTN FmtUnsignedValue = 0x4000;

// The argument list: one 64-bit slot per argument, taken in order. A directive
// that finds no slot left reads 0 (a null pointer for the text conversions), so
// a format with more directives than arguments never reads past the list. The
// same list can be read any number of times.
struct FormatArguments {
  const UINT64 *Slots;
  UINTN Count;
};

// Widens one call-site value into its slot: signed integers sign-extend,
// unsigned ones and CHAR16 zero-extend, pointers keep their address.
template <typename T>
constexpr UINT64 FormatSlot(T Value) {
  return static_cast<UINT64>(Value);
}

template <typename T>
inline UINT64 FormatSlot(T *Value) {
  return static_cast<UINT64>(reinterpret_cast<UINTN>(Value));
}

inline UINT64 FormatSlot(decltype(nullptr)) { return 0; }

// Buffer: output units, may be null when measuring. BufferSize: in output units,
// terminator included. Format: ASCII, or CHAR16 with FmtWideFormat.
// Returns the units written before the NUL, the units needed when measuring
// (terminator not counted), or 0 when the call is refused (nothing written).
// Refused: printing with a null Buffer or a BufferSize of 0, a null Format, a
// BufferSize or a format above MaxTextLength. Measuring writes nothing and
// ignores Buffer; a text too long to count in a UINTN measures as all ones.
UINTN FormatText(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                 const FormatArguments *Arguments);

// Text arguments: %a points to ASCII text at any address; %s and %S point to
// CHAR16 text that must be 2-byte aligned (it is read in 16-bit units), so a
// caller printing a string that lies inside a device path node copies it out
// first. %g and %t read their records byte-wise and take any address.

// FormatText with the arguments written into the call.
template <typename... T>
inline UINTN FormatVariadic(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                            T... Values) {
  const UINT64 Slots[sizeof...(T) + 1] = {FormatSlot(Values)..., 0};
  const FormatArguments Arguments = {Slots, sizeof...(T)};
  return FormatText(Buffer, BufferSize, Flags, Format, &Arguments);
}

// CHAR16 format into a CHAR16 buffer whose size is given in bytes.
template <typename... T>
inline UINTN FormatWide(CHAR16 *Buffer, UINTN BufferBytes, const CHAR16 *Format, T... Values) {
  return FormatVariadic(Buffer, BufferBytes / 2, FmtWideOutput | FmtWideFormat, Format,
                        Values...);
}

// Writes Character up to Count times (one unit of UnitBytes each) while Position
// is below End; returns the new Position.
UINT8 *FillCharacters(UINT8 *Position, UINT8 *End, INTN Count, UINT16 Character,
                      UINTN UnitBytes);
