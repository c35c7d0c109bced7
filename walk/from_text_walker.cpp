#include "walk/from_text_walker.h"

#include "devpath/records.h"
#include "notifier/pool.h"
#include "text/format.h"
#include "text/scan.h"
#include "walk/keyword_index.h"

const FromTextTables HostFromTextTables = {NodeFromTextTable};

namespace {

const CHAR16 EmptyText[] = {0};

// Node text is UTF-16LE and so is a file path node's name: on these
// little-endian targets a character's bytes in memory are already the node's.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "text and nodes share a byte order");

// A growing binary path in one pool block. Capacity at least doubles, so
// appending n nodes costs O(n). Its sizes are those of a block that exists, far
// below 2^63, so neither a sum with a node's size nor the doubling can wrap.
struct PathBuilder {
  UINT8 *Bytes;
  UINTN Size;
  UINTN Capacity;
};

// Room for most boot and console paths, and the parameter text of their
// nodes, in the first block.
constexpr UINTN InitialPathCapacity = 256;

// Makes room for Extra bytes after the path; FALSE (the path unchanged) when
// the pool is exhausted.
BOOLEAN Reserve(PathBuilder *Path, UINTN Extra) {
  if (Path->Capacity - Path->Size >= Extra) {
    return TRUE;
  }
  UINTN NewCapacity = Path->Capacity == 0 ? InitialPathCapacity : 2 * Path->Capacity;
  if (NewCapacity - Path->Size < Extra) {
    NewCapacity = Path->Size + Extra;
  }
  UINT8 *Grown = static_cast<UINT8 *>(PoolAllocate(NewCapacity));
  if (Grown == nullptr) {
    return FALSE;
  }
  if (Path->Bytes != nullptr) {
    CopyBytes(Grown, Path->Bytes, Path->Size);
    PoolFree(Path->Bytes);
  }
  Path->Bytes = Grown;
  Path->Capacity = NewCapacity;
  return TRUE;
}

BOOLEAN AppendEnd(PathBuilder *Path, UINT8 SubType) {
  if (!Reserve(Path, NodeHeaderSize)) {
    return FALSE;
  }
  SetNodeHeader(Path->Bytes + Path->Size, EndDevicePath, SubType, NodeHeaderSize);
  Path->Size += NodeHeaderSize;
  return TRUE;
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

NodeFromTextParser FindParser(const FromTextTables *Tables, const CHAR16 *Keyword, UINTN Length) {
  if (Tables->Parsers == NodeFromTextTable) {
    const NodeFromTextEntry *Row = IndexedRow(&NodeFromTextIndex, NodeFromTextTable, Keyword, Length);
    return Row != nullptr && SameKeyword(Row->Keyword, Keyword, Length) ? Row->Parser : nullptr;
  }
  for (const NodeFromTextEntry *Row = Tables->Parsers; Row->Keyword != nullptr; Row++) {
    if (SameKeyword(Row->Keyword, Keyword, Length)) {
      return Row->Parser;
    }
  }
  return nullptr;
}

// One node's text, Text[Start, End): End is the '/' or ',' outside parentheses
// that ends it, or the NUL (for a single node, only the NUL). Close is the ')'
// that closes its first '(', or Start when it has none.
struct NodeText {
  UINTN Start;
  UINTN End;
  UINTN Close;
};

// Finds where the node text beginning at Node->Start ends, checking its
// parentheses on the way. A node text is at most MaxTextLength characters:
// one longer is refused once that many have been read, whatever follows.
// Without Separators, only the NUL ends it.
TextPathError ScanNodeText(const CHAR16 *Text, BOOLEAN Separators, NodeText *Node) {
  UINTN Position = Node->Start;
  UINTN Depth = 0;
  Node->Close = Node->Start;
  for (;; Position++) {
    CHAR16 Ch = Text[Position];
    // Every character that means something here is at most '/'.
    if (Ch > u'/') {
      continue;
    }
    if (Position - Node->Start > MaxTextLength) {
      return TextPathTooLong;
    }
    if (Ch == 0) {
      break;
    }
    if (Ch == u'(') {
      Depth++;
    } else if (Ch == u')') {
      if (Depth == 0) {
        return TextPathUnbalanced;
      }
      if (--Depth == 0 && Node->Close == Node->Start) {
        Node->Close = Position;
      }
    } else if (Separators && Depth == 0 && (Ch == u'/' || Ch == u',')) {
      break;
    }
  }
  if (Depth != 0) {
    return TextPathUnbalanced;
  }
  Node->End = Position;
  return TextPathOk;
}

// A file path node for Length characters: its header, the characters and a
// NUL. Zero when it would exceed the largest node.
UINTN FilePathNodeSize(UINTN Length) {
  UINTN Size = FilePathNode::PathName + (Length + 1) * sizeof(CHAR16);
  return Size > MaxNodeLength ? 0 : Size;
}

void WriteFilePathNode(UINT8 *Node, UINTN NodeSize, const CHAR16 *Text, UINTN Length) {
  SetNodeHeader(Node, FilePathNode::Type, FilePathNode::SubType, static_cast<UINT16>(NodeSize));
  CopyBytes(Node + FilePathNode::PathName, Text, Length * sizeof(CHAR16));
  WriteU16(Node, FilePathNode::PathName + Length * sizeof(CHAR16), 0);
}

// How a node text reads: a keyword and its parameters, or a bare file path.
struct NodeForm {
  NodeFromTextParser Parser;  // null for a file path
  const CHAR16 *Params;       // the text between the parentheses
  UINTN ParamLength;
};

// Reads the form of the scanned node text Text[Node.Start, Node.End).
TextPathError ReadNodeForm(const FromTextTables *Tables, const CHAR16 *Text, const NodeText &Node,
                           NodeForm *Form) {
  const CHAR16 *Start = Text + Node.Start;
  UINTN KeywordLength = 0;
  while (IsKeywordCharacter(Start[KeywordLength])) {
    KeywordLength++;
  }
  Form->Parser = nullptr;
  if (KeywordLength == 0 || Start[KeywordLength] != u'(') {
    return TextPathOk;
  }
  // Keyword(parameters): the '(' after the keyword must close at the end.
  if (Node.Close + 1 != Node.End) {
    return TextPathTrailingText;
  }
  Form->Parser = FindParser(Tables, Start, KeywordLength);
  if (Form->Parser == nullptr) {
    return TextPathUnknownKeyword;
  }
  Form->Params = Start + KeywordLength + 1;
  Form->ParamLength = Node.Close - Node.Start - KeywordLength - 1;
  return TextPathOk;
}

// Runs the parser on a copy of the parameters in Scratch, which holds
// ParamLength + 1 characters; the parser may cut the copy up.
EFI_DEVICE_PATH_PROTOCOL *RunParser(const NodeForm &Form, CHAR16 *Scratch, TextPathError *Error) {
  CopyBytes(Scratch, Form.Params, Form.ParamLength * sizeof(CHAR16));
  Scratch[Form.ParamLength] = 0;
  EFI_DEVICE_PATH_PROTOCOL *Node = Form.Parser(Scratch);
  if (Node == nullptr) {
    *Error = TextPathNodeRefused;
  } else if (NodeLength(Node) < NodeHeaderSize) {
    PoolFree(Node);
    Node = nullptr;
    *Error = TextPathNodeRefused;
  }
  return Node;
}

// Appends the node for the scanned node text; returns the error, TextPathOk on
// success. The parameters are copied into the path block past its end, which
// the node then overwrites: the path needs no block of its own for them.
TextPathError AppendNode(const FromTextTables *Tables, PathBuilder *Path, const CHAR16 *Text,
                         const NodeText &Node) {
  NodeForm Form;
  TextPathError Error = ReadNodeForm(Tables, Text, Node, &Form);
  if (Error != TextPathOk) {
    return Error;
  }
  if (Form.Parser == nullptr) {
    UINTN Length = Node.End - Node.Start;
    UINTN NodeSize = FilePathNodeSize(Length);
    if (NodeSize == 0) {
      return TextPathNodeTooLong;
    }
    if (!Reserve(Path, NodeSize)) {
      return TextPathOutOfMemory;
    }
    WriteFilePathNode(Path->Bytes + Path->Size, NodeSize, Text + Node.Start, Length);
    Path->Size += NodeSize;
    return TextPathOk;
  }
  // One byte more than the characters need, to start them on an even address.
  if (!Reserve(Path, (Form.ParamLength + 1) * sizeof(CHAR16) + 1)) {
    return TextPathOutOfMemory;
  }
  UINTN ScratchAddress = reinterpret_cast<UINTN>(Path->Bytes + Path->Size + 1) & ~UINTN(1);
  EFI_DEVICE_PATH_PROTOCOL *Parsed = RunParser(Form, reinterpret_cast<CHAR16 *>(ScratchAddress), &Error);
  if (Parsed == nullptr) {
    return Error;
  }
  UINTN Length = NodeLength(Parsed);
  BOOLEAN Appended = Reserve(Path, Length);
  if (Appended) {
    CopyBytes(Path->Bytes + Path->Size, Parsed, Length);
    Path->Size += Length;
  }
  PoolFree(Parsed);
  return Appended ? TextPathOk : TextPathOutOfMemory;
}

UINT8 *Fail(UINT8 *Result, TextPathErrorInfo *Info, TextPathError Error, UINTN Index,
            UINTN Offset) {
  if (Result != nullptr) {
    PoolFree(Result);
  }
  if (Info != nullptr) {
    Info->Error = Error;
    Info->NodeIndex = Index;
    Info->TextOffset = Offset;
  }
  return nullptr;
}

UINT8 *Succeed(UINT8 *Result, UINTN Size, UINTN *SizeOut, TextPathErrorInfo *Info) {
  if (SizeOut != nullptr) {
    *SizeOut = Size;
  }
  if (Info != nullptr) {
    Info->Error = TextPathOk;
    Info->NodeIndex = 0;
    Info->TextOffset = 0;
  }
  return Result;
}

}  // namespace

UINT8 *DevicePathFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info) {
  if (Text == nullptr) {
    Text = EmptyText;
  }
  PathBuilder Path = {};
  UINTN Index = 0;
  NodeText Node = {};
  for (;;) {
    TextPathError Error = ScanNodeText(Text, TRUE, &Node);
    if (Error != TextPathOk) {
      return Fail(Path.Bytes, Info, Error, Index, Node.Start);
    }
    if (Node.End > Node.Start) {
      Error = AppendNode(Tables, &Path, Text, Node);
      if (Error != TextPathOk) {
        return Fail(Path.Bytes, Info, Error, Index, Node.Start);
      }
      Index++;
    }
    if (Text[Node.End] == 0) {
      break;
    }
    if (Text[Node.End] == u',') {
      if (!AppendEnd(&Path, EndInstanceSubType)) {
        return Fail(Path.Bytes, Info, TextPathOutOfMemory, Index, Node.End);
      }
      Index++;
    }
    Node.Start = Node.End + 1;
  }
  if (!AppendEnd(&Path, EndEntireSubType)) {
    return Fail(Path.Bytes, Info, TextPathOutOfMemory, Index, Node.End);
  }
  return Succeed(Path.Bytes, Path.Size, Size, Info);
}

UINT8 *DeviceNodeFromText(const FromTextTables *Tables, const CHAR16 *Text, UINTN *Size,
                          TextPathErrorInfo *Info) {
  if (Text == nullptr) {
    Text = EmptyText;
  }
  // The whole text is the node's: its length is checked before anything else.
  UINTN Length = WideLengthBounded(Text, MaxTextLength + 1);
  if (Length > MaxTextLength) {
    return Fail(nullptr, Info, TextPathTooLong, 0, 0);
  }
  UINT8 *Result;
  // "," is the text of the end-of-instance node, as the to-text side writes it.
  if (Length == 1 && Text[0] == u',') {
    Result = static_cast<UINT8 *>(PoolAllocate(NodeHeaderSize));
    if (Result == nullptr) {
      return Fail(nullptr, Info, TextPathOutOfMemory, 0, 0);
    }
    SetNodeHeader(Result, EndDevicePath, EndInstanceSubType, NodeHeaderSize);
    return Succeed(Result, NodeHeaderSize, Size, Info);
  }
  NodeText Node = {};
  NodeForm Form = {};
  TextPathError Error = ScanNodeText(Text, FALSE, &Node);
  if (Error == TextPathOk) {
    Error = ReadNodeForm(Tables, Text, Node, &Form);
  }
  if (Error != TextPathOk) {
    return Fail(nullptr, Info, Error, 0, 0);
  }
  if (Form.Parser == nullptr) {
    UINTN NodeSize = FilePathNodeSize(Length);
    if (NodeSize == 0) {
      return Fail(nullptr, Info, TextPathNodeTooLong, 0, 0);
    }
    Result = static_cast<UINT8 *>(PoolAllocate(NodeSize));
    if (Result == nullptr) {
      return Fail(nullptr, Info, TextPathOutOfMemory, 0, 0);
    }
    WriteFilePathNode(Result, NodeSize, Text, Length);
    return Succeed(Result, NodeSize, Size, Info);
  }
  CHAR16 *Scratch = static_cast<CHAR16 *>(PoolAllocate((Form.ParamLength + 1) * sizeof(CHAR16)));
  if (Scratch == nullptr) {
    return Fail(nullptr, Info, TextPathOutOfMemory, 0, 0);
  }
  Result = reinterpret_cast<UINT8 *>(RunParser(Form, Scratch, &Error));
  PoolFree(Scratch);
  if (Result == nullptr) {
    return Fail(nullptr, Info, Error, 0, 0);
  }
  return Succeed(Result, NodeLength(Result), Size, Info);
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
