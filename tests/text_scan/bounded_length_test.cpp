// Bounded length scans: the count up to the NUL or the bound, a null text, and
// no read past the bound of a text that has no NUL within it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/text_scan/scan_text.h"
#include "text/format.h"
#include "text/scan.h"

namespace {

struct WideBoundCase {
  std::size_t Length;  // characters before the NUL
  UINTN Bound;
  UINTN Expected;
};

TEST(WideLengthBounded, StopsAtTheNulOrTheBound) {
  // Lengths around the eight-character steps of the scan, with the bound
  // below, at and above them.
  const WideBoundCase Cases[] = {
      {0, 0, 0},   {0, 5, 0},   {1, 0, 0},   {1, 1, 1},   {1, 2, 1},    {7, 7, 7},
      {7, 8, 7},   {8, 7, 7},   {8, 8, 8},   {8, 9, 8},   {9, 8, 8},    {9, 16, 9},
      {15, 16, 15}, {16, 16, 16}, {17, 16, 16}, {17, 100, 17}, {40, 33, 33},
  };
  for (const WideBoundCase &Case : Cases) {
    SCOPED_TRACE(testing::Message() << "length " << Case.Length << " bound " << Case.Bound);
    const WideText Text = WideText::Padded(u"", u'x', Case.Length);
    EXPECT_EQ(WideLengthBounded(Text.Get(), Case.Bound), Case.Expected);
  }
}

TEST(WideLengthBounded, ReadsNothingPastTheBound) {
  // Exactly Bound characters and no NUL: AddressSanitizer reports a read of
  // the unit after them.
  for (UINTN Bound : {UINTN(1), UINTN(3), UINTN(8), UINTN(9), UINTN(24), UINTN(31)}) {
    SCOPED_TRACE(Bound);
    std::unique_ptr<CHAR16[]> Units(new CHAR16[Bound]);
    for (UINTN Index = 0; Index < Bound; Index++) {
      Units[Index] = u'a';
    }
    EXPECT_EQ(WideLengthBounded(Units.get(), Bound), Bound);
  }
}

TEST(LengthBounded, NullTextIsEmpty) {
  EXPECT_EQ(WideLengthBounded(nullptr, 10), 0u);
  EXPECT_EQ(AsciiLengthBounded(nullptr), 0u);
}

TEST(AsciiLengthBounded, CountsUpToOnePastTheLimit) {
  struct Case {
    std::size_t Length;
    UINTN Expected;
  };
  const Case Cases[] = {
      {0, 0},
      {1, 1},
      {9, 9},
      {MaxTextLength, MaxTextLength},
      {MaxTextLength + 1, MaxTextLength + 1},
      {MaxTextLength + 9, MaxTextLength + 1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Length);
    const std::string Text(C.Length, 'y');
    EXPECT_EQ(AsciiLengthBounded(reinterpret_cast<const CHAR8 *>(Text.c_str())), C.Expected);
  }
}

}  // namespace
