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
  if (*Start == u'\0') {
    return Start;
  }
  CHAR16 *Scan = Start;
  for (;;) {
    // Every character above ',' is part of the parameter.
    while (*Scan > u',') {
      ++Scan;
    }
    if (*Scan == u'\0' || *Scan == u',') {
      break;
    }
    ++Scan;
  }
  if (*Scan == u',') {
    *Scan = u'\0';
    *Cursor = Scan + 1;
  } else {
    *Cursor = Scan;
  }
  return Start;
}
