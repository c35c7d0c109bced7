// Whether the text that a to-text handler writes for a node's string field
// reads back, through the from-text walker and the kind's parser, into the
// same bytes.
//
// The from-text side gives some characters a meaning. The walker cuts a path
// at '/' and ',' outside parentheses and balances '(' against ')'; it takes a
// segment that begins with keyword characters and '(' for a keyword node, any
// other segment for a bare file path, and skips an empty one. A parser cuts
// its parameters at every ',' whatever the parentheses, and builds a string
// node exactly as long as its text. A string's text also ends at the first
// zero character, so nothing after it comes back.
//
// Each check reads Node[Offset, Length) only, Length being the node's Length
// (the caller has checked that Length bytes are readable). A terminated string
// must end within Length; bytes after the terminator of the last string lie
// past the record and are not part of its text. A field without a terminator
// must hold no zero character, which would end its text early.
#pragma once

#include "devpath/node.h"

// One NUL-terminated ASCII parameter at Offset (BBS description, iSCSI target
// name): its NUL lies within Length and its characters read back as a
// parameter.
BOOLEAN AsciiParamReadsBack(const VOID *Node, UINTN Offset, UINTN Length);

// The three NUL-terminated ASCII strings of an AcpiEx node, stored HID, UID,
// CID from Offset and written HID, CID, UID: the three NULs lie within Length
// and the three strings, in written order, read back as parameters. EachAlone:
// each string must also balance its own parentheses, for the display forms,
// which write only some of the strings.
BOOLEAN AcpiExStringsReadBack(const VOID *Node, UINTN Offset, UINTN Length, BOOLEAN EachAlone);

// ASCII up to Length with no terminator (URI): no zero byte, and the bytes read
// back as a parameter.
BOOLEAN AsciiToEndReadsBack(const VOID *Node, UINTN Offset, UINTN Length);

// ASCII in the zero-filled field Node[Offset, End) (Wi-Fi SSID): the bytes
// before the first zero read back as a parameter and every byte after it is
// zero. End must not exceed Length.
BOOLEAN AsciiFieldReadsBack(const VOID *Node, UINTN Offset, UINTN End);

// CHAR16 units up to Length with no terminator (USB WWID serial number): no
// zero unit, and the units read back as a parameter. A last odd byte is not
// part of the field.
BOOLEAN WideToEndReadsBack(const VOID *Node, UINTN Offset, UINTN Length);

// A NUL-terminated CHAR16 path that is the node's whole text (file path): its
// NUL lies within Length, and the from-text side reads the path back as one
// bare file path: its parentheses balanced, not keyword characters and '(' at
// its start, and not "," alone. InPath: the text is part of a whole path's
// text, where the path must also not be empty nor hold '/' or ',' outside
// parentheses.
BOOLEAN BarePathReadsBack(const VOID *Node, UINTN Offset, UINTN Length, BOOLEAN InPath);
