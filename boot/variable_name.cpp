/*
 * Builds and takes apart variable names and their file names, and finds free option numbers.
 * GlobalVariableOf reduces a file name to the variable name, which ParseOptionName splits into
 * kind and number; OptionVariableName and GlobalFileName go the other way. Text that does not fit
 * gives nullopt, and no function here touches a file or keeps state.
 */
#include "boot/variable_name.h"

#include <cstdio>

namespace boot {
namespace {

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Changes A to Z only, so unlike tolower it does not depend on the locale.
char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

constexpr OptionKind Kinds[] = {OptionKind::Boot, OptionKind::Driver, OptionKind::SysPrep,
                                OptionKind::PlatformRecovery};

}  // namespace

const char *OptionPrefix(OptionKind Kind) {
  switch (Kind) {
    case OptionKind::Boot: return "Boot";
    case OptionKind::Driver: return "Driver";
    case OptionKind::SysPrep: return "SysPrep";
    case OptionKind::PlatformRecovery: return "PlatformRecovery";
  }
  return "";
}

const char *OrderVariable(OptionKind Kind) {
  switch (Kind) {
    case OptionKind::Boot: return "BootOrder";
    case OptionKind::Driver: return "DriverOrder";
    case OptionKind::SysPrep: return "SysPrepOrder";
    case OptionKind::PlatformRecovery: return nullptr;
  }
  return nullptr;
}

std::string FormatOptionNumber(std::uint16_t Number) {
  // Room enough: a 16-bit number takes at most four hex digits and the NUL.
  char Digits[8];
  std::snprintf(Digits, sizeof Digits, "%04X", static_cast<unsigned>(Number));
  return Digits;
}

std::string OptionVariableName(OptionKind Kind, std::uint16_t Number) {
  return OptionPrefix(Kind) + FormatOptionNumber(Number);
}

std::string GlobalFileName(std::string_view VariableName) {
  return std::string(VariableName) + "-" + GlobalVariableGuid;
}

std::optional<std::string> GlobalVariableOf(std::string_view FileName) {
  const std::string_view Guid = GlobalVariableGuid;
  // The least is one name character, the dash and the 36 of the GUID, 38 in all. The size is
  // tested first, as the index of the dash would wrap around on a shorter name.
  if (FileName.size() < Guid.size() + 2 || FileName[FileName.size() - Guid.size() - 1] != '-') {
    return std::nullopt;
  }
  std::string_view Tail = FileName.substr(FileName.size() - Guid.size());
  for (std::size_t I = 0; I < Guid.size(); I++) {
    if (Lower(Tail[I]) != Guid[I]) {
      return std::nullopt;
    }
  }
  return std::string(FileName.substr(0, FileName.size() - Guid.size() - 1));
}

std::optional<OptionName> ParseOptionName(std::string_view VariableName) {
  for (OptionKind Kind : Kinds) {
    std::string_view Prefix = OptionPrefix(Kind);
    // The exact length rules out BootOrder, 9 characters against 8. BootNext has 8 and gets
    // through, but "Next" then fails as a number.
    if (VariableName.size() != Prefix.size() + 4 || VariableName.substr(0, Prefix.size()) != Prefix) {
      continue;
    }
    std::string_view Digits = VariableName.substr(Prefix.size());
    auto Number = ParseOptionNumber(Digits);
    if (!Number) {
      // Trying the other kinds is pointless, as no prefix is the start of another.
      return std::nullopt;
    }
    // Boot000a still gives number 10, and this flag tells it from Boot000A.
    bool LowerCase = Digits.find_first_of("abcdef") != std::string_view::npos;
    return OptionName{Kind, *Number, LowerCase};
  }
  return std::nullopt;
}

std::optional<std::uint16_t> ParseOptionNumber(std::string_view Text) {
  if (Text.size() != 4) {
    return std::nullopt;
  }
  unsigned Number = 0;
  for (char C : Text) {
    int V = HexValue(C);
    if (V < 0) {
      return std::nullopt;
    }
    // "01AF" runs through 0, 1, 26 and 431.
    Number = Number * 16 + static_cast<unsigned>(V);
  }
  return static_cast<std::uint16_t>(Number);
}

std::optional<std::uint16_t> LowestFreeNumber(const std::set<std::uint16_t> &Used) {
  // Wider than 16 bits, so that a full set takes it to 0x10000 where a uint16_t would wrap to 0.
  unsigned Candidate = 0;
  // The set runs in ascending order, so the first number that differs from the candidate shows a
  // gap: 0, 1, 3 gives 2, and an empty set gives 0.
  for (std::uint16_t Number : Used) {
    if (Number != Candidate) {
      break;
    }
    Candidate++;
  }
  if (Candidate > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(Candidate);
}

}  // namespace boot
