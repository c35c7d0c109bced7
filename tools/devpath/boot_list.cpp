// boot list: the control variables and every load option of a machine, as
// lines or as one JSON document.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "boot/control_variables.h"
#include "tools/devpath/boot_state.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/entry_view.h"
#include "tools/devpath/text_codec.h"

namespace devpath_tool {
namespace {

using boot::OptionKind;

// Flushes standard output first, so that the warning lands after the lines already printed when
// both streams go to the same terminal.
void Warn(const std::string &Message) {
  std::cout.flush();
  std::cerr << "devpath: warning: " << Message << '\n';
}

// A one-number control variable; damaged data is warned about and read as
// not set.
std::optional<std::uint16_t> ReadNumber(const boot::EfivarfsStore &Store, const std::string &Name) {
  // A read failure does not come back from ReadGlobal as nullopt: it ends the command there. So
  // nullopt here means that the variable is missing or that its data is damaged, and only the
  // second case gives a warning.
  auto Value = ReadGlobal(Store, Name);
  if (!Value) return std::nullopt;
  std::string Why;
  auto Number = boot::DecodeNumber(Value->Data, &Why);
  if (!Number) Warn(Name + " " + Why + "; shown as not set");
  return Number;
}

// An order variable; nullopt when it is not there. Trailing odd bytes are
// warned about and left out.
std::optional<std::vector<std::uint16_t>> ReadOrder(const boot::EfivarfsStore &Store, const std::string &Name) {
  auto Value = ReadGlobal(Store, Name);
  if (!Value) return std::nullopt;
  std::string Why;
  // Two bytes make one number. The decode inside this branch is run just for the reason it leaves
  // in Why; its result is dropped. Five bytes, for example, give a warning, lose the fifth and are
  // then read as two numbers.
  if (Value->Data.size() % 2 != 0) {
    boot::DecodeNumberList(Value->Data, &Why);
    Warn(Name + " " + Why + "; its last byte is left out");
    Value->Data.pop_back();
  }
  return boot::DecodeNumberList(Value->Data, &Why);
}

// One load option as it was found. View is set when the data decoded; otherwise it is empty and
// Error says why, so readers must test View before using either.
struct ListedEntry {
  std::string Variable;
  std::uint16_t Number;
  std::optional<EntryView> View;
  CodecError Error;
};

// The entries of one kind: those Order names first, in its order, then the
// rest by number. Order numbers with no variable are warned about.
std::vector<ListedEntry> ReadEntries(const boot::EfivarfsStore &Store, const OptionVariables &Variables,
                                     OptionKind Kind, const std::optional<std::vector<std::uint16_t>> &Order) {
  std::vector<std::uint16_t> Numbers;
  // A kind with no variables has no key in the outer map, and at() would throw for it, so an empty
  // map stands in. The order's numbers are then all reported as having no variable.
  auto Files = Variables.Files.count(Kind) ? Variables.Files.at(Kind) : std::map<std::uint16_t, std::string>{};
  if (Order) {
    // A number that the order names twice is listed once, at its first place.
    for (std::uint16_t Number : boot::WithoutRepeats(*Order)) {
      if (Files.count(Number)) {
        Numbers.push_back(Number);
      } else {
        Warn(std::string(boot::OrderVariable(Kind)) + " names " + boot::FormatOptionNumber(Number) +
             ", which has no " + boot::OptionVariableName(Kind, Number) + " variable");
      }
    }
  }
  // The map iterates by rising number, which gives the remainder its order. With the order
  // 0003,0001 and the variables 0001, 0002 and 0003, the result is 0003, 0001, 0002.
  for (const auto &File : Files) {
    if (std::find(Numbers.begin(), Numbers.end(), File.first) == Numbers.end()) {
      Numbers.push_back(File.first);
    }
  }
  std::vector<ListedEntry> Entries;
  for (std::uint16_t Number : Numbers) {
    ListedEntry Entry{boot::OptionVariableName(Kind, Number), Number, std::nullopt, {}};
    boot::Variable Value;
    // at() cannot throw here, since both loops above take their numbers from the keys of Files.
    // Read writes its reason straight into the entry's error, which is why the Failed case has
    // nothing left to do.
    switch (Store.Read(Files.at(Number), &Value, &Entry.Error.Message)) {
      case boot::ReadStatus::Found: Entry.View = ViewOption(Value.Data, &Entry.Error); break;
      // Removed between the listing and the read.
      case boot::ReadStatus::Missing: Entry.Error.Message = "the variable went away"; break;
      case boot::ReadStatus::Failed: break;
    }
    // An entry that could not be read or decoded is kept too, so that it is reported by name and
    // counts towards the exit status.
    Entries.push_back(std::move(Entry));
  }
  return Entries;
}

nlohmann::json NumberJson(const std::optional<std::uint16_t> &Number) {
  return Number ? nlohmann::json(boot::FormatOptionNumber(*Number)) : nlohmann::json(nullptr);
}

// A missing order and an empty one both become an empty array, unlike the text output, where
// OrderLine tells them apart.
nlohmann::json OrderJson(const std::optional<std::vector<std::uint16_t>> &Order) {
  nlohmann::json List = nlohmann::json::array();
  for (std::uint16_t Number : Order.value_or(std::vector<std::uint16_t>{})) {
    List.push_back(boot::FormatOptionNumber(Number));
  }
  return List;
}

nlohmann::json EntriesJson(const std::vector<ListedEntry> &Entries) {
  nlohmann::json List = nlohmann::json::array();
  for (const ListedEntry &E : Entries) {
    // Exactly one of the two pointers is non-null, so an entry carries either its decoded fields
    // or its error.
    nlohmann::json Object = EntryJson(E.View ? &*E.View : nullptr, E.View ? nullptr : &E.Error);
    Object["variable"] = E.Variable;
    Object["number"] = boot::FormatOptionNumber(E.Number);
    List.push_back(std::move(Object));
  }
  return List;
}

// A missing variable gives "BootOrder: not set", while one that is there but holds no numbers
// gives the bare "BootOrder:". Two numbers give "BootOrder: 0001,0002".
std::string OrderLine(const char *Name, const std::optional<std::vector<std::uint16_t>> &Order) {
  std::string Line = std::string(Name) + ":";
  if (!Order) return Line + " not set\n";
  for (std::size_t I = 0; I < Order->size(); I++) {
    Line += I == 0 ? ' ' : ',';
    Line += boot::FormatOptionNumber((*Order)[I]);
  }
  return Line + "\n";
}

// E.View must hold a value, as it is dereferenced without a test; PrintEntries checks it first.
std::string EntryLines(const ListedEntry &E) {
  const OptionRecord &O = E.View->Option;
  // The text needs 11 bytes: "0x", eight digits and the terminating NUL.
  char Attributes[16];
  std::snprintf(Attributes, sizeof Attributes, "0x%08X", O.Attributes);
  // The star marks an active entry. Both suffixes are two characters wide, so descriptions line up
  // whether or not the entry is active.
  std::string Out = E.Variable + ((O.Attributes & LoadOptionActive) ? "* " : "  ") + O.Description + "\n";
  Out += "    attributes: " + std::string(Attributes) + " (" + DescribeAttributes(O.Attributes) + ")\n";
  for (const std::string &Path : E.View->PathTexts) {
    Out += "    path: " + Path + "\n";
  }
  if (!O.OptionalData.empty()) {
    Out += "    optional data: " + FormatHex(O.OptionalData.data(), O.OptionalData.size()) + "\n";
  }
  // The hex line above is printed for any data that is not empty; this readable form comes in
  // addition, when the bytes pass as text.
  if (auto Text = ReadableOptionalData(O.OptionalData)) {
    Out += "    optional data text (" + std::string(Text->Encoding) +
           (Text->NulTerminated ? "" : ", no terminating NUL") + "): \"" + Text->Text + "\"\n";
  }
  return Out;
}

// Prints the entries that decode, reports the others; false when any failed.
bool PrintEntries(const std::vector<ListedEntry> &Entries) {
  bool Ok = true;
  for (const ListedEntry &E : Entries) {
    if (E.View) {
      std::cout << EntryLines(E);
    } else {
      // The entries before this one go out first, so that the error appears at its place in the
      // list on a shared terminal.
      std::cout.flush();
      std::cerr << "devpath: " << E.Variable << ": " << E.Error.Message << '\n';
      Ok = false;
    }
  }
  return Ok;
}

// True for an empty list, so the kinds that are not read without --all do not affect the exit
// status.
bool AllDecoded(const std::vector<ListedEntry> &Entries) {
  return std::all_of(Entries.begin(), Entries.end(), [](const ListedEntry &E) { return E.View.has_value(); });
}

}  // namespace

// Does its reading before it prints any result, so a failure that ends the command leaves no
// half-written list or JSON document behind. A single entry that fails does not end it: the rest
// is still shown and the exit status becomes ExitBadInput.
int BootListCommand(const Arguments &Parsed) {
  if (!Parsed.Operands().empty()) {
    Fail(ExitUsage, "boot list takes no operand");
  }
  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  const OptionVariables Variables = ListOptionVariables(Store);
  for (const std::string &File : Variables.LowerCase) {
    Warn(File + ": a load option variable with lower-case hex digits, which the firmware does not read; "
                "not listed");
  }
  const auto Current = ReadNumber(Store, "BootCurrent");
  const auto Next = ReadNumber(Store, "BootNext");
  const auto Timeout = ReadNumber(Store, "Timeout");
  const auto Order = ReadOrder(Store, "BootOrder");
  const auto Entries = ReadEntries(Store, Variables, OptionKind::Boot, Order);

  const bool All = Parsed.Has("--all");
  std::optional<std::vector<std::uint16_t>> DriverOrder, SysPrepOrder;
  std::vector<ListedEntry> Drivers, SysPreps, Recoveries;
  // Without --all these variables are not read at all, so damage in them gives neither a warning
  // nor a failing status.
  if (All) {
    DriverOrder = ReadOrder(Store, "DriverOrder");
    SysPrepOrder = ReadOrder(Store, "SysPrepOrder");
    Drivers = ReadEntries(Store, Variables, OptionKind::Driver, DriverOrder);
    SysPreps = ReadEntries(Store, Variables, OptionKind::SysPrep, SysPrepOrder);
    // No order is passed for this kind, so its entries come out by number.
    Recoveries = ReadEntries(Store, Variables, OptionKind::PlatformRecovery, std::nullopt);
  }
  const bool Ok = AllDecoded(Entries) && AllDecoded(Drivers) && AllDecoded(SysPreps) && AllDecoded(Recoveries);

  // The JSON branch returns by itself. Failed entries are described inside the document here,
  // while the text branch sends them to standard error.
  if (Parsed.Has("--json")) {
    nlohmann::json Document = {{"BootCurrent", NumberJson(Current)},
                               {"BootNext", NumberJson(Next)},
                               {"Timeout", Timeout ? nlohmann::json(*Timeout) : nlohmann::json(nullptr)},
                               {"BootOrder", OrderJson(Order)},
                               {"entries", EntriesJson(Entries)}};
    if (All) {
      Document["DriverOrder"] = OrderJson(DriverOrder);
      Document["SysPrepOrder"] = OrderJson(SysPrepOrder);
      Document["driver_entries"] = EntriesJson(Drivers);
      Document["sysprep_entries"] = EntriesJson(SysPreps);
      Document["platform_recovery_entries"] = EntriesJson(Recoveries);
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8; with the library's default
    // handler dump would throw on such a string. The false argument leaves non-ASCII characters
    // unescaped.
    std::cout << Document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return Ok ? 0 : ExitBadInput;
  }

  std::cout << "BootCurrent: " << (Current ? boot::FormatOptionNumber(*Current) : "not set") << '\n';
  std::cout << "BootNext: " << (Next ? boot::FormatOptionNumber(*Next) : "not set") << '\n';
  // The timeout is a count of seconds and is printed in decimal, unlike the option numbers above
  // it.
  std::cout << "Timeout: ";
  if (!Timeout) {
    std::cout << "not set\n";
  } else if (*Timeout == 0xFFFF) {
    std::cout << "65535 (wait for a key)\n";
  } else {
    std::cout << *Timeout << (*Timeout == 1 ? " second\n" : " seconds\n");
  }
  std::cout << OrderLine("BootOrder", Order);
  PrintEntries(Entries);
  if (All) {
    std::cout << OrderLine("DriverOrder", DriverOrder);
    PrintEntries(Drivers);
    std::cout << OrderLine("SysPrepOrder", SysPrepOrder);
    PrintEntries(SysPreps);
    PrintEntries(Recoveries);
  }
  std::cout.flush();
  return Ok ? 0 : ExitBadInput;
}

}  // namespace devpath_tool
