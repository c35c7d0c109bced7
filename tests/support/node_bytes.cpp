/*
 * Converts between hex text and bytes, and runs single device path nodes through the handler and
 * parser tables. Towards text, RunHandler picks the handler by the node's first two bytes and
 * copies its text out; from text, NodeFromText finds the parser by keyword and RunParser copies
 * the node out. Pool results are copied into standard containers and then released with PoolFree
 * while the HostPool is still alive.
 */
#include "tests/support/node_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"

Bytes HexBytes(const std::string &Hex) {
  Bytes Out;
  // The first digit of a pair waits here, -1 meaning none: for "4F", 4 is kept, then 4 * 16 + 15
  // gives 0x4F.
  int High = -1;
  for (char C : Hex) {
    if (C == ' ' || C == '\n') {
      continue;
    }
    int V;
    if (C >= '0' && C <= '9') {
      V = C - '0';
    } else if (C >= 'a' && C <= 'f') {
      V = C - 'a' + 10;
    } else if (C >= 'A' && C <= 'F') {
      V = C - 'A' + 10;
    } else {
      std::abort();
    }
    if (High < 0) {
      High = V;
    } else {
      Out.push_back(static_cast<std::uint8_t>(High * 16 + V));
      High = -1;
    }
  }
  // A digit still waiting means an odd number of digits.
  if (High >= 0) {
    std::abort();
  }
  return Out;
}

std::string HexString(const Bytes &Data) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  for (std::uint8_t B : Data) {
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  }
  return Out;
}

Bytes MakeNode(std::uint8_t Type, std::uint8_t SubType, const Bytes &Body,
               std::optional<std::uint16_t> Length) {
  // A given Length changes only the header field, never the real size, so a node can claim more or
  // fewer bytes than it has.
  std::uint16_t L = Length ? *Length : static_cast<std::uint16_t>(4 + Body.size());
  Bytes Node(4 + Body.size());
  Node[0] = Type;
  Node[1] = SubType;
  // The length is stored low byte first: 0x0102 becomes 02 01.
  Node[2] = static_cast<std::uint8_t>(L);
  Node[3] = static_cast<std::uint8_t>(L >> 8);
  std::copy(Body.begin(), Body.end(), Node.begin() + 4);
  return Node;
}

std::u16string Utf16(const std::string &Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

std::string Narrow(const std::u16string &Text) {
  std::string Out;
  for (char16_t C : Text) {
    // One byte per code unit, so non-ASCII text keeps its length but not its content.
    Out += C < 0x80 ? static_cast<char>(C) : '?';
  }
  return Out;
}

NodeToTextHandler HandlerFor(std::uint8_t Type, std::uint8_t SubType, const NodeToTextEntry *Rows) {
  // The row with a null Handler ends the table; the first matching row wins.
  for (const NodeToTextEntry *Row = Rows; Row->Handler != nullptr; Row++) {
    if (Row->Type == Type && Row->SubType == SubType) {
      return Row->Handler;
    }
  }
  return nullptr;
}

NodeFromTextParser ParserFor(const std::u16string &Keyword, const NodeFromTextEntry *Rows) {
  for (const NodeFromTextEntry *Row = Rows; Row->Keyword != nullptr; Row++) {
    if (Row->Keyword == Keyword) {
      return Row->Parser;
    }
  }
  return nullptr;
}

HandlerRun RunHandler(const Bytes &Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts,
                      std::size_t Misalign) {
  HandlerRun Run;
  // Too short for the four-byte header, so Type and SubType are not read.
  if (Node.size() < 4) {
    return Run;
  }
  NodeToTextHandler Handler = HandlerFor(Node[0], Node[1]);
  if (Handler == nullptr) {
    return Run;
  }
  HostPool Pool;
  std::unique_ptr<std::uint8_t[]> Block(new std::uint8_t[Misalign + Node.size()]);
  std::uint8_t *At = Block.get() + Misalign;
  std::memcpy(At, Node.data(), Node.size());
  TextBuffer Buffer = {};
  Handler(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(At), DisplayOnly,
          AllowShortcuts);
  Run.LiveBlocks = Pool.LiveBlocks();
  if (Buffer.Text != nullptr) {
    // Length bounds the copy, not a terminator.
    Run.Text = Narrow(std::u16string(Buffer.Text, Buffer.Length));
    PoolFree(Buffer.Text);
  }
  Run.BadFrees = Pool.BadFrees();
  return Run;
}

std::optional<std::string> NodeToText(const Bytes &Node, bool DisplayOnly, bool AllowShortcuts) {
  return RunHandler(Node, DisplayOnly ? TRUE : FALSE, AllowShortcuts ? TRUE : FALSE).Text;
}

std::optional<Bytes> RunParser(NodeFromTextParser Parser, const std::u16string &ParamText) {
  std::unique_ptr<CHAR16[]> Scratch(new CHAR16[ParamText.size() + 1]);
  // Parsers take a non-const pointer, so they get their own copy and the caller's text stays
  // unchanged.
  std::copy(ParamText.begin(), ParamText.end(), Scratch.get());
  Scratch[ParamText.size()] = 0;
  EFI_DEVICE_PATH_PROTOCOL *Node = Parser(Scratch.get());
  if (Node == nullptr) {
    return std::nullopt;
  }
  const std::uint8_t *Raw = reinterpret_cast<const std::uint8_t *>(Node);
  // The size comes from the node's own length field and must be read before PoolFree.
  Bytes Out(Raw, Raw + NodeLength(Node));
  PoolFree(Node);
  return Out;
}

std::optional<Bytes> NodeFromText(const std::u16string &Keyword, const std::u16string &ParamText) {
  NodeFromTextParser Parser = ParserFor(Keyword);
  if (Parser == nullptr) {
    return std::nullopt;
  }
  // Must be in place before the parser allocates and outlive RunParser, which frees the node.
  HostPool Pool;
  return RunParser(Parser, ParamText);
}
