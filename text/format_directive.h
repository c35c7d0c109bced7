// The general directive parser: flags, width, precision and length letters
// after a '%', then the conversion, laid out by the field and number layouts.
// Part of the format engine, included by text/format.cpp only.
#pragma once

#include "text/firmware_conversions.h"
#include "text/format_field.h"
#include "text/format_number.h"

// Internal linkage: every routine here is the format engine's own, so the
// compiler may specialise it for its few callers.
namespace format_core {
namespace {

// One directive. Format points just past its '%'; returns the position of the
// next format character (the NUL itself when the format ended inside the
// directive).
template <typename FormatChar, typename OutputChar>
__attribute__((noinline)) const FormatChar *Directive(Output<OutputChar> &Out,
                                                      const FormatChar *Format, SlotReader &Slots,
                                                      CHAR8 *Scratch) {
  UINTN Flags = 0;
  UINTN Width = 0;
  UINTN Precision = 1;
  UINT16 Ch;
  for (;;) {
    Ch = *Format;
    switch (Ch) {
      case '-':
        Flags |= FmtAlignLeft;
        Format++;
        continue;
      case '+':
        Flags |= FmtSignPlus;
        Format++;
        continue;
      case ' ':
        Flags |= FmtSignSpace;
        Format++;
        continue;
      case ',':
        Flags |= FmtGroupThousands;
        Format++;
        continue;
      case 'l':
      case 'L':
        Flags |= FmtArg64;
        Format++;
        continue;
      case '.':
        Flags |= FmtHasPrecision;
        Format++;
        continue;
      case '*': {
        const UINTN Value = NextSlot(Slots);
        if ((Flags & FmtHasPrecision) != 0) {
          Precision = Value;
        } else {
          Flags |= FmtHasWidth;
          Width = Value;
        }
        Format++;
        continue;
      }
      case '0':
        if ((Flags & FmtHasPrecision) == 0) {
          Flags |= FmtZeroFill;
          Format++;
          continue;
        }
        [[fallthrough]];
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        // No overflow check: the number wraps modulo 2^64.
        UINTN Number = 0;
        while (Ch >= '0' && Ch <= '9') {
          Number = Number * 10 + (Ch - '0');
          Ch = *++Format;
        }
        if ((Flags & FmtHasPrecision) != 0) {
          Precision = Number;
        } else {
          Flags |= FmtHasWidth;
          Width = Number;
        }
        continue;
      }
      case 0:
        // The format ended inside the directive: only its padding prints, and
        // the NUL stays the next format character.
        Precision = 0;
        break;
      default:
        Format++;
        break;
    }
    break;
  }

  // Every conversion but the numbers ends in one text, 1-byte (ByteText) or
  // 2-byte (WideText), laid out by the same rules.
  const UINT8 *ByteText = reinterpret_cast<const UINT8 *>(EmptyText);
  const CHAR16 *WideText = nullptr;
  CHAR16 Character[2] = {0, 0};
  switch (Ch) {
    case 0:
      break;
    case 'p':
      Flags &= ~(FmtSignPlus | FmtSignSpace | FmtZeroFill);
      Flags |= FmtArg64;
      [[fallthrough]];
    case 'X':
      Flags |= FmtZeroFill;
      [[fallthrough]];
    case 'x':
      Flags |= FmtHexRadix;
      [[fallthrough]];
    case 'u':
      if ((Flags & FmtHexRadix) == 0) {
        Flags &= ~FmtSignPlus;
        Flags |= FmtUnsignedValue;
      }
      [[fallthrough]];
    case 'd':
      LayoutNumber(Out, NextSlot(Slots), Flags, Width, Precision, Scratch);
      return Format;
    case 'c':
      // A zero character is an empty text, which the default precision of 1
      // pads to one space.
      Character[0] = static_cast<CHAR16>(NextSlot(Slots));
      WideText = Character;
      break;
    case 'a':
    case 's':
    case 'S': {
      const UINT64 Slot = NextSlot(Slots);
      if ((Flags & FmtHasPrecision) == 0) {
        Precision = 0;
      }
      if (Slot == 0) {
        ByteText = reinterpret_cast<const UINT8 *>(NullStringText);
      } else if (Ch == 'a') {
        ByteText = reinterpret_cast<const UINT8 *>(static_cast<UINTN>(Slot));
      } else {
        WideText = reinterpret_cast<const CHAR16 *>(static_cast<UINTN>(Slot));
      }
      break;
    }
    case 'g':
    case 't':
    case 'r': {
      const UINT64 Slot = NextSlot(Slots);
      const CHAR8 *Text = Ch == 'g'   ? GuidConversionText(Slot, Scratch)
                          : Ch == 't' ? TimeConversionText(Slot, Scratch)
                                      : StatusConversionText(Slot, Scratch);
      if ((Flags & FmtHasPrecision) == 0) {
        Precision = 0;
      }
      ByteText = reinterpret_cast<const UINT8 *>(Text);
      break;
    }
    case '\n':
      if (*Format == '\r') {
        Format++;
      }
      ByteText = reinterpret_cast<const UINT8 *>(CrLfText);
      break;
    case '\r':
      ByteText = reinterpret_cast<const UINT8 *>(CrText);
      if (*Format == '\n') {
        Format++;
        ByteText = reinterpret_cast<const UINT8 *>(CrLfText);
      }
      break;
    default:
      // '%' and any unknown conversion print the character itself, at its
      // full 16-bit value.
      Character[0] = Ch;
      WideText = Character;
      break;
  }
  if (WideText != nullptr) {
    LayoutText(Out, WideText, Flags, Width, Precision);
  } else {
    LayoutText(Out, ByteText, Flags, Width, Precision);
  }
  return Format;
}

}  // namespace
}  // namespace format_core
