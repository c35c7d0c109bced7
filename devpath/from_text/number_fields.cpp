// The one routine behind every parser described by a NumberNodeLayout.
#include "devpath/from_text/number_fields.h"

#include "devpath/from_text/parsers.h"
#include "text/scan.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are stored in memory order");

EFI_DEVICE_PATH_PROTOCOL *NumberNodeFromText(CHAR16 *ParamText, const NumberNodeLayout &Layout,
                                             VOID *Room) {
  EFI_DEVICE_PATH_PROTOCOL *Node = NodeInRoom(Room, Layout.Type, Layout.SubType, Layout.Size);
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
    if (Field.Reader == FieldReader::NumberMsbFirst) {
      for (UINTN I = 0; I < Field.Width; I++) {
        WriteU8(Node, Field.Offset + Field.Width - 1 - I, static_cast<UINT8>(Value >> (8 * I)));
      }
    } else {
      // The low Width bytes of Value, in memory order on these little-endian
      // targets. Widths are 1, 2, 4 or 8 (NumberFieldsFit).
      UINT8 *To = reinterpret_cast<UINT8 *>(Node) + Field.Offset;
      if (Field.Width == 8) {
        __builtin_memcpy(To, &Value, 8);
      } else if (Field.Width == 4) {
        __builtin_memcpy(To, &Value, 4);
      } else if (Field.Width == 2) {
        __builtin_memcpy(To, &Value, 2);
      } else {
        *To = static_cast<UINT8>(Value);
      }
    }
  }
  return Node;
}
