// What a to-text handler needs of a node before it may be handed one: the bytes
// it reads whatever the node's Length says, and the terminators it looks for
// within Length. A node that fails these checks is written in the generic form.
#pragma once

#include "devpath/node.h"

// TRUE when the handler of Node's kind may read Node: Length is at least the
// bytes the handler reads (which for a messaging vendor node depends on its GUID
// and AllowShortcuts) and every terminator the handler relies on lies within
// Length. The caller has already checked that Length bytes are readable.
BOOLEAN NodeFitsHandler(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts);

// The node kinds that have a handler, numbered by their rows in the host
// build's NodeToTextTable (49 rows, each kind once).
constexpr UINTN NodeKindCount = 49;
constexpr UINTN NoNodeKind = NodeKindCount;

// NodeFitsHandler's check, answered with the row of Node's kind in the host
// build's NodeToTextTable when the handler may read Node, and NoNodeKind when
// it may not (the kind is unknown or Node fails the checks).
UINTN NodeHandlerRow(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN AllowShortcuts);
