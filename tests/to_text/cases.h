// The per-family to-text case tables, reachable from other tests of this
// binary (the image table test runs every one of them through a loaded
// image's NodeToTextTable).
//
// A family test whose body checks case tables with ExpectNodeTexts or
// ExpectFlagTexts is declared with TO_TEXT_CASES_TEST instead of TEST: it runs
// as an ordinary test, and its body is also registered as a case source.
// CollectToTextCases runs every source with the sink set, so the Expect
// helpers hand their tables over instead of checking them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/node_bytes.h"

struct ToTextCase {
  Bytes Node;
  bool DisplayOnly;
  bool AllowShortcuts;
  std::string Expected;
};

// Where the Expect helpers put their cases instead of checking them; null
// outside CollectToTextCases.
inline std::vector<ToTextCase> *ToTextCaseSink = nullptr;

using ToTextCaseSource = void (*)();

inline std::vector<ToTextCaseSource> &ToTextCaseSources() {
  static std::vector<ToTextCaseSource> Sources;
  return Sources;
}

inline bool RegisterToTextCases(ToTextCaseSource Source) {
  ToTextCaseSources().push_back(Source);
  return true;
}

// Every case of every registered family test, in registration order.
inline std::vector<ToTextCase> CollectToTextCases() {
  std::vector<ToTextCase> Cases;
  ToTextCaseSink = &Cases;
  for (ToTextCaseSource Source : ToTextCaseSources()) {
    Source();
  }
  ToTextCaseSink = nullptr;
  return Cases;
}

#define TO_TEXT_CASES_TEST(Suite, Name)                                                    \
  void Suite##_##Name##_Cases();                                                           \
  TEST(Suite, Name) { Suite##_##Name##_Cases(); }                                          \
  [[maybe_unused]] const bool Suite##_##Name##_Registered =                                \
      RegisterToTextCases(&Suite##_##Name##_Cases);                                        \
  void Suite##_##Name##_Cases()
