// boot-entries: the load-option lines of every Boot#### variable of a folder.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "boot/efivarfs_store.h"
#include "boot/variable_name.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/entry_view.h"

namespace devpath_tool {
namespace {

// Prints the boot entries of one variables folder as text. The folder's file names are first
// gathered into a map from entry number to file; BootOrder's numbers, followed by the mapped
// numbers it leaves out, then fix the printing order. Each entry is read and decoded only when its
// turn comes. A folder that cannot be listed or a BootOrder that cannot be read ends the command,
// while a bad entry only changes the final status.
const char BootEntriesHelp[] =
    "usage: devpath boot-entries [DIR]\n"
    "\n"
    "The load-option lines of every Boot#### variable in DIR (default\n"
    "/sys/firmware/efi/efivars), each after a Boot#### line, in BootOrder order\n"
    "when BootOrder exists, the entries it does not name after them.\n"
    "devpath boot list shows more, and as JSON.\n";

}  // namespace

// An entry that cannot be read or decoded is reported on standard error and
// the others still print; the status is then 1.
int BootEntriesCommand(const Words &Args) {
  if (PrintHelp(Args, BootEntriesHelp)) return 0;
  // A lone "-" has length 1 and so passes as a folder name; longer words starting with "-" are
  // refused.
  if (Args.size() > 1 || (Args.size() == 1 && Args[0].size() > 1 && Args[0][0] == '-')) {
    Fail(ExitUsage, "at most one DIR operand expected");
  }
  std::string Why;
  auto Store = boot::OpenStore(boot::ChooseFolder(Args.empty() ? std::nullopt : std::optional(Args[0]), nullptr), &Why);
  if (!Store) {
    // A folder given keeps the plain listing failure below.
    if (Args.empty()) Fail(ExitBadInput, Why);
    Store.emplace(Args[0], false);
  }
  std::vector<std::string> Files;
  if (!Store->ListFiles(&Files, &Why)) {
    Fail(ExitBadInput, Why);
  }
  // Keyed by number, so the later walk over the entries BootOrder does not name goes in ascending
  // order.
  std::map<int, std::string> Entries;
  bool HaveOrder = false;
  for (const std::string &File : Files) {
    auto Name = boot::GlobalVariableOf(File);
    if (!Name) continue;
    auto Option = boot::ParseOptionName(*Name);
    if (Option && Option->Kind == boot::OptionKind::Boot && !Option->LowerCase) {
      Entries[Option->Number] = File;
    } else if (*Name == "BootOrder" && File == boot::GlobalFileName("BootOrder")) {
      // Set only for the exact file name that the read below asks for, not for another spelling of
      // it.
      HaveOrder = true;
    }
  }
  std::vector<int> Order;
  if (HaveOrder) {
    boot::Variable Value;
    if (Store->Read(boot::GlobalFileName("BootOrder"), &Value, &Why) == boot::ReadStatus::Failed) {
      Fail(ExitBadInput, Why);
    }
    // Each number is two bytes, low byte first: 03 00 0A 00 gives 3 and 10. Testing I + 1 against
    // the size drops an odd last byte and also holds for empty data, where size minus 1 would
    // wrap.
    for (std::size_t I = 0; I + 1 < Value.Data.size(); I += 2) {
      Order.push_back(Value.Data[I] | (Value.Data[I + 1] << 8));
    }
    std::cout << "BootOrder:";
    for (std::size_t I = 0; I < Order.size(); I++) {
      std::cout << (I == 0 ? " " : ",") << boot::FormatOptionNumber(static_cast<std::uint16_t>(Order[I]));
    }
    std::cout << '\n';
  }
  // With Order 3, 1 and entries 1, 2, 3, 5 the result is 3, 1, 2, 5.
  for (const auto &Entry : Entries) {
    if (std::find(Order.begin(), Order.end(), Entry.first) == Order.end()) {
      Order.push_back(Entry.first);
    }
  }
  int Status = 0;
  std::vector<int> Shown;
  for (int Number : Order) {
    auto Found = Entries.find(Number);
    // BootOrder may name an entry twice or one that does not exist.
    if (Found == Entries.end() || std::find(Shown.begin(), Shown.end(), Number) != Shown.end()) {
      continue;
    }
    Shown.push_back(Number);
    const std::string Name = boot::OptionVariableName(boot::OptionKind::Boot, static_cast<std::uint16_t>(Number));
    boot::Variable Value;
    CodecError Error;
    // Stays empty when either the read or the decoding fails, so one test below covers both.
    std::optional<EntryView> View;
    if (Store->Read(Found->second, &Value, &Error.Message) == boot::ReadStatus::Found) {
      View = ViewOption(Value.Data, &Error);
    } else if (Error.Message.empty()) {  // removed between the listing and the read
      Error.Message = "the variable went away";
    }
    if (View) {
      std::cout << Name << '\n' << OptionLines(*View);
    } else {
      // Sends out the entries printed so far first, so the error appears in its place when both
      // streams share a terminal.
      std::cout.flush();
      std::cerr << "devpath: " << Name << ": " << Error.Message << '\n';
      Status = ExitBadInput;
    }
  }
  return Status;
}

}  // namespace devpath_tool
