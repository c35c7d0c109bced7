// Shared scaffolding for the from-text parser tests: run one keyword's parser
// on an exact-size copy of its parameter text under a fresh HostPool, and
// check the node against a hex table.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"

struct ParseOutcome {
  std::optional<Bytes> Node;
  std::size_t BlockBytes = 0;  // pool bytes live while the node was held
  std::size_t LeakedBlocks = 0;  // blocks still live after the node was freed
  std::size_t BadFrees = 0;
};

// The text is copied into a block of exactly its length plus the NUL, so
// AddressSanitizer sees any read past the terminator. FailFrom > 0 makes the
// FailFrom-th allocation and all later ones fail.
inline ParseOutcome ParseExact(const std::u16string &Keyword, const std::u16string &Text,
                               std::size_t FailFrom = 0) {
  ParseOutcome Out;
  NodeFromTextParser Parser = ParserFor(Keyword);
  EXPECT_NE(Parser, nullptr) << "no row for the keyword";
  if (Parser == nullptr) {
    return Out;
  }
  HostPool Pool;
  Pool.FailAllocationsFrom(FailFrom);
  std::unique_ptr<char16_t[]> Scratch(new char16_t[Text.size() + 1]);
  std::copy(Text.begin(), Text.end(), Scratch.get());
  Scratch[Text.size()] = u'\0';
  EFI_DEVICE_PATH_PROTOCOL *Node = Parser(Scratch.get());
  if (Node != nullptr) {
    Out.BlockBytes = Pool.LiveBytes();
    const std::uint8_t *Raw = reinterpret_cast<const std::uint8_t *>(Node);
    Out.Node = Bytes(Raw, Raw + NodeLength(Node));
    PoolFree(Node);
  }
  Out.LeakedBlocks = Pool.LiveBlocks();
  Out.BadFrees = Pool.BadFrees();
  return Out;
}

inline ParseOutcome ParseExact(const std::u16string &Keyword, const std::string &Ascii,
                               std::size_t FailFrom = 0) {
  return ParseExact(Keyword, Utf16(Ascii), FailFrom);
}

struct FromTextCase {
  const char *Keyword;
  const char *Params;    // the text between the parentheses
  const char *Expected;  // the whole node as hex (spaces ignored)
};

// Every node is one pool block of exactly its Length, and nothing else stays
// allocated.
template <std::size_t N>
void ExpectNodes(const FromTextCase (&Cases)[N]) {
  for (const FromTextCase &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Keyword) + "(" + Case.Params + ")");
    ParseOutcome Out = ParseExact(Utf16(Case.Keyword), std::string(Case.Params));
    ASSERT_TRUE(Out.Node.has_value());
    EXPECT_EQ(HexString(*Out.Node), HexString(HexBytes(Case.Expected)));
    EXPECT_EQ(Out.BlockBytes, Out.Node->size());
    EXPECT_EQ(Out.LeakedBlocks, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
  }
}

// With every allocation failing, each keyword gives no node and leaks nothing.
template <std::size_t N>
void ExpectNoNodeWithoutPool(const FromTextCase (&Cases)[N]) {
  for (const FromTextCase &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Keyword) + "(" + Case.Params + ")");
    ParseOutcome Out = ParseExact(Utf16(Case.Keyword), std::string(Case.Params), 1);
    EXPECT_FALSE(Out.Node.has_value());
    EXPECT_EQ(Out.LeakedBlocks, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
  }
}

// Checks that Text builds a node of exactly ExpectedLength bytes, or none when
// ExpectedLength is 0, leaking nothing either way.
inline void ExpectLength(const std::u16string &Keyword, const std::u16string &Text,
                         std::size_t ExpectedLength) {
  ParseOutcome Out = ParseExact(Keyword, Text);
  if (ExpectedLength == 0) {
    EXPECT_FALSE(Out.Node.has_value());
  } else {
    ASSERT_TRUE(Out.Node.has_value());
    EXPECT_EQ(Out.Node->size(), ExpectedLength);
    EXPECT_EQ(Out.BlockBytes, ExpectedLength);
  }
  EXPECT_EQ(Out.LeakedBlocks, 0u);
  EXPECT_EQ(Out.BadFrees, 0u);
}
