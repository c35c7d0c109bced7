// The one routine behind every parser described by a NumberNodeLayout.
#include "devpath/from_text/number_fields.h"

#include "devpath/from_text/parsers.h"
#include "text/scan.h"

// Turns a comma-separated parameter text into a fixed-size node by walking a constant layout: each
// field takes the next parameter, reads it as a number and stores the low bytes at its offset. The
// memcpy stores copy from the start of Value, where the low bytes sit only on a little-endian
// target, so another byte order stops the build.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are stored in memory order");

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
    ReadNumberField(Field, &Cursor, Node);
  }
  return Node;
}
