// Names of the boot manager's variables: the efivarfs file name of a variable
// (its name, '-', its vendor GUID in lower case) and the numbered load option
// variables Boot####, Driver####, SysPrep#### and PlatformRecovery####, whose
// four hex digits are upper-case.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace boot {

// The vendor GUID of the boot manager's variables, as efivarfs writes it.
inline constexpr char GlobalVariableGuid[] = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

enum class OptionKind { Boot, Driver, SysPrep, PlatformRecovery };

// "Boot", "Driver", "SysPrep", "PlatformRecovery".
const char *OptionPrefix(OptionKind Kind);
// "BootOrder", "DriverOrder", "SysPrepOrder"; null for PlatformRecovery,
// which has no order variable.
const char *OrderVariable(OptionKind Kind);

// "Boot000A" for (Boot, 10).
std::string OptionVariableName(OptionKind Kind, std::uint16_t Number);
// "<Name>-<global GUID>".
std::string GlobalFileName(std::string_view VariableName);

// The variable name of a file name whose vendor GUID is the global one
// (compared without regard to case); nullopt for any other file name.
std::optional<std::string> GlobalVariableOf(std::string_view FileName);

// What a variable name is, among the load option variables.
struct OptionName {
  OptionKind Kind;
  std::uint16_t Number;
  bool LowerCase;  // its digits hold a-f: firmware does not see it as a load option
};
std::optional<OptionName> ParseOptionName(std::string_view VariableName);

// Four hex digits of either case, as given on a command line.
std::optional<std::uint16_t> ParseOptionNumber(std::string_view Text);
// "000A".
std::string FormatOptionNumber(std::uint16_t Number);

// The lowest number that Used does not hold; nullopt when all 65,536 are.
std::optional<std::uint16_t> LowestFreeNumber(const std::set<std::uint16_t> &Used);

}  // namespace boot
