// What notifier.ffs holds: the module's file name GUID, its user-interface
// name, and the dependency expression that keeps the SMM core from
// dispatching it before the protocols its entry point needs are installed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uefi/base.h"

namespace notifier_file {

// FAC37912-26C9-4FA0-8384-63DEEC6B6373, chosen once for this module: the name
// a platform's firmware volume lists it under. Never change it.
extern const EFI_GUID FileName;

inline constexpr std::string_view UserInterfaceName = "Notifier";

// One protocol the dependency expression requires, in expression order.
struct Dependency {
  EFI_GUID Guid;
  const char *Name;  // e.g. "EFI_SMM_BASE2_PROTOCOL"
};
// SMM Base2, SMM Access2, the power-button and Sx dispatch protocols and the
// variable architectural protocol.
std::span<const Dependency> Dependencies();

// The expression itself: PUSH each dependency, AND them, END.
std::vector<std::uint8_t> DependencyExpression();

// The complete file around Pe32 (which must already be checked as an image):
// SMM_DEPEX, PE32, USER_INTERFACE and VERSION sections. False with Error when
// it would not fit an FFS file.
bool Build(std::span<const std::uint8_t> Pe32, std::uint16_t BuildNumber, std::string_view Version,
           std::vector<std::uint8_t> &File, std::string &Error);

}  // namespace notifier_file
