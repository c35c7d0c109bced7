// Whole-path and single-node conversion of binary device paths to text, driven
// by a to-text dispatch table given as a parameter: the host build's own
// NodeToTextTable, or the table exported by a loaded module image.
//
// Written in the module's style (pool memory, no C library), so it could run in
// firmware. The text it returns is a pool block the caller owns and releases
// with PoolFree.
#pragma once

#include "devpath/to_text/handlers.h"

enum DevicePathError : UINT32 {
  DevicePathOk = 0,
  DevicePathHeaderPastEnd,  // fewer than 4 bytes left for the next node's header
  DevicePathLengthTooShort, // Length below 4
  DevicePathLengthPastEnd,  // Length runs past the input
  DevicePathNoEnd,          // no end-of-path node before the input ends
  DevicePathOutOfMemory,    // the text block could not be allocated or grown
};

// Where a conversion stopped: the failing node's index (0-based) and byte offset
// in the input. For DevicePathOutOfMemory it is the node whose text could not
// be kept (node 0 when the text block could not be reserved).
struct DevicePathErrorInfo {
  DevicePathError Error;
  UINTN NodeIndex;
  UINTN ByteOffset;
};

struct ToTextTables {
  const NodeToTextEntry *Handlers;       // rows up to a zero row
  const NodeTypeNameEntry *FamilyNames;  // rows up to a null Name
};

// The host build's own tables.
extern const ToTextTables HostToTextTables;

// Converts the whole path in Path[0, Size): the nodes up to the end-of-path
// node, '/' between the nodes of one instance, ',' (the end-of-instance node's
// own text) between instances. Returns the NUL-terminated text and its length in
// *TextLength (optional), or null with *Info (optional) telling why.
CHAR16 *DevicePathToText(const ToTextTables *Tables, const VOID *Path, UINTN Size,
                         BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts, UINTN *TextLength,
                         DevicePathErrorInfo *Info);

// Converts the one node at Node[0, Size); bytes after its Length are ignored.
CHAR16 *DeviceNodeToText(const ToTextTables *Tables, const VOID *Node, UINTN Size,
                         BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts, UINTN *TextLength,
                         DevicePathErrorInfo *Info);

// A short description of Error (ASCII, constant).
const CHAR8 *DevicePathErrorText(DevicePathError Error);
