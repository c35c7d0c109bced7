// The one routine behind every parser described by a NumberNodeLayout.
#include "devpath/from_text/number_fields.h"

#include "devpath/from_text/parsers.h"
#include "text/scan.h"

EFI_DEVICE_PATH_PROTOCOL *NumberNodeFromText(CHAR16 *ParamText, const NumberNodeLayout &Layout) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NewDeviceNode(Layout.Type, Layout.SubType, Layout.Size);
  if (Node == nullptr) {
    return nullptr;
  }
  CHAR16 *Cursor = ParamText;
  for (const NumberField &Field : Layout.Fields) {
    if (Field.Width == 0) {
      break;
    }
    const CHAR16 *Text = NextParam(&Cursor);
    UINT64 Value;
    if (Field.Reader == FieldReader::Hex) {
      Value = ParseHexValue(Text);
    } else if (Field.Reader == FieldReader::NumberOrAllOnes && Text[0] == u'\0') {
      Value = ~static_cast<UINT64>(0);
    } else {
      Value = ParseNumber(Text);
    }
    bool MsbFirst = Field.Reader == FieldReader::NumberMsbFirst;
    for (UINTN I = 0; I < Field.Width; I++) {
      UINTN Byte = MsbFirst ? Field.Width - 1 - I : I;
      WriteU8(Node, Field.Offset + Byte, static_cast<UINT8>(Value >> (8 * I)));
    }
  }
  return Node;
}
