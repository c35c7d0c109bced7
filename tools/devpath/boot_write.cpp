// The boot commands that write: add, set, remove, order, next, timeout. Each
// reads what it needs, builds a ChangePlan (load options before the order
// variables that name them, order variables before the removals they make
// safe) and runs it, or prints it with --dry-run.
#include <iostream>
#include <set>

#include "boot/change_plan.h"
#include "boot/control_variables.h"
#include "tools/devpath/boot_state.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/entry_view.h"

namespace devpath_tool {
namespace {

using boot::OptionKind;

std::string BootName(std::uint16_t Number) { return boot::OptionVariableName(OptionKind::Boot, Number); }

// Runs Plan, or prints it under --dry-run; Done is printed after a real run.
int RunPlan(const Arguments &Parsed, const boot::EfivarfsStore &Store, const boot::ChangePlan &Plan,
            const std::string &Done = "") {
  const std::vector<boot::Step> Steps = Plan.Steps();
  // The dry run prints the same steps that Apply would be given and returns before the store is
  // written. The checks and reads of the calling command have already run by then, so a dry run
  // fails on bad input too.
  if (Parsed.Has("--dry-run")) {
    std::cout << boot::DryRunText(Steps);
    return 0;
  }
  const boot::Outcome Result = boot::Apply(Store, Steps);
  if (!Result.Ok) {
    // The message joins the reason with a report built from the steps and the result. Done is not
    // printed in this case.
    Fail(ExitBadInput, Result.Why + "; " + boot::OutcomeReport(Steps, Result));
  }
  std::cout << Done;
  return 0;
}

// The FilePathList of the path texts, each read strictly into one device path.
ByteVector StrictPathList(const std::vector<std::string> &Texts) {
  // The paths are laid end to end in the order of the texts, with nothing added between them. A
  // failure names the text by a position counted from 1, but just when there are several to choose
  // from.
  ByteVector List;
  for (std::size_t I = 0; I < Texts.size(); I++) {
    CodecError Error;
    auto Path = PathFromText(CheckedText(Texts[I]), DEVPATH_STRICT, &Error);
    if (!Path) {
      Fail(ExitBadInput, (Texts.size() > 1 ? "path text " + std::to_string(I + 1) + ": " : "") + Error.Message);
    }
    List.insert(List.end(), Path->begin(), Path->end());
  }
  return List;
}

std::uint16_t OneNumber(const Arguments &Parsed, const char *Command) {
  if (Parsed.Operands().size() != 1) {
    Fail(ExitUsage, std::string("boot ") + Command + " takes one entry number XXXX");
  }
  return NumberArgument(Parsed.Operands()[0]);
}

// Looks in the listing, so a variable whose name has lower-case hex digits does not count as being
// there.
void RequireEntry(const OptionVariables &Variables, std::uint16_t Number) {
  if (!Variables.Has(OptionKind::Boot, Number)) {
    Fail(ExitBadInput, BootName(Number) + " is not there");
  }
}

boot::Variable Control(const boot::EfivarfsStore &Store, const std::string &Name,
                       const std::vector<std::uint8_t> &Data) {
  // Reads the variable again for its attribute word alone, so that a rewrite keeps the attributes
  // it had; the old data is not used.
  return {AttributesFor(ReadGlobal(Store, Name)), Data};
}

}  // namespace

// Checks and encodes what the arguments give before it opens the store, so bad text or a bad
// number is reported without the machine's variables being read.
int BootAddCommand(const Arguments &Parsed) {
  auto Description = Parsed.Value("--description");
  if (!Description) Fail(ExitUsage, "--description is required");
  if (Parsed.Operands().empty()) Fail(ExitUsage, "at least one PATHTEXT operand expected");
  OptionRecord Option;
  Option.Description = DescriptionArgument(*Description);
  Option.Attributes = Parsed.Has("--inactive") ? 0 : LoadOptionActive;
  Option.OptionalData = OptionalDataArgument(Parsed);
  std::optional<std::uint16_t> Wanted;
  if (auto Number = Parsed.Value("--number")) Wanted = NumberArgument(*Number);
  Option.Paths = StrictPathList(Parsed.Operands());
  const ByteVector Data = BuildCheckedOption(Option);

  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  const OptionVariables Variables = ListOptionVariables(Store);
  std::uint16_t Number;
  // A number the user chose is refused when it is taken, so adding cannot overwrite an existing
  // entry.
  if (Wanted) {
    if (Variables.Has(OptionKind::Boot, *Wanted)) {
      Fail(ExitBadInput, BootName(*Wanted) + " is there already (devpath boot set changes it)");
    }
    Number = *Wanted;
  } else {
    // The numbers in use come from the variables, not from BootOrder. With Boot0000 and Boot0002
    // present, 0001 is the lowest free one, even if BootOrder still names it.
    std::set<std::uint16_t> Used;
    if (Variables.Files.count(OptionKind::Boot)) {
      for (const auto &File : Variables.Files.at(OptionKind::Boot)) Used.insert(File.first);
    }
    auto Free = boot::LowestFreeNumber(Used);
    if (!Free) Fail(ExitBadInput, "every Boot#### number is taken");
    Number = *Free;
  }
  // BootOrder may still hold this number from an entry that is gone, so it is taken out before it
  // is inserted and appears once. Adding 0003 with --first to 0001,0003 gives 0003,0001; without
  // --first it gives 0001,0003.
  std::vector<std::uint16_t> Order = boot::Without(ReadOrderForUpdate(Store, "BootOrder"), Number);
  Order.insert(Parsed.Has("--first") ? Order.begin() : Order.end(), Number);

  boot::ChangePlan Plan;
  // The new variable gets the usual attributes, as it has none to keep, while Control keeps those
  // of an existing BootOrder.
  Plan.WriteOption(BootName(Number), {boot::BootVariableAttributes, Data});
  Plan.WriteControl("BootOrder", Control(Store, "BootOrder", boot::EncodeNumberList(Order)));
  return RunPlan(Parsed, Store, Plan, boot::FormatOptionNumber(Number) + "\n");
}

int BootSetCommand(const Arguments &Parsed) {
  const std::uint16_t Number = OneNumber(Parsed, "set");
  Parsed.AtMostOne({"--args", "--optional-data", "--no-optional-data"});
  Parsed.AtMostOne({"--active", "--inactive"});
  // Checked before the store is opened: a call with a number alone is a usage failure, not a
  // rewrite of unchanged data.
  const bool Changes = Parsed.Has("--description") || Parsed.Has("--path") || Parsed.Has("--args") ||
                       Parsed.Has("--optional-data") || Parsed.Has("--no-optional-data") ||
                       Parsed.Has("--active") || Parsed.Has("--inactive");
  if (!Changes) Fail(ExitUsage, "boot set needs something to change");
  std::optional<std::string> Description;
  if (auto Text = Parsed.Value("--description")) Description = DescriptionArgument(*Text);
  // Empty both when no data option is given and when an empty value is, so the step that applies
  // it below goes by the options given and not by this value.
  const ByteVector OptionalData = OptionalDataArgument(Parsed);
  std::optional<ByteVector> Paths;
  // The --path values together replace the whole path list; they are not added to the old one.
  if (Parsed.Has("--path")) Paths = StrictPathList(Parsed.Values("--path"));

  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  RequireEntry(ListOptionVariables(Store), Number);
  auto Existing = ReadGlobal(Store, BootName(Number));
  // Removed since it was listed.
  if (!Existing) Fail(ExitBadInput, BootName(Number) + " is not there");
  CodecError Error;
  // The entry is decoded so that fields without an option on the command line are carried over.
  // One that does not decode has nothing to carry over and is refused.
  auto Option = ParseLoadOption(Existing->Data, &Error);
  if (!Option) Fail(ExitBadInput, BootName(Number) + " does not decode: " + Error.Message);

  if (Description) Option->Description = *Description;
  if (Paths) Option->Paths = *Paths;
  if (Parsed.Has("--args") || Parsed.Has("--optional-data")) Option->OptionalData = OptionalData;
  if (Parsed.Has("--no-optional-data")) Option->OptionalData.clear();
  // These touch the active bit alone; the other attribute bits, such as the hidden one, stay as
  // they were.
  if (Parsed.Has("--active")) Option->Attributes |= LoadOptionActive;
  if (Parsed.Has("--inactive")) Option->Attributes &= ~LoadOptionActive;

  boot::ChangePlan Plan;
  // Two attribute words are in play: Existing->Attributes belongs to the variable and is kept,
  // while the load option's own word is inside the encoded data. The number does not change, so
  // BootOrder needs no step.
  Plan.WriteOption(BootName(Number), {Existing->Attributes, BuildCheckedOption(*Option)});
  return RunPlan(Parsed, Store, Plan);
}

int BootRemoveCommand(const Arguments &Parsed) {
  const std::uint16_t Number = OneNumber(Parsed, "remove");
  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  RequireEntry(ListOptionVariables(Store), Number);
  // Damaged BootOrder data stops the removal here, before a plan exists.
  const std::vector<std::uint16_t> Order = ReadOrderForUpdate(Store, "BootOrder");
  boot::ChangePlan Plan;
  const std::vector<std::uint16_t> Kept = boot::Without(Order, Number);
  // BootOrder is written just when it named the entry: removing 0002 from 0001,0002,0003 writes
  // 0001,0003, but from 0001,0003 it adds no step.
  if (Kept != Order) {
    Plan.WriteControl("BootOrder", Control(Store, "BootOrder", boot::EncodeNumberList(Kept)));
  }
  // A BootNext that points at the entry would be left naming nothing, so it goes too. One that
  // names another entry, or that does not decode, is left alone.
  if (auto Next = ReadGlobal(Store, "BootNext")) {
    std::string Why;
    auto NextNumber = boot::DecodeNumber(Next->Data, &Why);
    if (NextNumber && *NextNumber == Number) Plan.RemoveControl("BootNext");
  }
  Plan.RemoveOption(BootName(Number));
  return RunPlan(Parsed, Store, Plan);
}

int BootOrderCommand(const Arguments &Parsed) {
  if (Parsed.Operands().empty()) Fail(ExitUsage, "boot order takes XXXX[,XXXX...]");
  std::vector<std::uint16_t> Order;
  for (const std::string &Operand : Parsed.Operands()) {
    std::size_t Start = 0;
    // Splits one operand at its commas; operands may also be given apart. In "0001,0002" the first
    // comma is at 4, so the first piece is characters 0 to 3 and Start becomes 5. The last piece
    // has no comma after it, and substr cuts the huge count at the end of the text. An empty piece
    // is handed to NumberArgument as well, not skipped.
    for (;;) {
      const std::size_t Comma = Operand.find(',', Start);
      const std::uint16_t Number = NumberArgument(Operand.substr(Start, Comma - Start));
      // Order collects the numbers of all operands, so a repeat is found across operands as well
      // as within one.
      for (std::uint16_t Seen : Order) {
        if (Seen == Number) Fail(ExitUsage, boot::FormatOptionNumber(Number) + " is named twice");
      }
      Order.push_back(Number);
      if (Comma == std::string::npos) break;
      Start = Comma + 1;
    }
  }
  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  const OptionVariables Variables = ListOptionVariables(Store);
  // The names are checked before the plan is built, so the new order cannot name an entry that the
  // listing lacks. Entries left out of it keep their variables.
  for (std::uint16_t Number : Order) RequireEntry(Variables, Number);
  boot::ChangePlan Plan;
  Plan.WriteControl("BootOrder", Control(Store, "BootOrder", boot::EncodeNumberList(Order)));
  return RunPlan(Parsed, Store, Plan);
}

int BootNextCommand(const Arguments &Parsed) {
  const bool Clear = Parsed.Has("--clear");
  // Accepts exactly two forms: --clear with no operand, or one operand without --clear. The first
  // test refuses both together and neither; the second refuses several operands.
  if (Clear != Parsed.Operands().empty() || Parsed.Operands().size() > 1) {
    Fail(ExitUsage, "boot next takes one entry number XXXX or --clear");
  }
  std::optional<std::uint16_t> Number;
  if (!Clear) Number = NumberArgument(Parsed.Operands()[0]);
  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  boot::ChangePlan Plan;
  if (Clear) {
    // Clearing a variable that is not there adds no step to the plan.
    if (ReadGlobal(Store, "BootNext")) Plan.RemoveControl("BootNext");
  } else {
    RequireEntry(ListOptionVariables(Store), *Number);
    Plan.WriteControl("BootNext", Control(Store, "BootNext", boot::EncodeNumber(*Number)));
  }
  return RunPlan(Parsed, Store, Plan);
}

int BootTimeoutCommand(const Arguments &Parsed) {
  const bool Clear = Parsed.Has("--clear");
  if (Clear != Parsed.Operands().empty() || Parsed.Operands().size() > 1) {
    Fail(ExitUsage, "boot timeout takes SECONDS or --clear");
  }
  std::uint16_t Seconds = 0;
  if (!Clear) {
    const std::string &Text = Parsed.Operands()[0];
    unsigned Value = 0;
    // At most five digits are let in, so Value stays at 99999 or below and cannot overflow before
    // the range test. "65535" passes and "65536" is refused; signs, spaces and hex digits fail the
    // digit test.
    bool Ok = !Text.empty() && Text.size() <= 5;
    for (char C : Text) {
      Ok = Ok && C >= '0' && C <= '9';
      if (Ok) Value = Value * 10 + static_cast<unsigned>(C - '0');
    }
    if (!Ok || Value > 0xFFFF) Fail(ExitUsage, "bad timeout " + Text + " (seconds, 0 to 65535)");
    Seconds = static_cast<std::uint16_t>(Value);
  }
  const boot::EfivarfsStore Store = OpenFolder(Parsed);
  boot::ChangePlan Plan;
  if (Clear) {
    if (ReadGlobal(Store, "Timeout")) Plan.RemoveControl("Timeout");
  } else {
    // Zero is written as a value like any other; removing the variable takes --clear.
    Plan.WriteControl("Timeout", Control(Store, "Timeout", boot::EncodeNumber(Seconds)));
  }
  return RunPlan(Parsed, Store, Plan);
}

}  // namespace devpath_tool
