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
