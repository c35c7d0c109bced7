// Table-driven to-text checks. NodeToTextAtOddAddress runs one node through its
// NodeToTextTable handler with the node placed at an odd address, as nodes
// inside a path may be. The block ends exactly where the
// node ends, so AddressSanitizer still catches reads past it. Also checks that
// the handler leaves nothing allocated but the text itself.
#pragma once

#include <gtest/gtest.h>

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
  if (Node.size() < 4 || HandlerFor(Node[0], Node[1]) == nullptr) {
    return std::nullopt;
  }
  HandlerRun Run = RunHandler(Node, DisplayOnly ? TRUE : FALSE, AllowShortcuts ? TRUE : FALSE, 1);
  EXPECT_EQ(Run.LiveBlocks, Run.Text ? 1u : 0u) << "handler kept a block";
  if (!Run.Text) {
    return std::nullopt;
  }
  EXPECT_EQ(Run.BadFrees, 0u);
  return Run.Text;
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
