#include "walk/from_text_walker.h"

#include "devpath/records.h"
#include "notifier/pool.h"
#include "text/format.h"
#include "text/scan.h"

const FromTextTables HostFromTextTables = {NodeFromTextTable};

namespace {

// A growing binary path. Capacity doubles, so appending n nodes costs O(n).
struct PathBuilder {
  UINT8 *Bytes;
  UINTN Size;
  UINTN Capacity;
};

BOOLEAN Append(PathBuilder *Path, const VOID *Node, UINTN Length) {
  if (Path->Capacity - Path->Size < Length) {
    UINTN NewCapacity = Path->Capacity == 0 ? 64 : Path->Capacity;
    while (NewCapacity - Path->Size < Length) {
      NewCapacity *= 2;
    }
    VOID *Grown = PoolReallocate(Path->Size, NewCapacity, Path->Bytes);
    if (Grown == nullptr) {
      return FALSE;
    }
    Path->Bytes = static_cast<UINT8 *>(Grown);
    Path->Capacity = NewCapacity;
  }
  CopyBytes(Path->Bytes + Path->Size, Node, Length);
  Path->Size += Length;
  return TRUE;
}

BOOLEAN AppendEnd(PathBuilder *Path, UINT8 SubType) {
  UINT8 End[NodeHeaderSize];
  SetNodeHeader(End, EndDevicePath, SubType, NodeHeaderSize);
  return Append(Path, End, NodeHeaderSize);
}

BOOLEAN IsKeywordCharacter(CHAR16 Ch) {
  return (Ch >= u'A' && Ch <= u'Z') || (Ch >= u'a' && Ch <= u'z') || (Ch >= u'0' && Ch <= u'9') ||
         Ch == u'-' || Ch == u'_';
}

BOOLEAN SameKeyword(const CHAR16 *Keyword, const CHAR16 *Text, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    if (Keyword[Index] != Text[Index]) {
      return FALSE;
    }
  }
  return Keyword[Length] == 0;
}

NodeFromTextParser FindParser(const NodeFromTextEntry *Rows, const CHAR16 *Keyword, UINTN Length) {
  for (const NodeFromTextEntry *Row = Rows; Row->Keyword != nullptr; Row++) {
    if (SameKeyword(Row->Keyword, Keyword, Length)) {
      return Row->Parser;
    }
  }
  return nullptr;
}

// Builds the node for Text[0, Length) (a segment with balanced parentheses) into
// a new pool block; sets *Error on failure.
EFI_DEVICE_PATH_PROTOCOL *ParseSegment(const FromTextTables *Tables, const CHAR16 *Text,
                                       UINTN Length, TextPathError *Error) {
  UINTN KeywordLength = 0;
  while (KeywordLength < Length && IsKeywordCharacter(Text[KeywordLength])) {
    KeywordLength++;
  }
  if (KeywordLength > 0 && KeywordLength < Length && Text[KeywordLength] == u'(') {
    // Keyword(parameters): the '(' after the keyword must close at the end.
    UINTN Depth = 0;
    UINTN Close = KeywordLength;
    for (; Close < Length; Close++) {
      if (Text[Close] == u'(') {
        Depth++;
      } else if (Text[Close] == u')' && --Depth == 0) {
        break;
      }
    }
    if (Close + 1 != Length) {
      *Error = TextPathTrailingText;
      return nullptr;
    }
    NodeFromTextParser Parser = FindParser(Tables->Parsers, Text, KeywordLength);
    if (Parser == nullptr) {
      *Error = TextPathUnknownKeyword;
      return nullptr;
    }
    // The parser cuts its parameter text up in place: hand it a copy.
    UINTN ParamLength = Close - KeywordLength - 1;
    CHAR16 *Params = static_cast<CHAR16 *>(PoolAllocate((ParamLength + 1) * sizeof(CHAR16)));
    if (Params == nullptr) {
      *Error = TextPathOutOfMemory;
      return nullptr;
    }
    CopyBytes(Params, Text + KeywordLength + 1, ParamLength * sizeof(CHAR16));
    Params[ParamLength] = 0;
    EFI_DEVICE_PATH_PROTOCOL *Node = Parser(Params);
    PoolFree(Params);
    if (Node == nullptr) {
      *Error = TextPathNodeRefused;
    } else if (NodeLength(Node) < NodeHeaderSize) {
      PoolFree(Node);
      Node = nullptr;
      *Error = TextPathNodeRefused;
    }
    return Node;
  }
  // A bare file path: its characters and a NUL.
  UINTN NodeSize = FilePathNode::PathName + (Length + 1) * sizeof(CHAR16);
  if (NodeSize > MaxNodeLength) {
    *Error = TextPathNodeTooLong;
    return nullptr;
  }
  UINT8 *Node = static_cast<UINT8 *>(PoolAllocate(NodeSize));
  if (Node == nullptr) {
    *Error = TextPathOutOfMemory;
    return nullptr;
  }
  SetNodeHeader(Node, FilePathNode::Type, FilePathNode::SubType, static_cast<UINT16>(NodeSize));
  for (UINTN Index = 0; Index < Length; Index++) {
    WriteU16(Node, FilePathNode::PathName + 2 * Index, Text[Index]);
  }
  WriteU16(Node, FilePathNode::PathName + 2 * Length, 0);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(Node);
}

UINT8 *Fail(PathBuilder *Path, TextPathErrorInfo *Info, TextPathError Error, UINTN Index,
            UINTN Offset) {
  if (Path->Bytes != nullptr) {
    PoolFree(Path->Bytes);
  }
  if (Info != nullptr) {
    Info->Error = Error;
    Info->NodeIndex = Index;
    Info->TextOffset = Offset;
  }
  return nullptr;
}

UINT8 *Succeed(PathBuilder *Path, UINTN *Size, TextPathErrorInfo *Info) {
  if (Size != nullptr) {
    *Size = Path->Size;
  }
  if (Info != nullptr) {
    Info->Error = TextPathOk;
    Info->NodeIndex = 0;
    Info->TextOffset = 0;
  }
  return Path->Bytes;
}

// Appends the node for one segment; returns the error, TextPathOk on success.
TextPathError AppendSegment(const FromTextTables *Tables, PathBuilder *Path, const CHAR16 *Text,
                            UINTN Length) {
  TextPathError Error = TextPathOk;
  EFI_DEVICE_PATH_PROTOCOL *Node = ParseSegment(Tables, Text, Length, &Error);
  if (Node == nullptr) {
    return Error;
  }
  BOOLEAN Appended = Append(Path, Node, NodeLength(Node));
  PoolFree(Node);
  return Appended ? TextPathOk : TextPathOutOfMemory;
}

UINTN CheckedLength(const CHAR16 *Text) {
  return Text == nullptr ? 0 : WideLengthBounded(Text, MaxTextLength + 1);
}

}  // namespace

UINT8 *DevicePathFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info) {
  PathBuilder Path = {};
  UINTN Length = CheckedLength(Text);
  if (Length > MaxTextLength) {
    return Fail(&Path, Info, TextPathTooLong, 0, 0);
  }
  UINTN Index = 0;
  UINTN Position = 0;
  for (;;) {
    UINTN Start = Position;
    UINTN Depth = 0;
    for (; Position < Length; Position++) {
      CHAR16 Ch = Text[Position];
      if (Ch == u'(') {
        Depth++;
      } else if (Ch == u')') {
        if (Depth == 0) {
          return Fail(&Path, Info, TextPathUnbalanced, Index, Start);
        }
        Depth--;
      } else if (Depth == 0 && (Ch == u'/' || Ch == u',')) {
        break;
      }
    }
    if (Depth != 0) {
      return Fail(&Path, Info, TextPathUnbalanced, Index, Start);
    }
    if (Position > Start) {
      TextPathError Error = AppendSegment(Tables, &Path, Text + Start, Position - Start);
      if (Error != TextPathOk) {
        return Fail(&Path, Info, Error, Index, Start);
      }
      Index++;
    }
    if (Position == Length) {
      break;
    }
    if (Text[Position] == u',') {
      if (!AppendEnd(&Path, EndInstanceSubType)) {
        return Fail(&Path, Info, TextPathOutOfMemory, Index, Position);
      }
      Index++;
    }
    Position++;
  }
  if (!AppendEnd(&Path, EndEntireSubType)) {
    return Fail(&Path, Info, TextPathOutOfMemory, Index, Position);
  }
  return Succeed(&Path, Size, Info);
}

UINT8 *DeviceNodeFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info) {
  PathBuilder Path = {};
  UINTN Length = CheckedLength(Text);
  if (Length > MaxTextLength) {
    return Fail(&Path, Info, TextPathTooLong, 0, 0);
  }
  // "," is the text of the end-of-instance node, as the to-text side writes it.
  if (Length == 1 && Text[0] == u',') {
    if (!AppendEnd(&Path, EndInstanceSubType)) {
      return Fail(&Path, Info, TextPathOutOfMemory, 0, 0);
    }
    return Succeed(&Path, Size, Info);
  }
  UINTN Depth = 0;
  for (UINTN Position = 0; Position < Length; Position++) {
    if (Text[Position] == u'(') {
      Depth++;
    } else if (Text[Position] == u')') {
      if (Depth == 0) {
        return Fail(&Path, Info, TextPathUnbalanced, 0, 0);
      }
      Depth--;
    }
  }
  if (Depth != 0) {
    return Fail(&Path, Info, TextPathUnbalanced, 0, 0);
  }
  TextPathError Error = TextPathOk;
  EFI_DEVICE_PATH_PROTOCOL *Node = ParseSegment(Tables, Text, Length, &Error);
  if (Node == nullptr) {
    return Fail(&Path, Info, Error, 0, 0);
  }
  Path.Bytes = reinterpret_cast<UINT8 *>(Node);
  Path.Size = NodeLength(Node);
  return Succeed(&Path, Size, Info);
}

const CHAR8 *TextPathErrorText(TextPathError Error) {
  switch (Error) {
    case TextPathOk:
      return "no error";
    case TextPathTooLong:
      return "text is longer than 1,000,000 characters";
    case TextPathUnbalanced:
      return "unbalanced parentheses";
    case TextPathTrailingText:
      return "text after the node's closing parenthesis";
    case TextPathUnknownKeyword:
      return "unknown node keyword";
    case TextPathNodeRefused:
      return "the node's parameters could not be turned into a node";
    case TextPathNodeTooLong:
      return "file path node would be longer than 65,535 bytes";
    case TextPathOutOfMemory:
      return "out of memory";
  }
  return "unknown error";
}
