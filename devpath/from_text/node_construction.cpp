// Node allocation and parameter splitting shared by every from-text parser.
#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"

EFI_DEVICE_PATH_PROTOCOL *NewDeviceNode(UINT8 Type, UINT8 SubType, UINT16 Length) {
  if (Length < NodeHeaderSize) {
    return nullptr;
  }
  VOID *Node = PoolAllocate(Length);
  if (Node == nullptr) {
    return nullptr;
  }
  ZeroBytes(Node, Length);
  SetNodeHeader(Node, Type, SubType, Length);
  return static_cast<EFI_DEVICE_PATH_PROTOCOL *>(Node);
}

// No quoting or nesting: every comma separates, blanks stay in the parameter.
CHAR16 *NextParam(CHAR16 **Cursor) {
  CHAR16 *Start = *Cursor;
  CHAR16 *Scan = Start;
  // Every character above ',' is part of the parameter; four are tested per
  // step, each only once the one before it is known not to be the NUL.
  for (;;) {
    if (Scan[0] <= u',') {
      if (Scan[0] == u'\0' || Scan[0] == u',') {
        break;
      }
      ++Scan;
    } else if (Scan[1] <= u',') {
      Scan += 1;
    } else if (Scan[2] <= u',') {
      Scan += 2;
    } else if (Scan[3] <= u',') {
      Scan += 3;
    } else {
      Scan += 4;
    }
  }
  if (*Scan == u',') {
    *Scan = u'\0';
    *Cursor = Scan + 1;
  } else {
    *Cursor = Scan;
  }
  return Start;
}
