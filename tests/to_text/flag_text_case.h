// To-text cases that set both handler flags, checked at an aligned and at an
// odd node address, plus a GUID-to-node-bytes helper for hand-built nodes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/node_bytes.h"
#include "tests/to_text/node_text_case.h"

struct FlagTextCase {
  Bytes Node;
  bool DisplayOnly;
  bool AllowShortcuts;
  std::string Expected;
};

inline void ExpectFlagTexts(const std::vector<FlagTextCase> &Cases) {
  if (ToTextCaseSink != nullptr) {
    for (const FlagTextCase &Case : Cases) {
      ToTextCaseSink->push_back({Case.Node, Case.DisplayOnly, Case.AllowShortcuts, Case.Expected});
    }
    return;
  }
  for (const FlagTextCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected + (Case.DisplayOnly ? " (display only)" : "") +
                 (Case.AllowShortcuts ? " (shortcuts)" : ""));
    EXPECT_EQ(NodeToText(Case.Node, Case.DisplayOnly, Case.AllowShortcuts), Case.Expected);
    EXPECT_EQ(NodeToTextAtOddAddress(Case.Node, Case.DisplayOnly, Case.AllowShortcuts),
              Case.Expected);
  }
}

// The 16 stored bytes of a GUID written 8-4-4-4-12, as hex digits: the first
// three groups are little-endian, the last two in text order.
inline std::string GuidHex(const std::string &Text) {
  if (Text.size() != 36) {
    std::abort();
  }
  auto Swap = [](const std::string &Group) {
    std::string Out;
    for (std::size_t I = Group.size(); I >= 2; I -= 2) {
      Out += Group.substr(I - 2, 2);
    }
    return Out;
  };
  return Swap(Text.substr(0, 8)) + Swap(Text.substr(9, 4)) + Swap(Text.substr(14, 4)) +
         Text.substr(19, 4) + Text.substr(24, 12);
}

struct ReadBackCase {
  Bytes Node;
  bool AllowShortcuts;
};

// Each node's text (DisplayOnly off), split into keyword and parameters, must
// parse back through NodeFromTextTable into the same bytes.
inline void ExpectTextsReadBack(const std::vector<ReadBackCase> &Cases) {
  for (const ReadBackCase &Case : Cases) {
    const std::optional<std::string> Text = NodeToText(Case.Node, false, Case.AllowShortcuts);
    SCOPED_TRACE(HexString(Case.Node));
    ASSERT_TRUE(Text.has_value());
    SCOPED_TRACE(*Text);
    const std::size_t Open = Text->find('(');
    ASSERT_NE(Open, std::string::npos);
    ASSERT_EQ(Text->back(), ')');
    const std::optional<Bytes> Back =
        NodeFromText(Utf16(Text->substr(0, Open)), Utf16(Text->substr(Open + 1, Text->size() - Open - 2)));
    ASSERT_TRUE(Back.has_value());
    EXPECT_EQ(HexString(*Back), HexString(Case.Node));
  }
}
