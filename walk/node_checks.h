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

// NodeFitsHandler's check for a conversion with the given flags, answered with
// the row of Node's kind in the host build's NodeToTextTable when the walker
// hands Node to its handler, and NoNodeKind when it does not (the kind is
// unknown or Node fails the checks). DisplayOnly: the display forms of an
// AcpiEx node write only some of its strings, so each string must balance its
// own parentheses. InPath: the text is read back as part of a whole path's
// text, where a file path must also neither be empty (an empty segment is
// skipped) nor hold '/' or ',' outside parentheses (they cut the path there).
UINTN NodeHandlerRow(const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts,
                     BOOLEAN InPath);
