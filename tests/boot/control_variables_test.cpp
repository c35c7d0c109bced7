// BootOrder-like lists and single numbers, as stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boot/control_variables.h"

namespace {

using Data = std::vector<std::uint8_t>;
using Numbers = std::vector<std::uint16_t>;

// An empty value is a valid list with no numbers, which is why a refusal has to be nullopt and not
// an empty list. Only an even count of bytes decodes.
TEST(ControlVariables, NumberLists) {
  const struct {
    Data Stored;
    std::optional<Numbers> List;
    const char *What;
  } Cases[] = {
      {{}, Numbers{}, "empty"},
      {{0x01, 0x00}, Numbers{1}, "one"},
      {{0x03, 0x00, 0x01, 0x00, 0xAB, 0x00, 0x00, 0x10}, Numbers{3, 1, 0xAB, 0x1000}, "little-endian"},
      {{0x01}, std::nullopt, "half a number"},
      {{0x01, 0x00, 0x02}, std::nullopt, "a trailing byte"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::string Why;
    auto List = boot::DecodeNumberList(Case.Stored, &Why);
    EXPECT_EQ(List, Case.List);
    if (List) {
      // Encoding has to give back the stored bytes, so a byte order that is wrong in the same way
      // on both sides still fails against the table.
      EXPECT_EQ(boot::EncodeNumberList(*List), Case.Stored);
    } else {
      EXPECT_NE(Why.find("not whole 2-byte numbers"), std::string::npos) << Why;
    }
  }
}

// A single number is exactly two bytes, low byte first: 00 01 is 0x100. Four bytes holding 5 are
// refused although the extra ones are zero.
TEST(ControlVariables, SingleNumbers) {
  const struct {
    Data Stored;
    std::optional<std::uint16_t> Number;
  } Cases[] = {
      {{0x05, 0x00}, 5}, {{0xFF, 0xFF}, 0xFFFF}, {{0x00, 0x01}, 0x100},
      {{}, std::nullopt}, {{0x05}, std::nullopt}, {{0x05, 0x00, 0x00, 0x00}, std::nullopt},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Stored.size());
    std::string Why;
    EXPECT_EQ(boot::DecodeNumber(Case.Stored, &Why), Case.Number);
    if (Case.Number) {
      EXPECT_EQ(boot::EncodeNumber(*Case.Number), Case.Stored);
    }
  }
}

TEST(ControlVariables, ListEdits) {
  // Every occurrence goes, not just the first, and the rest keep their order.
  EXPECT_EQ(boot::Without({1, 2, 1, 3}, 1), (Numbers{2, 3}));
  EXPECT_EQ(boot::Without({2, 3}, 1), (Numbers{2, 3}));
  // The first occurrence decides the place: the second 3 and the second 1 are dropped, and nothing
  // is sorted.
  EXPECT_EQ(boot::WithoutRepeats({3, 1, 3, 2, 1}), (Numbers{3, 1, 2}));
}

}  // namespace
