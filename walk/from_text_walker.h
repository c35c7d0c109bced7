// Whole-text and single-node conversion of text device paths to binary, driven
// by a from-text keyword table given as a parameter: the host build's own
// NodeFromTextTable, or the table exported by a loaded module image.
//
// Written in the module's style (pool memory, no C library), so it could run in
// firmware. The path it returns is a pool block the caller owns and releases
// with PoolFree.
//
// The text: nodes separated by '/' within an instance and ',' between instances,
// both only outside parentheses. A node is Keyword(parameters), the keyword
// matched whole and case-sensitively, or else a bare file path, which becomes a
// file path media node. Empty nodes (two separators in a row, a separator at
// either end) are skipped; the end-of-instance and end-of-path nodes are built
// here. Each node's text is at most 1,000,000 characters; the whole text may
// be of any length.
#pragma once

#include "devpath/from_text/parsers.h"

enum TextPathError : UINT32 {
  TextPathOk = 0,
  TextPathTooLong,         // a node's text exceeds the 1,000,000-character limit
  TextPathUnbalanced,      // a ')' without its '(' or a '(' never closed
  TextPathTrailingText,    // text after a node's closing parenthesis
  TextPathUnknownKeyword,  // no row of the table has this keyword
  TextPathNodeRefused,     // the keyword's parser returned none
  TextPathNodeTooLong,     // a file path node would exceed 65,535 bytes
  TextPathOutOfMemory,
};

// Where a conversion stopped: the failing node's index (0-based, counting the
// nodes the text names, each ',' between instances included, so that it is the
// node's index in the binary path) and the character offset of its first
// character.
struct TextPathErrorInfo {
  TextPathError Error;
  UINTN NodeIndex;
  UINTN TextOffset;
};

// Parsers' keywords are found by an index when Parsers is the host build's
// NodeFromTextTable (walk/keyword_index.h), by a search of its rows otherwise.
struct FromTextTables {
  const NodeFromTextEntry *Parsers;  // rows up to a null Keyword
};

extern const FromTextTables HostFromTextTables;

// The binary path for Text (null reads as empty), ending with an end-of-path
// node; its size in *Size (optional). Null on failure, with *Info (optional)
// telling why.
UINT8 *DevicePathFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info);

// The one node that Text names (no separators are looked for; "," alone is the
// end-of-instance node; null reads as empty, the empty file path); its size in
// *Size (optional).
UINT8 *DeviceNodeFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info);

const CHAR8 *TextPathErrorText(TextPathError Error);
