// What a to-text handler needs of a node before it may be handed one: the bytes
// it reads whatever the node's Length says, the terminators it looks for within
// Length, and string fields whose text reads back into the same bytes (see
// walk/string_read_back.h). A node that fails these checks is written in the
// generic form, which always reads back.
#pragma once

#include "devpath/records.h"

// TRUE when the walker hands Node to the handler of its kind: Length is at
// least the bytes the handler reads (which for a messaging vendor node depends
// on its GUID and AllowShortcuts), every terminator the handler relies on lies
// within Length, and every string the handler writes reads back as it is
// stored. The caller has already checked that Length bytes are readable.
BOOLEAN NodeFitsHandler(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts);

// The node kinds that have a handler, numbered by their rows in the host
// build's NodeToTextTable (49 rows, each kind once).
constexpr UINTN NodeKindCount = 49;
constexpr UINTN NoNodeKind = NodeKindCount;

// NodeFitsHandler's check, answered with the row of Node's kind in the host
// build's NodeToTextTable when the handler may read Node, and NoNodeKind when
// it may not (the kind is unknown or Node fails the checks).
UINTN NodeHandlerRow(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts);

// TRUE for a file path node whose own text a whole path's text cannot hold: an
// empty path (an empty segment, which the from-text walker skips) or a '/' or
// ',' outside parentheses (which cut the path there). Its text reads back on
// its own, so the node's own conversion keeps it; the whole-path walker writes
// the node in the generic form instead.
BOOLEAN FilePathSplitsPathText(const EFI_DEVICE_PATH_PROTOCOL *Node);
inline BOOLEAN NodeSplitsPathText(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return NodeType(Node) == FilePathNode::Type && NodeSubType(Node) == FilePathNode::SubType &&
         FilePathSplitsPathText(Node);
}
