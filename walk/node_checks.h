// What a to-text handler needs of a node before it may be handed one: the bytes
// it reads whatever the node's Length says, the terminators it looks for within
// Length, and string fields whose text reads back into the same bytes (see
// walk/string_read_back.h). A node that fails these checks is written in the
// generic form, which always reads back.
#pragma once

#include "devpath/node.h"

// TRUE when the walker hands Node to the handler of its kind, in the node's
// own conversion without DisplayOnly: Length is at least the bytes the handler
// reads (which for a messaging vendor node depends on its GUID and
// AllowShortcuts), every terminator the handler relies on lies within Length,
// and every string the handler writes reads back as it is stored. The caller
// has already checked that Length bytes are readable.
BOOLEAN NodeFitsHandler(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts);

// The node kinds that have a handler, numbered by their rows in the host
// build's NodeToTextTable (49 rows, each kind once).
constexpr UINTN NodeKindCount = 49;
constexpr UINTN NoNodeKind = NodeKindCount;

// The (Type, SubType) index behind NodeHandlerRow: each known kind's row, the
// bytes its handler reads whatever Length says, and whether it needs the
// further checks of NodeFitsMoreChecks. Built at compile time.
struct NodeKindSlot {
  UINT16 MinLength;
  UINT8 Kind;  // NoNodeKind for a (Type, SubType) without a handler
  BOOLEAN MoreChecks;
};

constexpr UINTN NodeKindFamilySlots = 6;  // types 1-5 and the end type
constexpr UINTN NodeKindSubTypeSlots = 32;

constexpr UINTN NodeKindFamilySlot(UINT8 Type) {
  return Type >= HardwareDevicePath && Type <= BbsDevicePath ? Type - HardwareDevicePath
         : Type == EndDevicePath                              ? NodeKindFamilySlots - 1
                                                              : NodeKindFamilySlots;
}

struct NodeKindIndex {
  NodeKindSlot Slot[NodeKindFamilySlots][NodeKindSubTypeSlots];
};

extern const NodeKindIndex NodeKindSlots;

// The checks past the minimum length for a node of kind Kind whose Length is
// at least that minimum: the messaging vendor node's short forms and the
// string fields. TRUE when they pass.
BOOLEAN NodeFitsMoreChecks(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Kind, BOOLEAN DisplayOnly,
                           BOOLEAN AllowShortcuts, BOOLEAN InPath);

// NodeFitsHandler's check for a conversion with the given flags, answered with
// the row of Node's kind in the host build's NodeToTextTable when the walker
// hands Node to its handler, and NoNodeKind when it does not (the kind is
// unknown or Node fails the checks). DisplayOnly: the display forms of an
// AcpiEx node write only some of its strings, so each string must balance its
// own parentheses. InPath: the text is read back as part of a whole path's
// text, where a file path must also neither be empty (an empty segment is
// skipped) nor hold '/' or ',' outside parentheses (they cut the path there).
// Inline, so that the walker's common node kinds, which need only the index,
// take no call.
inline UINTN NodeHandlerRow(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                            BOOLEAN AllowShortcuts, BOOLEAN InPath) {
  const UINTN Family = NodeKindFamilySlot(NodeType(Node));
  const UINT8 SubType = NodeSubType(Node);
  // A kind this table does not know: the walker writes the generic form.
  if (Family >= NodeKindFamilySlots || SubType >= NodeKindSubTypeSlots) {
    return NoNodeKind;
  }
  const NodeKindSlot Slot = NodeKindSlots.Slot[Family][SubType];
  if (Slot.Kind == NoNodeKind || NodeLength(Node) < Slot.MinLength) {
    return NoNodeKind;
  }
  if (Slot.MoreChecks && !NodeFitsMoreChecks(Node, Slot.Kind, DisplayOnly, AllowShortcuts, InPath)) {
    return NoNodeKind;
  }
  return Slot.Kind;
}
