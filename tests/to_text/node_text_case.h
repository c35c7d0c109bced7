// Table-driven to-text checks. NodeToTextAtOddAddress runs one node through its
// NodeToTextTable handler with the node placed at an odd address, as nodes
// inside a path may be. The block ends exactly where the
// node ends, so AddressSanitizer still catches reads past it. Also checks that
// the handler leaves nothing allocated but the text itself.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devpath/to_text/handlers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"

inline std::optional<std::string> NodeToTextAtOddAddress(const Bytes &Node, bool DisplayOnly = false,
                                                         bool AllowShortcuts = false) {
  if (Node.size() < 4) {
    return std::nullopt;
  }
  NodeToTextHandler Handler = nullptr;
  for (const NodeToTextEntry *Row = NodeToTextTable; Row->Handler != nullptr; Row++) {
    if (Row->Type == Node[0] && Row->SubType == Node[1]) {
      Handler = Row->Handler;
      break;
    }
  }
  if (Handler == nullptr) {
    return std::nullopt;
  }
  HostPool Pool;
  std::unique_ptr<std::uint8_t[]> Block(new std::uint8_t[Node.size() + 1]);
  std::uint8_t *At = Block.get() + 1;
  std::memcpy(At, Node.data(), Node.size());
  TextBuffer Buffer = {};
  Handler(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(At), DisplayOnly ? TRUE : FALSE,
          AllowShortcuts ? TRUE : FALSE);
  EXPECT_EQ(Pool.LiveBlocks(), Buffer.Text != nullptr ? 1u : 0u) << "handler kept a block";
  if (Buffer.Text == nullptr) {
    return std::nullopt;
  }
  std::string Text = Narrow(std::u16string(Buffer.Text, Buffer.Length));
  PoolFree(Buffer.Text);
  EXPECT_EQ(Pool.BadFrees(), 0u);
  return Text;
}

struct NodeTextCase {
  Bytes Node;
  bool DisplayOnly;
  std::string Expected;
};

// Every case must give its text both at an aligned and at an odd address.
inline void ExpectNodeTexts(const std::vector<NodeTextCase> &Cases) {
  if (ToTextCaseSink != nullptr) {
    for (const NodeTextCase &Case : Cases) {
      ToTextCaseSink->push_back({Case.Node, Case.DisplayOnly, false, Case.Expected});
    }
    return;
  }
  for (const NodeTextCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected + (Case.DisplayOnly ? " (display only)" : ""));
    EXPECT_EQ(NodeToText(Case.Node, Case.DisplayOnly), Case.Expected);
    EXPECT_EQ(NodeToTextAtOddAddress(Case.Node, Case.DisplayOnly), Case.Expected);
  }
}
