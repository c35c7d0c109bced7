// Parsers whose whole work is numbers stored at fixed offsets of a fixed-size
// node: the node is described by a constant layout and made by one routine.
#pragma once

#include "devpath/from_text/parsers.h"
#include "devpath/node.h"
#include "text/scan.h"

// How a parameter becomes a field's bytes. The value is truncated to the
// field's width; every reader but NumberMsbFirst stores little-endian.
enum class FieldReader : UINT8 {
  Number,           // ParseNumber: hexadecimal after "0x", else decimal
  Hex,              // ParseHexValue: hexadecimal, "0x" optional
  NumberOrAllOnes,  // as Number, but an empty parameter sets every bit
  NumberMsbFirst,   // as Number, stored most significant byte first
};

// One parameter, in text order: its field's offset and width (1, 2, 4 or 8).
struct NumberField {
  UINT8 Offset;
  UINT8 Width;
  FieldReader Reader;
};

constexpr UINTN MaxNumberFields = 3;

// A node of Size bytes whose parameters fill Fields in order; a Width of 0
// ends the list early. Parameters past the list are not read.
struct NumberNodeLayout {
  UINT8 Type;
  UINT8 SubType;
  UINT16 Size;
  NumberField Fields[MaxNumberFields];
};

// True when every field has a width of 1, 2, 4 or 8 and lies inside the node.
consteval bool NumberFieldsFit(const NumberNodeLayout &Layout) {
  for (const NumberField &Field : Layout.Fields) {
    if (Field.Width == 0) {
      break;
    }
    bool WidthOk = Field.Width == 1 || Field.Width == 2 || Field.Width == 4 || Field.Width == 8;
    if (!WidthOk || Field.Offset < NodeHeaderSize || Field.Offset + Field.Width > Layout.Size) {
      return false;
    }
  }
  return true;
}

// Named so that a compile error says what is wrong; never defined.
void NumberLayoutFieldDoesNotFit();

// The layout of the fixed-size record Record (its Type, SubType and Size)
// whose parameters fill the given fields in order. A field that does not fit
// stops the build.
template <typename Record>
consteval NumberNodeLayout NumberLayout(NumberField First, NumberField Second = {},
                                        NumberField Third = {}) {
  NumberNodeLayout Layout = {Record::Type, Record::SubType, Record::Size, {First, Second, Third}};
  if (!NumberFieldsFit(Layout)) {
    NumberLayoutFieldDoesNotFit();
  }
  return Layout;
}

// A zero-filled node of Layout (which must satisfy NumberFieldsFit) with each
// field read from the next parameter of ParamText (cut up in place); a missing
// parameter reads as empty. Null when the pool is exhausted.
EFI_DEVICE_PATH_PROTOCOL *NumberNodeFromText(CHAR16 *ParamText, const NumberNodeLayout &Layout);

// Reads Field from the next parameter at *Cursor into Node. Inline, so that
// for a constant field (NumberNodeInRoom) only its own reader and width stay.
[[gnu::always_inline]] inline void ReadNumberField(const NumberField &Field, CHAR16 **Cursor,
                                                   VOID *Node) {
  const CHAR16 *Text = NextParam(Cursor);
  UINT64 Value;
  if (Field.Reader == FieldReader::Hex) {
    Value = ParseHexValue(Text);
  } else if (Field.Reader == FieldReader::NumberOrAllOnes && Text[0] == u'\0') {
    Value = ~static_cast<UINT64>(0);
  } else {
    Value = ParseNumber(Text);
  }
  if (Field.Reader == FieldReader::NumberMsbFirst) {
    for (UINTN I = 0; I < Field.Width; I++) {
      WriteU8(Node, Field.Offset + Field.Width - 1 - I, static_cast<UINT8>(Value >> (8 * I)));
    }
  } else if (Field.Width == 8) {
    WriteU64(Node, Field.Offset, Value);
  } else if (Field.Width == 4) {
    WriteU32(Node, Field.Offset, static_cast<UINT32>(Value));
  } else if (Field.Width == 2) {
    WriteU16(Node, Field.Offset, static_cast<UINT16>(Value));
  } else {
    // Widths are 1, 2, 4 or 8 (NumberFieldsFit).
    WriteU8(Node, Field.Offset, static_cast<UINT8>(Value));
  }
}

// Field Index of Layout and the fields after it, each a constant.
template <const NumberNodeLayout &Layout, UINTN Index>
[[gnu::always_inline]] inline void ReadNumberFields(CHAR16 **Cursor, VOID *Node) {
  if constexpr (Index < MaxNumberFields && Layout.Fields[Index].Width != 0) {
    ReadNumberField(Layout.Fields[Index], Cursor, Node);
    ReadNumberFields<Layout, Index + 1>(Cursor, Node);
  }
}

// NumberNodeFromText for one layout of at most 64 bytes, its fields read and
// stored inline when the node is made in Room; with no room, the pool node of
// NumberNodeFromText.
template <const NumberNodeLayout &Layout>
[[gnu::always_inline]] inline EFI_DEVICE_PATH_PROTOCOL *NumberNodeInRoom(CHAR16 *ParamText,
                                                                         VOID *Room) {
  if (Room == nullptr) {
    return NumberNodeFromText(ParamText, Layout);
  }
  EFI_DEVICE_PATH_PROTOCOL *Node = FixedNodeInRoom<Layout.Size>(Room, Layout.Type, Layout.SubType);
  CHAR16 *Cursor = ParamText;
  ReadNumberFields<Layout, 0>(&Cursor, Node);
  return Node;
}
