// Decimal and hexadecimal number readers: values, End positions, overflow,
// the text length limit and what is written when.
#include <gtest/gtest.h>

#include "tests/text_scan/scan_text.h"
#include "text/format.h"
#include "text/scan.h"
#include "text/scan_internal.h"

namespace {

constexpr UINT64 AllOnes = 0xFFFFFFFFFFFFFFFFULL;
constexpr UINT64 Untouched = 0x5A5A5A5A5A5A5A5AULL;

struct CheckedCase {
  std::u16string_view Text;
  EFI_STATUS Status;
  UINT64 Value;
  std::ptrdiff_t End;  // offset from the start of the text
};

void RunChecked(EFI_STATUS (*Parse)(const CHAR16 *, const CHAR16 **, UINT64 *),
                const CheckedCase *Cases, std::size_t Count) {
  for (std::size_t Index = 0; Index < Count; Index++) {
    const CheckedCase &Case = Cases[Index];
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    const CHAR16 *End = nullptr;
    UINT64 Value = Untouched;
    EXPECT_EQ(Parse(Text.Get(), &End, &Value), Case.Status);
    EXPECT_EQ(Value, Case.Value);
    ASSERT_NE(End, nullptr);
    EXPECT_EQ(Text.OffsetOf(End), Case.End);
    // End is optional: the value and status do not depend on it.
    Value = Untouched;
    EXPECT_EQ(Parse(Text.Get(), nullptr, &Value), Case.Status);
    EXPECT_EQ(Value, Case.Value);
  }
}

const CheckedCase DecimalCases[] = {
    {u"", EFI_SUCCESS, 0, 0},
    {u"0", EFI_SUCCESS, 0, 1},
    {u"42", EFI_SUCCESS, 42, 2},
    {u"  0042,", EFI_SUCCESS, 42, 6},
    {u"\t 7x", EFI_SUCCESS, 7, 3},
    {u"000", EFI_SUCCESS, 0, 3},
    {u"12 34", EFI_SUCCESS, 12, 2},
    {u"18446744073709551615", EFI_SUCCESS, AllOnes, 20},
    {u"00018446744073709551615", EFI_SUCCESS, AllOnes, 23},
    // no digits: 0, End after whatever blanks and zeros were skipped
    {u"  ", EFI_SUCCESS, 0, 2},
    {u"abc", EFI_SUCCESS, 0, 0},
    {u" \t abc", EFI_SUCCESS, 0, 3},
    {u"-5", EFI_SUCCESS, 0, 0},          // no sign
    {u"+5", EFI_SUCCESS, 0, 0},          // no sign
    {u"\n5", EFI_SUCCESS, 0, 0},         // a newline is not a blank
    {u"\u0661", EFI_SUCCESS, 0, 0},      // other scripts' digits are not digits
    {u"\u0131", EFI_SUCCESS, 0, 0},      // low byte is '1'
    // overflow: all ones, End at the digit that does not fit
    {u"18446744073709551616", EFI_UNSUPPORTED, AllOnes, 19},
    {u"99999999999999999999", EFI_UNSUPPORTED, AllOnes, 19},
    {u"184467440737095516150", EFI_UNSUPPORTED, AllOnes, 20},
    {u"  0018446744073709551620x", EFI_UNSUPPORTED, AllOnes, 23},
};

TEST(ParseDecimalChecked, Table) { RunChecked(ParseDecimalChecked, DecimalCases, std::size(DecimalCases)); }

const CheckedCase HexCases[] = {
    {u"0x1F", EFI_SUCCESS, 0x1F, 4},
    {u"1F", EFI_SUCCESS, 0x1F, 2},
    {u"  001f", EFI_SUCCESS, 0x1F, 6},
    {u"0X1f", EFI_SUCCESS, 0x1F, 4},
    {u"\t0xAbC,", EFI_SUCCESS, 0xABC, 6},
    {u"00x5", EFI_SUCCESS, 5, 4},
    {u"0x10", EFI_SUCCESS, 16, 4},
    {u"0x", EFI_SUCCESS, 0, 2},
    {u"0xx1", EFI_SUCCESS, 0, 2},
    {u"0x0x5", EFI_SUCCESS, 0, 3},
    {u"0x FF", EFI_SUCCESS, 0, 2},
    {u"12 34", EFI_SUCCESS, 0x12, 2},
    {u"1x2", EFI_SUCCESS, 1, 1},          // 'x' after a non-zero digit ends the number
    {u"FFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 16},
    {u"0xFFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 18},
    {u"000000000000000000001", EFI_SUCCESS, 1, 21},  // zeros do not count towards overflow
    {u"", EFI_SUCCESS, 0, 0},
    {u"g", EFI_SUCCESS, 0, 0},
    {u"0g", EFI_SUCCESS, 0, 1},
    {u"\u0141", EFI_SUCCESS, 0, 0},       // low byte is 'A'
    // 'x' without a '0' right before it: 0 with End at the text
    {u"x10", EFI_SUCCESS, 0, 0},
    {u" x1F", EFI_SUCCESS, 0, 0},
    {u"\tX1F", EFI_SUCCESS, 0, 0},
    // overflow
    {u"FFFFFFFFFFFFFFFF0", EFI_UNSUPPORTED, AllOnes, 16},
    {u"10000000000000000", EFI_UNSUPPORTED, AllOnes, 16},
    {u" 0x1234567890ABCDEF1", EFI_UNSUPPORTED, AllOnes, 19},
};

TEST(ParseHexChecked, Table) { RunChecked(ParseHexChecked, HexCases, std::size(HexCases)); }

TEST(ParseHexValue, GivesTheCheckedValue) {
  for (const CheckedCase &Case : HexCases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    EXPECT_EQ(ParseHexValue(Text.Get()), Case.Value);
  }
  EXPECT_EQ(ParseHexValue(nullptr), 0u);
}

TEST(CheckedReaders, NullPointersWriteNothing) {
  const WideText Text(u"123");
  for (auto Parse : {ParseDecimalChecked, ParseHexChecked}) {
    const CHAR16 *End = Text.Get() + 1;
    UINT64 Value = Untouched;
    EXPECT_EQ(Parse(nullptr, &End, &Value), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Value, Untouched);
    EXPECT_EQ(End, Text.Get() + 1);
    EXPECT_EQ(Parse(Text.Get(), &End, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ(End, Text.Get() + 1);
  }
}

// The limit counts the whole text, not just the number at its start.
struct LimitCase {
  const char *What;
  std::u16string_view Head;
  CHAR16 Fill;
  std::size_t Length;  // of the whole text
  bool Accepted;
};

const LimitCase LimitCases[] = {
    {"longest number", u"7", u'0', MaxTextLength, true},
    {"number then padding to the limit", u"7,", u'z', MaxTextLength, true},
    {"one character over", u"7,", u'z', MaxTextLength + 1, false},
    {"digits over the limit", u"1", u'1', MaxTextLength + 1, false},
    {"zeros over the limit", u"0", u'0', MaxTextLength + 1, false},
    {"blanks over the limit", u" ", u' ', MaxTextLength + 1, false},
    {"overflowing number in an over-long text", u"99999999999999999999", u'9', MaxTextLength + 1, false},
    {"lone 'x' in an over-long text", u"x", u'1', MaxTextLength + 1, false},
    {"hexadecimal number then padding to the limit", u"0x1F,", u'z', MaxTextLength, true},
    {"hexadecimal number in an over-long text", u"0x1F,", u'z', MaxTextLength + 1, false},
    {"hexadecimal digits over the limit", u"0x", u'F', MaxTextLength + 1, false},
};

TEST(CheckedReaders, TextLimit) {
  for (const LimitCase &Case : LimitCases) {
    SCOPED_TRACE(Case.What);
    const WideText Text = WideText::Padded(Case.Head, Case.Fill, Case.Length - Case.Head.size());
    ASSERT_EQ(Text.Size(), Case.Length);
    for (auto Parse : {ParseDecimalChecked, ParseHexChecked}) {
      const CHAR16 *End = nullptr;
      UINT64 Value = Untouched;
      const EFI_STATUS Status = Parse(Text.Get(), &End, &Value);
      if (Case.Accepted) {
        EXPECT_FALSE(Status == EFI_INVALID_PARAMETER);
        EXPECT_NE(End, nullptr);
      } else {
        EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
        EXPECT_EQ(Value, Untouched);
        EXPECT_EQ(End, nullptr);
      }
    }
    if (!Case.Accepted) {
      EXPECT_EQ(ParseHexValue(Text.Get()), 0u);
      EXPECT_EQ(ParseNumber(Text.Get()), 0u);
      UINT64 Value = Untouched;
      ParseNumber64(Text.Get(), &Value);
      EXPECT_EQ(Value, 0u);
    }
  }
}

// The shared limit check itself, at the limit's edge: the text from Start is
// MaxTextLength characters long, or one more, and the caller has read none,
// part or all of it (Known).
TEST(TextLimit, ExactlyAtTheLimitAndOneMore) {
  struct Case {
    const char *What;
    std::size_t Length;  // of the text
    std::size_t Read;    // characters already read: Known = Start + Read
    bool Above;
  };
  const Case Cases[] = {
      {"exactly the limit, nothing read", MaxTextLength, 0, false},
      {"exactly the limit, half read", MaxTextLength, MaxTextLength / 2, false},
      {"exactly the limit, read up to the NUL", MaxTextLength, MaxTextLength, false},
      {"one more, nothing read", MaxTextLength + 1, 0, true},
      {"one more, all but one read", MaxTextLength + 1, MaxTextLength, true},
      {"one more, read up to the NUL", MaxTextLength + 1, MaxTextLength + 1, true},
      {"one less, read up to the NUL", MaxTextLength - 1, MaxTextLength - 1, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    const WideText Text = WideText::Padded(u"", u'z', C.Length);
    EXPECT_EQ(TextAboveLimitScan(Text.Get(), Text.Get() + C.Read) != FALSE, C.Above);
    EXPECT_EQ(TextAboveLimit(Text.Get(), Text.Get() + C.Read) != FALSE, C.Above);
  }
}

TEST(CheckedReaders, LongestNumberValue) {
  const WideText Full(std::u16string(MaxTextLength - 2, u'0') + u"42");
  const CHAR16 *End = nullptr;
  UINT64 Value = 0;
  EXPECT_EQ(ParseDecimalChecked(Full.Get(), &End, &Value), EFI_SUCCESS);
  EXPECT_EQ(Value, 42u);
  EXPECT_EQ(Full.OffsetOf(End), static_cast<std::ptrdiff_t>(MaxTextLength));
}

struct NumberCase {
  std::u16string_view Text;
  UINT64 Value;
};

const NumberCase NumberCases[] = {
    {u"0x1F", 31},
    {u"  0x1F", 31},
    {u"0X1f", 31},
    {u"000x10", 16},
    {u"017", 17},     // a leading zero does not mean octal
    {u"10", 10},
    {u"12abc", 12},
    {u"1F", 1},       // hexadecimal only with an 'x'
    {u"\t12", 12},
    {u"", 0},
    {u"  ", 0},
    {u"0", 0},
    {u"0x", 0},
    {u"abc", 0},      // no number
    {u"x1F", 0},      // 'x' without a '0' before it
    {u" x1F", 0},
    {u"\t0x10", 0},   // a tab hides the 'x' from the look-ahead: read as decimal
    {u" \t0x10", 0},
    {u"18446744073709551615", AllOnes},
    {u"18446744073709551616", AllOnes},  // overflow
    {u"0x10000000000000000", AllOnes},   // overflow
};

TEST(ParseNumber, Table) {
  for (const NumberCase &Case : NumberCases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    EXPECT_EQ(ParseNumber(Text.Get()), Case.Value);
    UINT64 Value = Untouched;
    ParseNumber64(Text.Get(), &Value);
    EXPECT_EQ(Value, Case.Value);
  }
}

// ParseNumber's rule in terms of the checked readers: hexadecimal when an 'x'
// or 'X' follows the leading spaces and zeros, decimal otherwise, and 0 where
// the reader refuses the text.
UINT64 NumberByTheRule(const CHAR16 *Text) {
  const CHAR16 *Cursor = Text;
  while (*Cursor == u' ') {
    Cursor++;
  }
  while (*Cursor == u'0') {
    Cursor++;
  }
  UINT64 Value = 0;
  if ((*Cursor | 0x20) == u'x') {
    ParseHexChecked(Text, nullptr, &Value);
  } else {
    ParseDecimalChecked(Text, nullptr, &Value);
  }
  return Value;
}

// Every text of up to five characters from the characters the rule tells
// apart: ParseNumber reads the common forms by itself, and must agree with
// the readers on all of them.
TEST(ParseNumber, AgreesWithTheReadersOnEveryShortText) {
  const std::u16string_view Alphabet = u" \t0xX1Fg";
  std::u16string Text;
  std::size_t Checked = 0;
  auto Visit = [&](auto &&Self, std::size_t Depth) -> void {
    const WideText Wide(Text);
    ASSERT_EQ(ParseNumber(Wide.Get()), NumberByTheRule(Wide.Get())) << "text '" << Printable(Text) << "'";
    Checked++;
    if (Depth == 5) {
      return;
    }
    for (CHAR16 Ch : Alphabet) {
      Text.push_back(Ch);
      Self(Self, Depth + 1);
      Text.pop_back();
    }
  };
  Visit(Visit, 0);
  EXPECT_EQ(Checked, 1u + 8 + 64 + 512 + 4096 + 32768);
}

// A null Text is outside the callers' contract; it reads nothing and gives 0,
// as the checked readers do, instead of faulting.
TEST(ParseNumber, NullPointers) {
  EXPECT_EQ(ParseNumber(nullptr), 0u);
  UINT64 Value = Untouched;
  ParseNumber64(nullptr, &Value);
  EXPECT_EQ(Value, 0u);
  const WideText Text(u"5");
  ParseNumber64(Text.Get(), nullptr);
}

TEST(HexDigitValue, EveryDigit) {
  const std::u16string_view Digits = u"0123456789ABCDEFabcdef";
  const UINTN Values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (std::size_t Index = 0; Index < Digits.size(); Index++) {
    SCOPED_TRACE(Index);
    EXPECT_EQ(HexDigitValue(Digits[Index]), Values[Index]);
  }
}

}  // namespace
