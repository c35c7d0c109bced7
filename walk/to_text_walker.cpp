#include "walk/to_text_walker.h"

#include "notifier/pool.h"
#include "walk/node_checks.h"

const ToTextTables HostToTextTables = {NodeToTextTable, NodeTypeNameTable};

namespace {

// Characters reserved per byte of input: enough for the common paths, so that
// a path's text is rarely copied while it grows (a vendor node's data takes
// two characters a byte, most other nodes fewer), without zeroing much more
// block than the text needs.
constexpr UINTN ReservedCharactersPerByte = 2;
constexpr UINTN ReservedCharactersExtra = 32;

// The room a reserve leaves never exceeds MaxTextLength characters: the text
// buffer refuses to print into a larger room, so a bigger block would make
// every append of a long path fail.
inline UINTN RoomFor(UINTN InputBytes) {
  if (InputBytes >= (MaxTextLength - ReservedCharactersExtra) / ReservedCharactersPerByte) {
    return MaxTextLength;
  }
  return InputBytes * ReservedCharactersPerByte + ReservedCharactersExtra;
}

// Fails the record as TextBufferAppend does, freeing the text held.
void FailRecord(TextBuffer *Buffer) {
  if (Buffer->Text != nullptr) {
    PoolFree(Buffer->Text);
  }
  Buffer->Text = nullptr;
  Buffer->Length = 0;
  Buffer->AllocatedBytes = TextBufferFailedBytes;
}

// TRUE when Count more characters and the NUL fit the block as it stands.
inline BOOLEAN RoomInPlace(const TextBuffer *Buffer, UINTN Count) {
  return Buffer->Text != nullptr && (Buffer->Length + Count + 1) * sizeof(CHAR16) <= Buffer->AllocatedBytes;
}

// KeepRoom makes sure the block has room for the text of the next NodeBytes of
// input, and when it must grow, grows it at once for the RestBytes still to
// come (within the room limit above). Without this, a text longer than one
// reserve would grow by the text buffer's rule, a little more than the piece
// at hand each time, and be copied again every few pieces. The block stays
// zero-filled after the text. FALSE (the record failed) when the block cannot
// grow.
__attribute__((noinline)) BOOLEAN GrowFor(TextBuffer *Buffer, UINTN RestBytes) {
  const UINTN Bytes = (Buffer->Length + RoomFor(RestBytes)) * sizeof(CHAR16);
  VOID *Block = PoolReallocate(Buffer->Length * sizeof(CHAR16), Bytes, Buffer->Text);
  if (Block == nullptr) {
    FailRecord(Buffer);
    return FALSE;
  }
  Buffer->Text = static_cast<CHAR16 *>(Block);
  Buffer->AllocatedBytes = Bytes;
  return TRUE;
}

// A reserve counts the NUL among its characters, as GrowFor sizes it, so a
// block just reserved for a node passes the test for that node.
inline BOOLEAN KeepRoom(TextBuffer *Buffer, UINTN NodeBytes, UINTN RestBytes) {
  return RoomInPlace(Buffer, RoomFor(NodeBytes) - 1) || GrowFor(Buffer, RestBytes);
}

// The first row of Rows for (Type, SubType), or null.
__attribute__((noinline)) NodeToTextHandler ScanHandlers(const NodeToTextEntry *Rows, UINT8 Type,
                                                         UINT8 SubType) {
  for (const NodeToTextEntry *Row = Rows; Row->Handler != nullptr; Row++) {
    if (Row->Type == Type && Row->SubType == SubType) {
      return Row->Handler;
    }
  }
  return nullptr;
}

// Kind: the row of the node's kind in the host table (NodeHandlerRow). The
// host table holds each kind once, so the row it holds for the kind is the
// one a scan from the first row would find; any other table is scanned.
inline NodeToTextHandler FindHandler(const NodeToTextEntry *Rows, UINT8 Type, UINT8 SubType,
                                     UINTN Kind) {
  if (Rows == NodeToTextTable) {
    const NodeToTextEntry &Row = Rows[Kind];
    // Always TRUE for the host table as built; kept so that a host table whose
    // rows drift from the kinds' order falls back to the scan, not a wrong handler.
    if (Row.Type == Type && Row.SubType == SubType && Row.Handler != nullptr) {
      return Row.Handler;
    }
  }
  return ScanHandlers(Rows, Type, SubType);
}

const CHAR16 *FindFamilyName(const NodeTypeNameEntry *Rows, UINT8 Type) {
  for (const NodeTypeNameEntry *Row = Rows; Row->Name != nullptr; Row++) {
    if (Row->Type == Type) {
      return Row->Name;
    }
  }
  return nullptr;
}

// Characters that fit are written in place, keeping the record's rules
// (Text[Length] NUL, zeros after it); otherwise the piece goes through
// TextBufferAppend and its growth rule. The reserve makes the in-place case the
// usual one, and it spares the walker's one-character separators and the
// generic form's hex digits a trip through the format engine.
inline void AppendCharacter(TextBuffer *Buffer, CHAR16 Character) {
  if (!RoomInPlace(Buffer, 1)) {
    const CHAR16 Piece[2] = {Character, 0};
    TextBufferAppend(Buffer, u"%s", static_cast<const CHAR16 *>(Piece));
    return;
  }
  Buffer->Text[Buffer->Length++] = Character;
  Buffer->Text[Buffer->Length] = 0;
}

constexpr CHAR16 HexDigits[] = u"0123456789ABCDEF";

// The generic form, which the generic from-text keywords read back into the
// same bytes: Family(SubType,HEX) or Path(Type,SubType,HEX), numbers in decimal,
// the body as two upper-case hex digits a byte in stored order, and no data
// part for a node that is only a header.
void AppendGenericNode(TextBuffer *Buffer, const ToTextTables *Tables,
                       const EFI_DEVICE_PATH_PROTOCOL *Node) {
  const CHAR16 *Family = FindFamilyName(Tables->FamilyNames, NodeType(Node));
  if (Family != nullptr) {
    TextBufferAppend(Buffer, u"%s(%d", Family, NodeSubType(Node));
  } else {
    TextBufferAppend(Buffer, u"Path(%d,%d", NodeType(Node), NodeSubType(Node));
  }
  UINTN Length = NodeLength(Node);
  if (Length > NodeHeaderSize) {
    AppendCharacter(Buffer, u',');
    for (UINTN Offset = NodeHeaderSize; Offset < Length; Offset++) {
      const UINT8 Byte = ReadU8(Node, Offset);
      if (RoomInPlace(Buffer, 2)) {
        Buffer->Text[Buffer->Length] = HexDigits[Byte >> 4];
        Buffer->Text[Buffer->Length + 1] = HexDigits[Byte & 0xF];
        Buffer->Length += 2;
        Buffer->Text[Buffer->Length] = 0;
      } else {
        TextBufferAppend(Buffer, u"%02x", Byte);
      }
    }
  }
  AppendCharacter(Buffer, u')');
}

__attribute__((always_inline)) inline void AppendNode(TextBuffer *Buffer, const ToTextTables *Tables,
                                                      const EFI_DEVICE_PATH_PROTOCOL *Node,
                                                      BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts, BOOLEAN InPath) {
  // A node its handler may not read takes the generic form whatever the
  // table holds, so the table is searched only for a node that passes.
  const UINTN Kind = NodeHandlerRow(Node, DisplayOnly, AllowShortcuts, InPath);
  if (Kind != NoNodeKind) {
    const NodeToTextHandler Handler =
        FindHandler(Tables->Handlers, NodeType(Node), NodeSubType(Node), Kind);
    if (Handler != nullptr) {
      Handler(Buffer, Node, DisplayOnly, AllowShortcuts);
      return;
    }
  }
  AppendGenericNode(Buffer, Tables, Node);
}

// Checks the header of the node at Offset of an input of Size bytes.
DevicePathError CheckNode(const UINT8 *Input, UINTN Size, UINTN Offset) {
  if (Size - Offset < NodeHeaderSize) {
    return DevicePathHeaderPastEnd;
  }
  UINTN Length = NodeLength(Input + Offset);
  if (Length < NodeHeaderSize) {
    return DevicePathLengthTooShort;
  }
  if (Length > Size - Offset) {
    return DevicePathLengthPastEnd;
  }
  return DevicePathOk;
}

CHAR16 *Fail(DevicePathErrorInfo *Info, DevicePathError Error, UINTN Index, UINTN Offset) {
  if (Info != nullptr) {
    Info->Error = Error;
    Info->NodeIndex = Index;
    Info->ByteOffset = Offset;
  }
  return nullptr;
}

// Follows the chain from the node at *Offset, number *Index, to the
// end-of-path node. DevicePathOk with *Offset and *Index at that node, or the
// error with them at the node that fails.
inline DevicePathError CheckChain(const UINT8 *Input, UINTN Size, UINTN *Offset, UINTN *Index) {
  for (;;) {
    if (*Offset == Size) {
      return DevicePathNoEnd;
    }
    DevicePathError Error = CheckNode(Input, Size, *Offset);
    if (Error != DevicePathOk) {
      return Error;
    }
    const UINT8 *Node = Input + *Offset;
    if (NodeType(Node) == EndDevicePath && NodeSubType(Node) == EndEntireSubType) {
      return DevicePathOk;
    }
    *Offset += NodeLength(Node);
    ++*Index;
  }
}

// The text was lost at node Index (at Offset), and the nodes before it are
// sound: a chain that fails further on is refused for that, as it would have
// been before any conversion; otherwise the text of node Index is the one
// reported lost. There is no text left to release.
__attribute__((noinline)) CHAR16 *FailOutOfMemory(const UINT8 *Input, UINTN Size,
                                                  DevicePathErrorInfo *Info, UINTN Index, UINTN Offset) {
  UINTN At = Offset;
  UINTN Number = Index;
  const DevicePathError Error = CheckChain(Input, Size, &At, &Number);
  if (Error != DevicePathOk) {
    return Fail(Info, Error, Number, At);
  }
  return Fail(Info, DevicePathOutOfMemory, Index, Offset);
}

// TRUE when the four bytes at Last are an end-of-path node, as the last four
// of a path passed alone are.
inline BOOLEAN IsEndOfPathNode(const UINT8 *Last) {
  return Last[0] == EndDevicePath && Last[1] == EndEntireSubType && ReadU16(Last, 2) == NodeHeaderSize;
}

CHAR16 *Finish(TextBuffer *Buffer, UINTN *TextLength, DevicePathErrorInfo *Info, UINTN Index,
               UINTN Offset) {
  if (Buffer->Text == nullptr) {
    return Fail(Info, DevicePathOutOfMemory, Index, Offset);
  }
  if (TextLength != nullptr) {
    *TextLength = Buffer->Length;
  }
  if (Info != nullptr) {
    Info->Error = DevicePathOk;
    Info->NodeIndex = Index;
    Info->ByteOffset = Offset;
  }
  return Buffer->Text;
}

}  // namespace

CHAR16 *DevicePathToText(const ToTextTables *Tables, const VOID *Path, UINTN Size,
                         BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts, UINTN *TextLength,
                         DevicePathErrorInfo *Info) {
  TextBuffer Buffer = {};
  const UINT8 *Input = static_cast<const UINT8 *>(Path);
  if (Input == nullptr) {
    Size = 0;
  }
  // Nothing is kept from a path that is refused. An input that ends with an
  // end-of-path node, as a path passed alone does, holds its path within the
  // bytes before that node: the text is reserved for those, and each node is
  // checked as it is reached, the text being dropped when one fails. Any other
  // input is checked whole first, to find where its path ends.
  UINTN Offset = 0;
  UINTN Index = 0;
  UINTN EndOffset;
  if (Size >= NodeHeaderSize && IsEndOfPathNode(Input + (Size - NodeHeaderSize))) {
    EndOffset = Size - NodeHeaderSize;
  } else {
    const DevicePathError Error = CheckChain(Input, Size, &Offset, &Index);
    if (Error != DevicePathOk) {
      return Fail(Info, Error, Index, Offset);
    }
    EndOffset = Offset;
    Offset = 0;
    Index = 0;
  }

  if (!KeepRoom(&Buffer, EndOffset, EndOffset)) {
    return FailOutOfMemory(Input, Size, Info, 0, 0);
  }
  BOOLEAN AfterNode = FALSE;
  for (;;) {
    const DevicePathError Error = Offset == Size ? DevicePathNoEnd : CheckNode(Input, Size, Offset);
    if (Error != DevicePathOk) {
      PoolFree(Buffer.Text);
      return Fail(Info, Error, Index, Offset);
    }
    const EFI_DEVICE_PATH_PROTOCOL *Node =
        reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Input + Offset);
    if (NodeType(Node) == EndDevicePath && NodeSubType(Node) == EndEntireSubType) {
      break;
    }
    BOOLEAN EndInstance = NodeType(Node) == EndDevicePath && NodeSubType(Node) == EndInstanceSubType;
    // A node that passed its check starts at or before EndOffset.
    if (!KeepRoom(&Buffer, NodeLength(Node), EndOffset - Offset)) {
      return FailOutOfMemory(Input, Size, Info, Index, Offset);
    }
    if (AfterNode && !EndInstance) {
      AppendCharacter(&Buffer, u'/');
    }
    AppendNode(&Buffer, Tables, Node, DisplayOnly, AllowShortcuts, TRUE);
    // A lost piece leaves the record failed (Text null): the node whose text
    // could not be kept is the one reported.
    if (Buffer.Text == nullptr) {
      return FailOutOfMemory(Input, Size, Info, Index, Offset);
    }
    AfterNode = !EndInstance;
    Offset += NodeLength(Node);
    Index++;
  }
  return Finish(&Buffer, TextLength, Info, Index, Offset);
}

CHAR16 *DeviceNodeToText(const ToTextTables *Tables, const VOID *Node, UINTN Size,
                         BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts, UINTN *TextLength,
                         DevicePathErrorInfo *Info) {
  TextBuffer Buffer = {};
  const UINT8 *Input = static_cast<const UINT8 *>(Node);
  if (Input == nullptr) {
    Size = 0;
  }
  DevicePathError Error = CheckNode(Input, Size, 0);
  if (Error != DevicePathOk) {
    return Fail(Info, Error, 0, 0);
  }
  UINTN Length = NodeLength(Input);
  if (!KeepRoom(&Buffer, Length, Length)) {
    return Fail(Info, DevicePathOutOfMemory, 0, 0);
  }
  // The end-of-path node has no text.
  if (!(NodeType(Input) == EndDevicePath && NodeSubType(Input) == EndEntireSubType)) {
    AppendNode(&Buffer, Tables, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Input),
               DisplayOnly, AllowShortcuts, FALSE);
  }
  return Finish(&Buffer, TextLength, Info, 0, 0);
}

const CHAR8 *DevicePathErrorText(DevicePathError Error) {
  switch (Error) {
    case DevicePathOk:
      return "no error";
    case DevicePathHeaderPastEnd:
      return "node header runs past the end of the input";
    case DevicePathLengthTooShort:
      return "node length is below 4";
    case DevicePathLengthPastEnd:
      return "node length runs past the end of the input";
    case DevicePathNoEnd:
      return "path has no end-of-path node";
    case DevicePathOutOfMemory:
      return "out of memory";
  }
  return "unknown error";
}
