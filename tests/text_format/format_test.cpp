// The format engine: flags, widths, precisions, conversions, line ends,
// refusals and cut-off. Every table row runs through CheckRow, which also
// checks measuring against printing and every smaller buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/text_format/format_check.h"
#include "text/format.h"

namespace {

const char Hello[] = "hello";
const char Abcdef[] = "abcdef";
const char Abc[] = "abc";
const char Ab[] = "ab";
const char Empty[] = "";
const CHAR16 WideHello[] = u"hello";
const CHAR16 WideAbcdef[] = u"abcdef";
const CHAR16 WideAbc[] = u"abc";
const CHAR16 WideAb[] = u"ab";
const CHAR16 WideEmpty[] = u"";
constexpr INT64 Int64Min = std::numeric_limits<INT64>::min();

void CheckTable(const std::vector<FormatRow> &Rows) {
  for (const FormatRow &Row : Rows) {
    SCOPED_TRACE(std::string("format \"") + Row.Format + "\"");
    CheckRow(Row);
  }
}

TEST(FormatText, LiteralsAndLineEnds) {
  CheckTable({
      {"", {}, ""},
      {"abc", {}, "abc"},
      {"%%", {}, "%"},
      {"100%% sure", {}, "100% sure"},
      {"a\nb", {}, "a\r\nb"},
      {"a\n\rb", {}, "a\r\nb"},  // LF CR is one line end
      {"a\r\nb", {}, "a\r\nb"},
      {"a\rb", {}, "a\rb"},
      {"\n\n", {}, "\r\n\r\n"},
      {"\r\r", {}, "\r\r"},
      {"\n\r\n", {}, "\r\n\r\n"},
      {"\r\n\r", {}, "\r\n\r"},
      {"%\n|", {}, "\r\n|"},  // a line end as the conversion
      {"%\n\r|", {}, "\r\n|"},
      {"%\r\n|", {}, "\r\n|"},
      {"%\r|", {}, "\r|"},
      {"%5\n", {}, "   \r\n"},
  });
}

TEST(FormatText, UnknownConversionsAndFormatEnds) {
  CheckTable({
      {"%q", {}, "q"},
      {"%5q", {}, "    q"},
      {"%-3q|", {}, "q  |"},
      {"%.0q", {}, ""},
      {"%.3q", {}, "  q"},  // a precision pads texts with spaces
      {"%lq", {}, "q"},
      {"%5%", {}, "    %"},
      {"abc%", {}, "abc"},       // format ends in '%': nothing for it
      {"ab%5", {}, "ab     "},   // ends inside the directive: its padding only
      {"%-5", {}, "     "},
      {"%.3", {}, ""},
      {"%l", {}, ""},
      {"%05", {}, "     "},  // no number, so the zero flag pads with spaces
  });
}

TEST(FormatText, Hexadecimal) {
  CheckTable({
      {"%x", {255}, "FF"},
      {"%8x", {255}, "      FF"},
      {"%08x", {255}, "000000FF"},
      {"%8X", {255}, "000000FF"},  // %X implies the zero flag
      {"%X", {255}, "FF"},
      {"%x", {0}, "0"},
      {"%x", {0xABCDEF}, "ABCDEF"},  // upper case for %x too
      {"%x", {Int(-1)}, "FFFFFFFF"},
      {"%lx", {Int(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%Lx", {0x123456789ABCDEF0}, "123456789ABCDEF0"},
      {"%llx", {0x10}, "10"},
      {"%x", {0x1234567890}, "34567890"},  // without 'l' only the low 32 bits
      {"%x", {0x80000000}, "80000000"},
      {"%-8X|", {255}, "FF      |"},  // left alignment turns zero fill off
      {"%.4x", {255}, "00FF"},
      {"%8.4x", {255}, "    00FF"},
      {"%08.4x", {255}, "    00FF"},  // a precision turns zero fill off
      {"%+x", {255}, "+FF"},
      {"% x", {255}, " FF"},
      {"%+08x", {255}, "+00000FF"},  // the prefix counts within the width
      {"%,x", {1234567}, "12D687"},  // no grouping in hexadecimal
      {"%.0x", {0}, ""},
      {"%2x", {0x12345}, "12345"},  // a narrow field never cuts a number
      {"0x%02x,0x%02X", {7, 0xA}, "0x07,0x0A"},
  });
}

TEST(FormatText, Decimal) {
  CheckTable({
      {"%d", {0}, "0"},
      {"%d", {7}, "7"},
      {"%d", {Int(-7)}, "-7"},
      {"%05d", {Int(-7)}, "-0007"},
      {"%5d", {Int(-7)}, "   -7"},
      {"%.3d", {Int(-7)}, "-007"},
      {"%08.3d", {7}, "     007"},
      {"%-05d|", {7}, "7    |"},
      {"%+d", {7}, "+7"},
      {"% d", {7}, " 7"},
      {"%+ d", {7}, "+7"},  // '+' wins over ' '
      {"% +d", {7}, "+7"},
      {"%+d", {Int(-7)}, "-7"},  // '-' wins over '+'
      {"% d", {Int(-7)}, "-7"},
      {"%+05d", {7}, "+0007"},
      {"% 5d", {7}, "    7"},
      {"%u", {7}, "7"},
      {"% u", {7}, " 7"},
      {"%+u", {7}, "7"},  // '+' is ignored for %u
      {"%u", {Int(-1)}, "4294967295"},
      {"%lu", {Int(-1)}, "18446744073709551615"},
      {"%ld", {Int(Int64Min)}, "-9223372036854775808"},
      {"%lu", {Int(Int64Min)}, "9223372036854775808"},
      {"%d", {Int(INT32_MIN)}, "-2147483648"},
      {"%d", {INT32_MAX}, "2147483647"},
      {"%d", {0xFFFFFFFF}, "-1"},          // a 32-bit int, sign-extended
      {"%d", {0x100000005}, "5"},          // the slot's high half is ignored
      {"%ld", {0x100000005}, "4294967301"},
      {"%d", {1234567890}, "1234567890"},
      {"%ld", {10000000000000000000ull}, "-8446744073709551616"},
      {"%lu", {10000000000000000000ull}, "10000000000000000000"},
      {"%.0d", {0}, ""},
      {"%5.0d", {0}, "     "},
      {"%-5.0d|", {0}, "     |"},
      {"%.0d", {5}, "5"},
      {"%.d", {0}, "0"},  // '.' without digits leaves the precision at 1
      {"%+.0d", {0}, "+"},
      {"% .0d", {0}, " "},
      {"%.10d", {Int(-123)}, "-0000000123"},
      {"%20.10d", {123}, "          0000000123"},
  });
}

// The digit count of a decimal number is read off a table of the powers of
// ten: each power and the number below it, plain, in a field wider than the
// number (whose padding shows a wrong count) and signed.
TEST(FormatText, DecimalDigitsAtEveryPowerOfTen) {
  std::vector<FormatRow> Rows;
  UINT64 Power = 1;
  for (int Exponent = 0; Exponent <= 19; Exponent++) {
    for (const UINT64 Value : {Power - 1, Power}) {
      const std::string Digits = std::to_string(Value);
      const std::string Padded = std::string(22 - Digits.size(), ' ') + Digits;
      Rows.push_back({"%lu", {Value}, Digits});
      Rows.push_back({"%22lu", {Value}, Padded});
      Rows.push_back({"%022lu", {Value}, std::string(22 - Digits.size(), '0') + Digits});
      if (Value <= 0x7FFFFFFFFFFFFFFFull) {
        Rows.push_back({"%ld", {Value}, Digits});
        Rows.push_back({"%ld", {Int(-static_cast<INT64>(Value))}, Value == 0 ? "0" : "-" + Digits});
      }
      if (Value <= 0xFFFFFFFFull) {
        Rows.push_back({"%u", {Value}, Digits});
        Rows.push_back({"%12u|", {Value}, std::string(12 - Digits.size(), ' ') + Digits + "|"});
      }
    }
    if (Exponent < 19) {
      Power *= 10;
    }
  }
  Rows.push_back({"%lu", {~0ULL}, "18446744073709551615"});  // the most digits
  CheckTable(Rows);
}

TEST(FormatText, ThousandsGrouping) {
  CheckTable({
      {"%,d", {1234567}, "1,234,567"},
      {"%,d", {Int(-1234567)}, "-1,234,567"},
      {"%,d", {123}, "123"},
      {"%,d", {0}, "0"},
      {"%,d", {1234}, "1,234"},
      {"%,d", {12345}, "12,345"},
      {"%,d", {123456}, "123,456"},
      {"%,d", {Int(-100)}, "-100"},
      {"%0,10d", {1234}, "     1,234"},  // grouping turns zero fill off
      {"%,.5d", {12}, "12"},            // and a precision has no effect
      {"%,.0d", {0}, "0"},              // zero keeps its digit: grouping sets the precision to 1
      {"%,.0u", {0}, "0"},
      {"%5,.0d", {0}, "    0"},
      {"%,10d", {Int(-1234567)}, "-1,234,567"},
      {"%-12,d|", {1234567}, "1,234,567   |"},
      {"%,lu", {Int(-1)}, "18,446,744,073,709,551,615"},
      {"%,ld", {Int(Int64Min)}, "-9,223,372,036,854,775,808"},
      {"%+,d", {1000}, "+1,000"},
      {"% ,d", {999}, " 999"},
      {"%,u", {Int(-1)}, "4,294,967,295"},
  });
}

TEST(FormatText, WidthPrecisionOrderAndStars) {
  CheckTable({
      {"%5.2d", {7}, "   07"},
      {"%.2-5d|", {7}, "00007|"},  // after '.' every digit run is the precision
      {"%3.1.4d", {7}, "0007"},
      {"%5*d", {3, 7}, "  7"},       // a later width replaces an earlier one
      {"%*d", {5, 42}, "   42"},
      {"%-*d|", {5, 42}, "42   |"},
      {"%.*d", {4, 42}, "0042"},
      {"%*.*d", {6, 4, 42}, "  0042"},
      {"%0*d", {5, 42}, "00042"},
      {"%*d", {Int(-3), 42}, "42"},  // a huge width: the signed difference is negative
      {"%*s|", {Int(-3), Ptr(WideAb)}, "ab|"},
      {"%18446744073709551618d", {7}, " 7"},  // the width wraps modulo 2^64
      {"%-0+ 8d|", {7}, "+7      |"},
      {"%--5d|", {7}, "7    |"},
      {"%00005d", {7}, "00007"},
  });
}

TEST(FormatText, Pointers) {
  CheckTable({
      {"%p", {0x1234}, "1234"},
      {"%16p", {0x1234}, "0000000000001234"},
      {"%+p", {0x1234}, "1234"},
      {"% p", {0x1234}, "1234"},
      {"%-8p|", {0x1234}, "1234    |"},
      {"%p", {0xFFFFFFFFFFFFFFFF}, "FFFFFFFFFFFFFFFF"},
      {"%.8p", {0x1234}, "00001234"},
      {"%p", {0}, "0"},
  });
}

TEST(FormatText, Characters) {
  CheckTable({
      {"%c", {'A'}, "A"},
      {"%c", {0}, " "},  // an empty text padded to the default precision
      {"%.0c", {0}, ""},
      {"%3c", {'x'}, "  x"},
      {"%-3c|", {'x'}, "x  |"},
      {"%.0c", {'x'}, ""},
      {"%.3c", {'x'}, "  x"},
      {"%c", {0x10041}, "A"},  // only the low 16 bits
      {"[%c%c]", {'o', 'k'}, "[ok]"},
  });
}

TEST(FormatText, AsciiStrings) {
  CheckTable({
      {"%a", {Ptr(Hello)}, "hello"},
      {"%a", {0}, "<null string>"},
      {"%.3a", {Ptr(Abcdef)}, "abc"},
      {"%.5a", {Ptr(Abc)}, "  abc"},
      {"%.a", {Ptr(Abc)}, "a"},
      {"%.a", {Ptr(Empty)}, " "},
      {"%a|", {Ptr(Empty)}, "|"},
      {"%5a", {Ptr(Ab)}, "   ab"},
      {"%-5a|", {Ptr(Ab)}, "ab   |"},
      {"%05a", {Ptr(Ab)}, "   ab"},  // zero fill is for numbers only
      {"%+a", {Ptr(Ab)}, "ab"},
      {"%.0a", {Ptr(Abc)}, ""},
      {"%8.2a", {Ptr(Abc)}, "      ab"},
      {"%-8.2a|", {Ptr(Abc)}, "ab      |"},
      {"%1a", {Ptr(Hello)}, "hello"},
      {"%.20a", {0}, "       <null string>"},
      {"%.4a", {0}, "<nul"},
  });
}

TEST(FormatText, WideStrings) {
  CheckTable({
      {"%s", {Ptr(WideHello)}, "hello"},
      {"%S", {Ptr(WideHello)}, "hello"},
      {"%s", {0}, "<null string>"},
      {"%S", {0}, "<null string>"},
      {"%.3s", {Ptr(WideAbcdef)}, "abc"},
      {"%.5s", {Ptr(WideAbc)}, "  abc"},
      {"%.s", {Ptr(WideAbc)}, "a"},
      {"%.s", {Ptr(WideEmpty)}, " "},
      {"%5s", {Ptr(WideAb)}, "   ab"},
      {"%-5s|", {Ptr(WideAb)}, "ab   |"},
      {"%5.1s|", {Ptr(WideAb)}, "    a|"},
  });
}

TEST(FormatText, DevicePathPieces) {
  CheckTable({
      {"Pci(0x%x,0x%x)", {0x1F, 2}, "Pci(0x1F,0x2)"},
      {"%d.%d.%d.%d", {192, 168, 0, 1}, "192.168.0.1"},
      {"Ata(%a,%a,%d)", {Ptr("Primary"), Ptr("Master"), 0}, "Ata(Primary,Master,0)"},
      {"Ven%s(%a", {Ptr(u"Hw"), Ptr("x")}, "VenHw(x"},
      {"0x%lx,0x%lx", {0x100000000, 0xFFFF}, "0x100000000,0xFFFF"},
  });
}

TEST(FormatText, MissingSlotsReadZero) {
  CheckTable({
      {"%d %x %s|", {}, "0 0 <null string>|"},
      {"%*d", {}, "0"},
      {"%d,%d,%d", {1}, "1,0,0"},
      {"%c|", {}, " |"},
  });
  // A null argument list is an empty one.
  char Buffer[16];
  EXPECT_EQ(FormatText(Buffer, sizeof Buffer, 0, "%d%a", nullptr), 14u);
  EXPECT_STREQ(Buffer, "0<null string>");
}

TEST(FormatText, CallerFlagsOnlyTakeEffect) {
  // Working bits passed by the caller change nothing.
  char Buffer[16];
  const UINT64 Slots[] = {7};
  const FormatArguments Arguments = {Slots, 1};
  EXPECT_EQ(FormatText(Buffer, sizeof Buffer,
                       FmtAlignLeft | FmtSignPlus | FmtZeroFill | FmtHexRadix | FmtHasWidth |
                           FmtGroupThousands | FmtArg64,
                       "[%d]", &Arguments),
            3u);
  EXPECT_STREQ(Buffer, "[7]");
}

TEST(FormatText, WideTextUnits) {
  struct Case {
    std::u16string Format;
    std::vector<UINT64> Slots;
    std::u16string WideOutput;
    std::string AsciiOutput;  // low bytes only
  };
  static const CHAR16 Lstroke[] = u"\u0141bc";
  const std::vector<Case> Cases = {
      {u"x\u20ACy", {}, u"x\u20ACy", std::string("x\xAC" "y")},
      {u"%s", {Ptr(Lstroke)}, u"\u0141bc", "Abc"},
      {u"%c", {0x263A}, u"\u263A", ":"},
      {u"%\u20AC", {}, u"\u20AC", "\xAC"},  // an unknown conversion keeps its full value
      {u"\u0125d", {}, u"\u0125d", "%d"},   // a low byte of '%' is no directive
      {u"\u0100", {}, u"\u0100", std::string(1, '\0')},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.AsciiOutput));
    const FormatArguments Arguments = {C.Slots.data(), C.Slots.size()};
    CHAR16 Wide[32];
    const UINTN WideCount =
        FormatText(Wide, 32, FmtWideFormat | FmtWideOutput, C.Format.c_str(), &Arguments);
    EXPECT_EQ(std::u16string(Wide, WideCount), C.WideOutput);
    EXPECT_EQ(Wide[WideCount], 0);
    UINT8 Ascii[32];
    const UINTN AsciiCount = FormatText(Ascii, 32, FmtWideFormat, C.Format.c_str(), &Arguments);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(Ascii), AsciiCount), C.AsciiOutput);
    EXPECT_EQ(Ascii[AsciiCount], 0);
    EXPECT_EQ(FormatText(nullptr, 0, FmtMeasureOnly | FmtWideFormat, C.Format.c_str(), &Arguments),
              AsciiCount);
  }
}

TEST(FormatText, PrecisionReadsNoFurther) {
  // A string read with a precision need not be terminated past it; the exact
  // heap blocks let AddressSanitizer catch a read beyond.
  std::vector<char> Bytes = {'a', 'b', 'c'};
  std::vector<CHAR16> Units = {u'x', u'y'};
  CheckRow({"%.3a|%.2s|", {Ptr(Bytes.data()), Ptr(Units.data())}, "abc|xy|"});
  CheckRow({"%5.3a|", {Ptr(Bytes.data())}, "  abc|"});
}

TEST(FormatText, CutOff) {
  char Buffer[8];
  EXPECT_EQ(FormatText(Buffer, 5, 0, "hello", nullptr), 4u);
  EXPECT_STREQ(Buffer, "hell");
  EXPECT_EQ(FormatText(Buffer, 1, 0, "hello", nullptr), 0u);
  EXPECT_STREQ(Buffer, "");
  // The rest of the format is not read once the buffer is full: the second
  // directive's argument is never taken.
  const UINT64 Slots[] = {1234};
  const FormatArguments Arguments = {Slots, 1};
  EXPECT_EQ(FormatText(Buffer, 3, 0, "%d%d", &Arguments), 2u);
  EXPECT_STREQ(Buffer, "12");
  // Measuring a field narrower than its text counts the whole text.
  const UINT64 HelloSlot[] = {Ptr(WideHello)};
  const FormatArguments HelloArguments = {HelloSlot, 1};
  EXPECT_EQ(FormatText(nullptr, 0, FmtMeasureOnly, "%s", &HelloArguments), 5u);
  EXPECT_EQ(FormatText(nullptr, 0, FmtMeasureOnly, "%2s", &HelloArguments), 5u);
}

TEST(FormatText, MeasuringSaturates) {
  // Three fields of 2^63 - 1 units: more than a UINTN counts. The count
  // stays at its largest value instead of wrapping to a small number.
  const char Format[] = "%9223372036854775807d%9223372036854775807d%9223372036854775807d";
  EXPECT_EQ(FormatText(nullptr, 0, FmtMeasureOnly, Format, nullptr), ~static_cast<UINTN>(0));
  EXPECT_EQ(FormatText(nullptr, 0, FmtMeasureOnly, "%9223372036854775807dab", nullptr),
            0x8000000000000001ull);
  char Buffer[8];
  EXPECT_EQ(FormatText(Buffer, sizeof Buffer, 0, Format, nullptr), 7u);
  EXPECT_STREQ(Buffer, "       ");
}

TEST(FormatText, Refusals) {
  const std::string Limit(MaxTextLength, 'x');
  const std::string OverLimit(MaxTextLength + 1, 'x');
  const std::u16string WideLimit(MaxTextLength, u'x');
  const std::u16string WideOverLimit(MaxTextLength + 1, u'x');
  std::vector<CHAR16> Big(MaxTextLength + 2, 0x5A5A);
  struct Case {
    const char *What;
    VOID *Buffer;
    UINTN BufferSize;
    UINTN Flags;
    const VOID *Format;
    UINTN Expected;
  };
  const Case Cases[] = {
      {"null buffer when printing", nullptr, 10, 0, "abc", 0},
      {"buffer size 0 when printing", Big.data(), 0, FmtWideOutput, "abc", 0},
      {"null format", Big.data(), 10, FmtWideOutput, nullptr, 0},
      {"null format, measuring", nullptr, 0, FmtMeasureOnly, nullptr, 0},
      {"buffer size above the limit", Big.data(), MaxTextLength + 1, FmtWideOutput, "abc", 0},
      {"buffer size above the limit, measuring", Big.data(), MaxTextLength + 1,
       FmtMeasureOnly | FmtWideOutput, "abc", 0},
      {"ASCII format above the limit", Big.data(), 10, FmtWideOutput, OverLimit.c_str(), 0},
      {"ASCII format above the limit, measuring", nullptr, 0, FmtMeasureOnly, OverLimit.c_str(), 0},
      {"CHAR16 format above the limit", Big.data(), 10, FmtWideOutput | FmtWideFormat,
       WideOverLimit.c_str(), 0},
      {"CHAR16 format above the limit, measuring", nullptr, 0, FmtMeasureOnly | FmtWideFormat,
       WideOverLimit.c_str(), 0},
      // Accepted at the limit.
      {"ASCII format at the limit, measuring", nullptr, 0, FmtMeasureOnly, Limit.c_str(),
       MaxTextLength},
      {"CHAR16 format at the limit, measuring", nullptr, 0, FmtMeasureOnly | FmtWideFormat,
       WideLimit.c_str(), MaxTextLength},
      {"buffer size at the limit", Big.data(), MaxTextLength, FmtWideOutput, Limit.c_str(),
       MaxTextLength - 1},
      {"measuring with a buffer", Big.data(), 1, FmtMeasureOnly | FmtWideOutput, "abc", 3},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    std::fill(Big.begin(), Big.end(), 0x5A5A);
    EXPECT_EQ(FormatText(C.Buffer, C.BufferSize, C.Flags, C.Format, nullptr), C.Expected);
    if (C.Expected == 0 || (C.Flags & FmtMeasureOnly) != 0) {
      // Refused or measured: not even a NUL is written.
      EXPECT_EQ(Big[0], 0x5A5A);
    }
  }
  EXPECT_EQ(Big[MaxTextLength + 1], 0x5A5A);
}

TEST(FormatWide, SizeInBytes) {
  struct Case {
    UINTN Bytes;
    std::u16string Expected;
  };
  const Case Cases[] = {
      {22, u"0123456789"}, {23, u"0123456789"}, {21, u"012345678"},
      {2, u""},            {1, u"\xFFFF"},      {0, u"\xFFFF"},  // under one unit: refused, untouched
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Bytes);
    CHAR16 Buffer[16];
    std::fill(std::begin(Buffer), std::end(Buffer), 0xFFFF);
    const UINTN Written = FormatWide(Buffer, C.Bytes, u"%s", u"0123456789abcdef");
    if (C.Expected == u"\xFFFF") {
      EXPECT_EQ(Written, 0u);
      EXPECT_EQ(Buffer[0], 0xFFFF);
      continue;
    }
    EXPECT_EQ(std::u16string(Buffer, Written), C.Expected);
    EXPECT_EQ(Buffer[Written], 0);
    EXPECT_EQ(Buffer[Written + 1], 0xFFFF);
  }
}

TEST(FillCharacters, Units) {
  struct Case {
    INTN Count;
    UINTN Room;  // bytes before End
    UINTN UnitBytes;
    std::vector<UINT8> Expected;  // the first bytes of the area after the call
  };
  const Case Cases[] = {
      {3, 8, 1, {0x41, 0x41, 0x41, 0xEE}},
      {3, 2, 1, {0x41, 0x41, 0xEE}},        // stops at End
      {0, 8, 1, {0xEE}},
      {-4, 8, 1, {0xEE}},                   // below 0 writes nothing
      {2, 8, 2, {0x41, 0x26, 0x41, 0x26, 0xEE}},  // low byte, then high byte
      {3, 4, 2, {0x41, 0x26, 0x41, 0x26, 0xEE}},
      {2, 3, 2, {0x41, 0x26, 0xEE}},        // half a unit of room takes no unit
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Count);
    UINT8 Area[16];
    std::fill(std::begin(Area), std::end(Area), 0xEE);
    UINT8 *End = FillCharacters(Area, Area + C.Room, C.Count, 0x2641, C.UnitBytes);
    const UINTN Written = C.Expected.size() - 1;
    EXPECT_EQ(End, Area + Written);
    EXPECT_EQ(std::vector<UINT8>(Area, Area + C.Expected.size()), C.Expected);
  }
}

}  // namespace
