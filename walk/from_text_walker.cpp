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

// Moves the path to a block with room for Extra bytes after it; FALSE (the
// path unchanged) when the pool is exhausted.
BOOLEAN Grow(PathBuilder *Path, UINTN Extra) {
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

// Makes room for Extra bytes after the path; FALSE (the path unchanged) when
// the pool is exhausted.
inline BOOLEAN Reserve(PathBuilder *Path, UINTN Extra) {
  return Path->Capacity - Path->Size >= Extra || Grow(Path, Extra);
}

// Copies Length bytes between blocks that do not overlap: whole 8-byte words,
// the last one ending at the last byte (overlapping the word before), so that
// a short node or parameter text costs a few moves. Inlined, with the scan and
// the keyword lookup below, into the one loop of DevicePathFromText: the calls
// cost more than these bodies.
[[gnu::always_inline]] inline void CopyApart(UINT8 *To, const UINT8 *From, UINTN Length) {
  UINT64 Word;
  UINT32 Half;
  if (Length >= 8) {
    // Up to 16 bytes, as most nodes and parameter texts are: the first word
    // and the last.
    if (Length <= 16) {
      UINT64 Last;
      __builtin_memcpy(&Word, From, 8);
      __builtin_memcpy(&Last, From + Length - 8, 8);
      __builtin_memcpy(To, &Word, 8);
      __builtin_memcpy(To + Length - 8, &Last, 8);
      return;
    }
    // Longer: two words a step, then the last two words (overlapping the
    // step before).
    UINT64 Second;
    for (UINTN Offset = 0; Offset < Length - 16; Offset += 16) {
      __builtin_memcpy(&Word, From + Offset, 8);
      __builtin_memcpy(&Second, From + Offset + 8, 8);
      __builtin_memcpy(To + Offset, &Word, 8);
      __builtin_memcpy(To + Offset + 8, &Second, 8);
    }
    __builtin_memcpy(&Word, From + Length - 16, 8);
    __builtin_memcpy(&Second, From + Length - 8, 8);
    __builtin_memcpy(To + Length - 16, &Word, 8);
    __builtin_memcpy(To + Length - 8, &Second, 8);
  } else if (Length >= 4) {
    __builtin_memcpy(&Half, From, 4);
    __builtin_memcpy(To, &Half, 4);
    __builtin_memcpy(&Half, From + Length - 4, 4);
    __builtin_memcpy(To + Length - 4, &Half, 4);
  } else {
    for (UINTN Offset = 0; Offset < Length; Offset++) {
      To[Offset] = From[Offset];
    }
  }
}

BOOLEAN AppendEnd(PathBuilder *Path, UINT8 SubType) {
  if (!Reserve(Path, NodeHeaderSize)) {
    return FALSE;
  }
  SetNodeHeader(Path->Bytes + Path->Size, EndDevicePath, SubType, NodeHeaderSize);
  Path->Size += NodeHeaderSize;
  return TRUE;
}

BOOLEAN SameKeyword(const CHAR16 *Keyword, const CHAR16 *Text, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    if (Keyword[Index] != Text[Index]) {
      return FALSE;
    }
  }
  return Keyword[Length] == 0;
}

// The row of the host build's table whose keyword is Keyword[0, Length), or
// null; null for any other table.
[[gnu::always_inline]] inline const NodeFromTextEntry *HostRow(const FromTextTables *Tables,
                                                               const CHAR16 *Keyword,
                                                               UINTN Length) {
  if (Tables->Parsers != NodeFromTextTable) {
    return nullptr;
  }
  return IndexedRow(&NodeFromTextIndex, NodeFromTextTable, Keyword, Length);
}

const NodeFromTextEntry *SearchedRow(const FromTextTables *Tables, const CHAR16 *Keyword,
                                     UINTN Length) {
  for (const NodeFromTextEntry *Row = Tables->Parsers; Row->Keyword != nullptr; Row++) {
    if (SameKeyword(Row->Keyword, Keyword, Length)) {
      return Row;
    }
  }
  return nullptr;
}

BOOLEAN AllKeywordCharacters(const CHAR16 *Text, UINTN Length) {
  for (UINTN Index = 0; Index < Length; Index++) {
    if (!IsKeywordCharacter(Text[Index])) {
      return FALSE;
    }
  }
  return TRUE;
}

constexpr UINTN NoPosition = ~UINTN(0);

// One node's text, Text[Start, End): End is the '/' or ',' outside parentheses
// that ends it, or the NUL (for a single node, only the NUL). Open is its first
// '(' and Close the ')' that closes it (NoPosition when it has none).
struct NodeText {
  UINTN Start;
  UINTN End;
  UINTN Open;
  UINTN Close;
};

// The characters the scan acts on, one bit each: NUL, '(', ')', ',' and '/'.
constexpr UINT64 ScanStops = (UINT64(1) << 0) | (UINT64(1) << u'(') | (UINT64(1) << u')') |
                             (UINT64(1) << u',') | (UINT64(1) << u'/');

// The first character from Scan that is Limit or below; the NUL ends any text,
// so one is found. Four characters a step, each read only when the one before
// it was above Limit and so no NUL: the scan never reads past the text. One
// branch a character and one jump every four, where a plain loop takes two.
[[gnu::always_inline]] inline const CHAR16 *SkipAbove(const CHAR16 *Scan, CHAR16 Limit) {
  for (;; Scan += 4) {
    if (Scan[0] <= Limit) {
      return Scan;
    }
    if (Scan[1] <= Limit) {
      return Scan + 1;
    }
    if (Scan[2] <= Limit) {
      return Scan + 2;
    }
    if (Scan[3] <= Limit) {
      return Scan + 3;
    }
  }
}

// Finds where the node text beginning at Node->Start ends, checking its
// parentheses on the way. A node text is at most MaxTextLength characters:
// one longer is refused as too long, whatever its characters past the limit.
// Without Separators, only the NUL ends it.
[[gnu::always_inline]] inline TextPathError ScanNodeText(const CHAR16 *Text, BOOLEAN Separators,
                                                    NodeText *Node) {
  const CHAR16 *Start = Text + Node->Start;
  const CHAR16 *Scan = Start;
  Node->Open = NoPosition;
  Node->Close = NoPosition;
  CHAR16 Ch;
  for (;; Scan++) {
    // Outside parentheses: characters above '/' are none of the stops.
    Scan = SkipAbove(Scan, u'/');
    Ch = *Scan;
    if (((ScanStops >> Ch) & 1) == 0) {
      continue;
    }
    // The limit is checked where the scan ends or refuses: the characters
    // before that change nothing else.
    if (Ch == u'(') {
      if (Node->Open == NoPosition) {
        Node->Open = static_cast<UINTN>(Scan - Text);
      }
      // Inside parentheses only '(', ')' and the NUL matter, and every
      // character above ')' is none of them.
      UINTN Depth = 1;
      for (;;) {
        Scan = SkipAbove(Scan + 1, u')');
        Ch = *Scan;
        if (Ch == u')') {
          if (--Depth == 0) {
            break;
          }
        } else if (Ch == u'(') {
          Depth++;
        } else if (Ch == 0) {
          return static_cast<UINTN>(Scan - Start) > MaxTextLength ? TextPathTooLong
                                                                   : TextPathUnbalanced;
        }
      }
      if (Node->Close == NoPosition) {
        Node->Close = static_cast<UINTN>(Scan - Text);
      }
    } else if (Ch == u')') {
      return static_cast<UINTN>(Scan - Start) > MaxTextLength ? TextPathTooLong
                                                               : TextPathUnbalanced;
    } else if (Ch == 0 || Separators) {
      break;
    }
  }
  if (static_cast<UINTN>(Scan - Start) > MaxTextLength) {
    return TextPathTooLong;
  }
  Node->End = static_cast<UINTN>(Scan - Text);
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
  CopyApart(Node + FilePathNode::PathName, reinterpret_cast<const UINT8 *>(Text),
            Length * sizeof(CHAR16));
  WriteU16(Node, FilePathNode::PathName + Length * sizeof(CHAR16), 0);
}

// How a node text reads: a keyword and its parameters, or a bare file path.
struct NodeForm {
  NodeFromTextParser Parser;  // null for a file path
  const FixedNodeForm *Fixed;  // the parser's fixed form (host table only), or null
  const CHAR16 *Params;       // the text between the parentheses
  UINTN ParamLength;
};

// Reads the form of the scanned node text Text[Node.Start, Node.End).
[[gnu::always_inline]] inline TextPathError ReadNodeForm(const FromTextTables *Tables,
                                                    const CHAR16 *Text, const NodeText &Node,
                                                    NodeForm *Form) {
  Form->Parser = nullptr;
  if (Node.Open == NoPosition || Node.Open == Node.Start) {
    return TextPathOk;
  }
  // Keyword(parameters): a keyword of keyword characters (as every keyword of
  // the host table is), and the '(' after it closing at the end.
  const CHAR16 *Keyword = Text + Node.Start;
  UINTN KeywordLength = Node.Open - Node.Start;
  const NodeFromTextEntry *Row = HostRow(Tables, Keyword, KeywordLength);
  if (Row == nullptr && !AllKeywordCharacters(Keyword, KeywordLength)) {
    return TextPathOk;
  }
  if (Node.Close + 1 != Node.End) {
    return TextPathTrailingText;
  }
  if (Row == nullptr && Tables->Parsers != NodeFromTextTable) {
    Row = SearchedRow(Tables, Keyword, KeywordLength);
  }
  if (Row == nullptr) {
    return TextPathUnknownKeyword;
  }
  Form->Parser = Row->Parser;
  // Rows of other tables come from SearchedRow; a host row has its form.
  Form->Fixed = Tables->Parsers == NodeFromTextTable
                    ? IndexedFixedForm(&NodeFromTextIndex, NodeFromTextTable, Row)
                    : nullptr;
  Form->Params = Text + Node.Open + 1;
  Form->ParamLength = Node.Close - Node.Open - 1;
  return TextPathOk;
}

// Copies the parameters to Scratch, an even address with room for
// ParamLength + 1 characters, and ends them with a NUL.
[[gnu::always_inline]] inline void CopyParams(const NodeForm &Form, CHAR16 *Scratch) {
  CopyApart(reinterpret_cast<UINT8 *>(Scratch), reinterpret_cast<const UINT8 *>(Form.Params),
            Form.ParamLength * sizeof(CHAR16));
  Scratch[Form.ParamLength] = 0;
}

// Runs the parser on a copy of the parameters in Scratch, which holds
// ParamLength + 1 characters; the parser may cut the copy up.
[[gnu::always_inline]] inline EFI_DEVICE_PATH_PROTOCOL *RunParser(const NodeForm &Form,
                                                                  CHAR16 *Scratch,
                                                                  TextPathError *Error) {
  CopyParams(Form, Scratch);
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

// Appends the node of a keyword with a fixed form: the node is made where the
// path ends, the parameters copied past it, so that neither needs a block of
// its own nor the node a copy. The same bytes as the parser's node.
[[gnu::always_inline]] inline TextPathError AppendFixedNode(PathBuilder *Path,
                                                            const NodeForm &Form) {
  const FixedNodeForm &Fixed = *Form.Fixed;
  // One byte more than the characters need, to start them on an even address.
  if (!Reserve(Path, Fixed.Size + (Form.ParamLength + 1) * sizeof(CHAR16) + 1)) {
    return TextPathOutOfMemory;
  }
  UINT8 *Node = Path->Bytes + Path->Size;
  UINTN ScratchAddress = reinterpret_cast<UINTN>(Node + Fixed.Size + 1) & ~UINTN(1);
  CopyParams(Form, reinterpret_cast<CHAR16 *>(ScratchAddress));
  Fixed.Write(reinterpret_cast<CHAR16 *>(ScratchAddress), Node);
  Path->Size += Fixed.Size;
  return TextPathOk;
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
  if (Form.Fixed != nullptr) {
    return AppendFixedNode(Path, Form);
  }
  // One byte more than the characters need, to start them on an even address.
  if (!Reserve(Path, (Form.ParamLength + 1) * sizeof(CHAR16) + 1)) {
    return TextPathOutOfMemory;
  }
  UINTN ScratchAddress = reinterpret_cast<UINTN>(Path->Bytes + Path->Size + 1) & ~UINTN(1);
  EFI_DEVICE_PATH_PROTOCOL *Parsed =
      RunParser(Form, reinterpret_cast<CHAR16 *>(ScratchAddress), &Error);
  if (Parsed == nullptr) {
    return Error;
  }
  UINTN Length = NodeLength(Parsed);
  BOOLEAN Appended = Reserve(Path, Length);
  if (Appended) {
    CopyApart(Path->Bytes + Path->Size, reinterpret_cast<const UINT8 *>(Parsed), Length);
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
