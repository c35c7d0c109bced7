// Variable names: efivarfs file names, load option names and numbers.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "boot/variable_name.h"

namespace {

using boot::OptionKind;

// A name is one of the four prefixes followed by exactly four hex digits, with nothing before or
// after. Lower-case digits are still read, so Boot000a gives 0x000A, but they are flagged in
// LowerCase.
TEST(VariableName, LoadOptionNames) {
  const struct {
    const char *Name;
    std::optional<OptionKind> Kind;
    std::uint16_t Number;
    bool LowerCase;
  } Cases[] = {
      {"Boot0000", OptionKind::Boot, 0x0000, false},
      {"Boot00AF", OptionKind::Boot, 0x00AF, false},
      {"BootFFFF", OptionKind::Boot, 0xFFFF, false},
      {"Boot000a", OptionKind::Boot, 0x000A, true},  // firmware ignores it; the list warns
      {"Driver0001", OptionKind::Driver, 0x0001, false},
      {"SysPrep0010", OptionKind::SysPrep, 0x0010, false},
      {"PlatformRecovery0000", OptionKind::PlatformRecovery, 0x0000, false},
      {"BootOrder", std::nullopt, 0, false},        // a control variable
      {"BootNext", std::nullopt, 0, false},
      {"Boot001", std::nullopt, 0, false},          // three digits
      {"Boot00001", std::nullopt, 0, false},        // five digits
      {"Boot00G1", std::nullopt, 0, false},         // not hex
      {"boot0001", std::nullopt, 0, false},         // names are case-sensitive
      {"DriverOrder", std::nullopt, 0, false},
      {"", std::nullopt, 0, false},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Parsed = boot::ParseOptionName(Case.Name);
    // An ASSERT, because the lines below dereference both optionals and need them to agree. Number
    // and LowerCase are not compared in the rows without a Kind.
    ASSERT_EQ(Parsed.has_value(), Case.Kind.has_value());
    if (!Parsed) continue;
    EXPECT_EQ(Parsed->Kind, *Case.Kind);
    EXPECT_EQ(Parsed->Number, Case.Number);
    EXPECT_EQ(Parsed->LowerCase, Case.LowerCase);
  }
}

// A file name is the variable name, a dash and the GUID. The GUID contains dashes itself, so the
// first dash in the name cannot be relied on to mark the split: the last row has dashes but no
// variable name.
TEST(VariableName, GlobalFileNames) {
  const struct {
    const char *File;
    std::optional<std::string> Variable;
  } Cases[] = {
      {"Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c", "Boot0001"},
      {"BootOrder-8BE4DF61-93CA-11D2-AA0D-00E098032B8C", "BootOrder"},  // GUID case does not matter
      {"Setup-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9", std::nullopt},      // another vendor
      {"-8be4df61-93ca-11d2-aa0d-00e098032b8c", std::nullopt},           // no name
      {"Boot00018be4df61-93ca-11d2-aa0d-00e098032b8c", std::nullopt},    // no dash
      {"8be4df61-93ca-11d2-aa0d-00e098032b8c", std::nullopt},
      {"x", std::nullopt},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.File);
    EXPECT_EQ(boot::GlobalVariableOf(Case.File), Case.Variable);
  }
  // The number is padded to four upper-case digits, 0xAB to 00AB, and the GUID is written in lower
  // case although either case is read.
  EXPECT_EQ(boot::GlobalFileName(boot::OptionVariableName(OptionKind::SysPrep, 0xAB)),
            "SysPrep00AB-8be4df61-93ca-11d2-aa0d-00e098032b8c");
}

// The text has to be four hex digits in either case. "0x01", "-001" and " 001" are four characters
// long too, and strtoul in base 16 would take them, so checking the length and converting is not
// enough.
TEST(VariableName, NumbersGivenOnACommandLine) {
  const struct {
    const char *Text;
    std::optional<std::uint16_t> Number;
  } Cases[] = {
      {"0000", 0x0000}, {"00ab", 0x00AB}, {"00AB", 0x00AB}, {"FFFF", 0xFFFF},
      {"", std::nullopt}, {"1", std::nullopt}, {"00001", std::nullopt},
      {"0x01", std::nullopt}, {"-001", std::nullopt}, {" 001", std::nullopt},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(boot::ParseOptionNumber(Case.Text), Case.Number);
  }
  EXPECT_EQ(boot::FormatOptionNumber(0xab), "00AB");
}

TEST(VariableName, LowestFreeNumber) {
  std::set<std::uint16_t> Full;
  // The counter is wider than the numbers on purpose: a uint16_t would wrap from 0xFFFF to 0 and
  // the loop would never end.
  for (unsigned N = 0; N <= 0xFFFF; N++) Full.insert(static_cast<std::uint16_t>(N));
  std::set<std::uint16_t> AllButLast = Full;
  // Leaves 0xFFFF as the only free number, which catches a search that stops one short of the end.
  AllButLast.erase(0xFFFF);
  const struct {
    std::set<std::uint16_t> Used;
    // 0 is a proper answer, as for an empty set or {1, 2}, so a full set has to give nullopt. With
    // {0, 2, 3} the gap at 1 is taken, not the number after the highest.
    std::optional<std::uint16_t> Free;
    const char *What;
  } Cases[] = {
      {{}, 0, "nothing used"},
      {{0, 1, 2}, 3, "a run from zero"},
      {{1, 2}, 0, "zero free"},
      {{0, 2, 3}, 1, "a gap"},
      {{0, 0xFFFF}, 1, "the last used"},
      {AllButLast, 0xFFFF, "only the last free"},
      {Full, std::nullopt, "every number used"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    EXPECT_EQ(boot::LowestFreeNumber(Case.Used), Case.Free);
  }
}

}  // namespace
