// The strict reading's keyword table against the module's: the same keywords,
// and for every number parameter the width its parser really keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/strict_schema.h"
#include "devpath/from_text/parsers.h"
#include "tests/strict/readings.h"
#include "tests/support/node_bytes.h"

namespace {

using devpath_api::KeywordSchema;
using devpath_api::KeywordSchemaCount;
using devpath_api::KeywordSchemas;
using devpath_api::ParamKind;
using devpath_api::ParamShape;
using devpath_api::RowRule;

TEST(StrictSchema, HasExactlyTheRowsOfTheKeywordTable) {
  std::multiset<std::u16string> Module;
  for (const NodeFromTextEntry *Row = NodeFromTextTable; Row->Keyword != nullptr; Row++) {
    Module.insert(Row->Keyword);
  }
  std::multiset<std::u16string> Strict;
  for (std::size_t Index = 0; Index < KeywordSchemaCount; Index++) {
    Strict.insert(KeywordSchemas[Index].Keyword);
  }
  EXPECT_EQ(Strict, Module);
  EXPECT_EQ(Strict.size(), 86u);
}

TEST(StrictSchema, RowsAreWellFormed) {
  for (std::size_t Index = 0; Index < KeywordSchemaCount; Index++) {
    const KeywordSchema &Row = KeywordSchemas[Index];
    SCOPED_TRACE(Narrow(Row.Keyword));
    ASSERT_LE(Row.ParamCount, devpath_api::MaxSchemaParams);
    for (std::size_t Param = 0; Param < Row.ParamCount; Param++) {
      const ParamShape &Shape = Row.Params[Param];
      EXPECT_NE(Shape.Name, nullptr);
      EXPECT_EQ(Shape.Kind == ParamKind::Word, Shape.Words != nullptr);
      if (Shape.Kind == ParamKind::Number || Shape.Kind == ParamKind::HexNumber || Shape.NumberFallback) {
        EXPECT_NE(Shape.Max, 0u);
      }
    }
  }
}

// A parameter text that the kind reads without loss, for the other parameters
// of a row while one is varied.
std::string NeutralText(const ParamShape &Shape) {
  switch (Shape.Kind) {
    case ParamKind::Word:
      return Narrow(Shape.Words[0]);
    case ParamKind::Parity:
      return "N";
    case ParamKind::Guid:
      return "8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
    case ParamKind::Ipv4:
      return "0.0.0.0";
    case ParamKind::Ipv6:
      return "::";
    case ParamKind::FixedHexBytes:
      return std::string(2 * Shape.Max, '0');
    case ParamKind::MacAddress:
      return std::string(12, '0');
    case ParamKind::Eui64:
      return "00-00-00-00-00-00-00-00";
    case ParamKind::EisaId:
      return "PNP0A03";
    case ParamKind::OptionalEisaId:
      return "0";
    case ParamKind::Number:
    case ParamKind::HexNumber:
    case ParamKind::Unread:
      return "0";
    default:
      return "";
  }
}

std::string Hex(std::uint64_t Value) {
  char Buffer[24];
  std::snprintf(Buffer, sizeof(Buffer), "0x%llX", static_cast<unsigned long long>(Value));
  return Buffer;
}

// Each number parameter with its largest value, half of it and one more, the
// others neutral: the parser keeps the largest value apart from half of it
// (the field is not narrower than the table says) and makes one more into 0
// or 1 (not wider), and the strict reading accepts the largest and refuses one
// more, at that parameter.
TEST(StrictSchema, NumberRangesAreTheWidthsTheParsersKeep) {
  for (std::size_t Index = 0; Index < KeywordSchemaCount; Index++) {
    const KeywordSchema &Row = KeywordSchemas[Index];
    if (Row.Rule == RowRule::MacLength || Row.Rule == RowRule::DnsList) {
      continue;  // the address form follows the number
    }
    for (std::size_t Param = 0; Param < Row.ParamCount; Param++) {
      const ParamShape &Shape = Row.Params[Param];
      bool Numeric = Shape.Kind == ParamKind::Number || Shape.Kind == ParamKind::HexNumber ||
                     Shape.NumberFallback;
      if (!Numeric) {
        continue;
      }
      SCOPED_TRACE(Narrow(Row.Keyword) + " " + Shape.Name);
      auto TextWith = [&](const std::string &Value, std::size_t *Offset) {
        std::string Text = Narrow(Row.Keyword) + "(";
        for (std::size_t Other = 0; Other < Row.ParamCount; Other++) {
          if (Other > 0) {
            Text += ",";
          }
          if (Other == Param) {
            *Offset = Text.size();
            Text += Value;
          } else if (Row.Rule == RowRule::SasTopology && Param == 3 && Other >= 4 && Other <= 6) {
            Text += "0";  // a numeric type leaves location, connect and bay unread
          } else {
            Text += NeutralText(Row.Params[Other]);
          }
        }
        return Text + ")";
      };
      std::size_t Offset = 0;
      const std::string Largest = TextWith(Hex(Shape.Max), &Offset);
      const std::string Half = TextWith(Hex(Shape.Max >> 1), &Offset);
      SCOPED_TRACE(Largest);
      devpath_api::StrictFinding Finding = Strict(Wide(Largest));
      EXPECT_FALSE(Finding.Refused) << Finding.Message;
      EXPECT_NE(LenientHex(Wide(Largest)), LenientHex(Wide(Half)));
      if (Shape.Max == ~static_cast<std::uint64_t>(0)) {
        continue;
      }
      const std::string OneMore = TextWith(Hex(Shape.Max + 1), &Offset);
      const std::optional<std::string> Kept = LenientHex(Wide(OneMore));
      EXPECT_TRUE(Kept == LenientHex(Wide(TextWith("0", &Offset))) ||
                  Kept == LenientHex(Wide(TextWith("1", &Offset))))
          << OneMore << " is kept by the parser";
      Finding = Strict(Wide(TextWith(Hex(Shape.Max + 1), &Offset)));
      EXPECT_TRUE(Finding.Refused) << OneMore;
      EXPECT_EQ(Finding.TextOffset, Offset);
    }
  }
}

}  // namespace
