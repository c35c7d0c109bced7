// What the boot commands read of a machine's variables: the folder chosen by
// --efivars or EFIVARFS_PATH, the load option variables it holds and the
// control variables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boot/efivarfs_store.h"
#include "boot/variable_name.h"
#include "tools/devpath/tool_support.h"

namespace devpath_tool {

// The store of --efivars DIR, else of EFIVARFS_PATH, else of the default
// folder; a folder that is not there is bad input.
boot::EfivarfsStore OpenFolder(const Arguments &Parsed);

struct OptionVariables {
  // Kind -> number -> file name; only names with upper-case digits.
  std::map<boot::OptionKind, std::map<std::uint16_t, std::string>> Files;
  // Files of load option variables with lower-case digits, which the
  // firmware does not take for load options.
  std::vector<std::string> LowerCase;

  bool Has(boot::OptionKind Kind, std::uint16_t Number) const;
};
OptionVariables ListOptionVariables(const boot::EfivarfsStore &Store);

// The global variable Name, nullopt when it is not there; a read failure is
// bad input.
std::optional<boot::Variable> ReadGlobal(const boot::EfivarfsStore &Store, const std::string &Name);

// An order variable's numbers (empty when it is not there). Damaged data is
// bad input: the commands that write refuse to build on it.
std::vector<std::uint16_t> ReadOrderForUpdate(const boot::EfivarfsStore &Store, const std::string &Name);

// The attribute word to write Name with: its own when it exists, else the
// boot manager's usual one.
std::uint32_t AttributesFor(const std::optional<boot::Variable> &Existing);

// XXXX as an option number; a usage failure otherwise.
std::uint16_t NumberArgument(const std::string &Text);

}  // namespace devpath_tool
