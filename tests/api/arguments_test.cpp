// Null and impossible arguments give DEVPATH_BAD_ARGUMENT, leave the outputs
// null and 0, and say which argument.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/api/api_support.h"

namespace {

using namespace api_test;

// A 6-byte Pci node and the 4-byte end-of-path node, 10 bytes in all; the node calls pass 6 to
// cover the first alone.
const Bytes Path = FromHex("01010600001F7FFF0400");

// One refused call and the message it must give. Call takes the error pointer as a parameter so
// that the same call can be run with an error and without one.
struct ArgumentCase {
  const char *What;
  std::function<int(devpath_error *)> Call;
  const char *Message;
};

void CheckRefused(const ArgumentCase &Case) {
  SCOPED_TRACE(Case.What);
  devpath_error Error;
  // The fill makes a field that the call leaves unwritten show up as 0x55 bytes instead of passing
  // by chance as 0.
  std::memset(&Error, 0x55, sizeof Error);
  EXPECT_EQ(Case.Call(&Error), DEVPATH_BAD_ARGUMENT);
  EXPECT_EQ(Error.status, DEVPATH_BAD_ARGUMENT);
  EXPECT_EQ(Error.node_index, 0u);
  EXPECT_EQ(Error.offset, 0u);
  EXPECT_STREQ(Error.message, Case.Message);
  // The status must not depend on the caller asking for details.
  EXPECT_EQ(Case.Call(nullptr), DEVPATH_BAD_ARGUMENT);
}

TEST(DevpathApi, ToTextArguments) {
  char *Text = nullptr;
  // Wraps a call so that Text holds a non-null marker before each run, which means a null
  // afterwards was written by the call. Call is captured by copy because the parameter is gone
  // once Check returns, while Text is shared by reference with the test.
  auto Check = [&](auto Call) {
    return [&, Call](devpath_error *E) {
      Text = reinterpret_cast<char *>(1);
      const int Status = Call(E);
      EXPECT_EQ(Text, nullptr);
      return Status;
    };
  };
  // The "null text" case is not wrapped: it never passes &Text, so the marker would stay and the
  // wrapper's check would fail.
  const ArgumentCase Cases[] = {
      {"null path", Check([&](devpath_error *E) { return devpath_to_text(nullptr, 10, 0, &Text, E); }),
       "input is null"},
      {"null text", [&](devpath_error *E) { return devpath_to_text(Path.data(), Path.size(), 0, nullptr, E); },
       "text output is null"},
      {"size 0", Check([&](devpath_error *E) { return devpath_to_text(Path.data(), 0, 0, &Text, E); }),
       "size is 0"},
      {"strict is a from-text flag",
       Check([&](devpath_error *E) { return devpath_to_text(Path.data(), Path.size(), DEVPATH_STRICT, &Text, E); }),
       "flags 0x4 are not to-text flags"},
      {"unknown bit",
       Check([&](devpath_error *E) {
         // The message names just the bits that are not allowed, so the valid DEVPATH_SHORTCUTS is
         // absent from the expected 0x80000000.
         return devpath_to_text(Path.data(), Path.size(), DEVPATH_SHORTCUTS | 0x80000000u, &Text, E);
       }),
       "flags 0x80000000 are not to-text flags"},
      {"node: null node", Check([&](devpath_error *E) { return devpath_node_to_text(nullptr, 6, 0, &Text, E); }),
       "input is null"},
      {"node: size 0", Check([&](devpath_error *E) { return devpath_node_to_text(Path.data(), 0, 0, &Text, E); }),
       "size is 0"},
      {"node: unknown bit",
       Check([&](devpath_error *E) { return devpath_node_to_text(Path.data(), 6, 0x8, &Text, E); }),
       "flags 0x8 are not to-text flags"},
  };
  for (const auto &Case : Cases) {
    CheckRefused(Case);
  }
}

TEST(DevpathApi, FromTextArguments) {
  void *Binary = nullptr;
  std::size_t Size = 0;
  // As in ToTextArguments, but with two outputs to reset: the marker pointer must become null and
  // the 7 must become 0.
  auto Check = [&](auto Call) {
    return [&, Call](devpath_error *E) {
      Binary = reinterpret_cast<void *>(1);
      Size = 7;
      const int Status = Call(E);
      EXPECT_EQ(Binary, nullptr);
      EXPECT_EQ(Size, 0u);
      return Status;
    };
  };
  // The "null path" and "null size" cases each withhold one output, so they go without the
  // wrapper, which expects both to be reset.
  const ArgumentCase Cases[] = {
      {"null text", Check([&](devpath_error *E) { return devpath_from_text(nullptr, 0, &Binary, &Size, E); }),
       "text is null"},
      {"null path", [&](devpath_error *E) { return devpath_from_text("Pci(0x0,0x0)", 0, nullptr, &Size, E); },
       "binary output is null"},
      {"null size", [&](devpath_error *E) { return devpath_from_text("Pci(0x0,0x0)", 0, &Binary, nullptr, E); },
       "size output is null"},
      {"display-only is a to-text flag",
       Check([&](devpath_error *E) {
         return devpath_from_text("Pci(0x0,0x0)", DEVPATH_DISPLAY_ONLY, &Binary, &Size, E);
       }),
       "flags 0x1 are not from-text flags"},
      {"shortcuts is a to-text flag",
       Check([&](devpath_error *E) {
         // DEVPATH_STRICT is valid here, so the message reports 0x2 for the shortcuts bit alone.
         return devpath_from_text("Pci(0x0,0x0)", DEVPATH_STRICT | DEVPATH_SHORTCUTS, &Binary, &Size, E);
       }),
       "flags 0x2 are not from-text flags"},
      {"node: null text", Check([&](devpath_error *E) { return devpath_node_from_text(nullptr, 0, &Binary, &Size, E); }),
       "text is null"},
      {"node: unknown bit",
       Check([&](devpath_error *E) { return devpath_node_from_text("Pci(0x0,0x0)", 0x100, &Binary, &Size, E); }),
       "flags 0x100 are not from-text flags"},
  };
  for (const auto &Case : Cases) {
    CheckRefused(Case);
  }
}

TEST(DevpathApi, NullBlocksAreIgnored) {
  devpath_free(nullptr);
  devpath_load_option_clear(nullptr);
  // A zeroed option has null pointers inside it, which clearing must accept just as it accepts a
  // null option.
  devpath_load_option Empty = {};
  devpath_load_option_clear(&Empty);
  EXPECT_EQ(Empty.description, nullptr);
}

}  // namespace
