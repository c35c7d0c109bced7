/*
 * Opens the variable store and reads it for the boot commands, ending the command through Fail
 * when the store cannot be used, so that callers handle only values and absence. A command opens
 * the store first, then lists its load options into an OptionVariables, against which entry
 * numbers are looked up, and reads single variables by name. Nothing is cached between these
 * calls, so a variable that was listed can be gone when it is read.
 */
#include "tools/devpath/boot_state.h"

#include <cstdlib>

#include "boot/control_variables.h"

namespace devpath_tool {

boot::EfivarfsStore OpenFolder(const Arguments &Parsed) {
  std::string Why;
  auto Store = boot::OpenStore(boot::ChooseFolder(Parsed.Value("--efivars"), std::getenv("EFIVARFS_PATH")), &Why);
  if (!Store) {
    Fail(ExitBadInput, Why);
  }
  return *Store;
}

bool OptionVariables::Has(boot::OptionKind Kind, std::uint16_t Number) const {
  auto Found = Files.find(Kind);
  return Found != Files.end() && Found->second.count(Number) != 0;
}

OptionVariables ListOptionVariables(const boot::EfivarfsStore &Store) {
  std::vector<std::string> Names;
  std::string Why;
  if (!Store.ListFiles(&Names, &Why)) {
    Fail(ExitBadInput, Why);
  }
  OptionVariables Out;
  for (const std::string &File : Names) {
    // Two filters: files that are not global variables are skipped, then global variables that are
    // not load options, such as BootOrder.
    auto Name = boot::GlobalVariableOf(File);
    if (!Name) continue;
    auto Option = boot::ParseOptionName(*Name);
    if (!Option) continue;
    if (Option->LowerCase) {
      Out.LowerCase.push_back(File);
    } else {
      Out.Files[Option->Kind][Option->Number] = File;
    }
  }
  return Out;
}

std::optional<boot::Variable> ReadGlobal(const boot::EfivarfsStore &Store, const std::string &Name) {
  boot::Variable Value;
  std::string Why;
  // Absence is a normal answer and is returned; a failed read leaves the switch and ends in Fail,
  // which does not return.
  switch (Store.Read(boot::GlobalFileName(Name), &Value, &Why)) {
    case boot::ReadStatus::Found: return Value;
    case boot::ReadStatus::Missing: return std::nullopt;
    case boot::ReadStatus::Failed: break;
  }
  Fail(ExitBadInput, Why);
}

std::vector<std::uint16_t> ReadOrderForUpdate(const boot::EfivarfsStore &Store, const std::string &Name) {
  auto Value = ReadGlobal(Store, Name);
  if (!Value) return {};
  std::string Why;
  auto Numbers = boot::DecodeNumberList(Value->Data, &Why);
  // Going on with a part of the list would lose the other numbers at the next write. The boot
  // order command can replace damaged data because it does not decode the old list.
  if (!Numbers) {
    Fail(ExitBadInput, Name + " " + Why + "; set it whole with devpath boot order");
  }
  return *Numbers;
}

std::uint32_t AttributesFor(const std::optional<boot::Variable> &Existing) {
  return Existing ? Existing->Attributes : boot::BootVariableAttributes;
}

std::uint16_t NumberArgument(const std::string &Text) {
  auto Number = boot::ParseOptionNumber(Text);
  if (!Number) {
    Fail(ExitUsage, "bad entry number " + Text + " (four hex digits expected)");
  }
  return *Number;
}

}  // namespace devpath_tool
