// A change to the boot manager's variables as an ordered list of writes and
// removals. The order never leaves an order or next variable naming a load
// option that is not there: load options are written first, then the control
// variables (BootOrder, BootNext, Timeout, ...) are written, then control
// variables are removed, and load options are removed last.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "boot/efivarfs_store.h"

namespace boot {

enum class StepAction { Write, Remove };

struct Step {
  StepAction Action;
  std::string Name;  // the variable name, e.g. "Boot0003"; its vendor is the global GUID
  Variable Value;    // what a write puts; unused for a removal
};

class ChangePlan {
 public:
  void WriteOption(const std::string &Name, const Variable &Value) { Add(0, {StepAction::Write, Name, Value}); }
  void WriteControl(const std::string &Name, const Variable &Value) { Add(1, {StepAction::Write, Name, Value}); }
  void RemoveControl(const std::string &Name) { Add(2, {StepAction::Remove, Name, {}}); }
  void RemoveOption(const std::string &Name) { Add(3, {StepAction::Remove, Name, {}}); }

  // The steps in the order they must run; steps of one kind keep the order
  // they were added in.
  std::vector<Step> Steps() const;
  bool Empty() const { return Entries_.empty(); }

 private:
  struct Entry {
    int Rank;
    Step Change;
  };
  void Add(int Rank, Step Change) { Entries_.push_back({Rank, std::move(Change)}); }
  std::vector<Entry> Entries_;
};

// How far Apply got: Done steps ran; when !Ok, step Done failed with Why and
// the steps after it did not run.
struct Outcome {
  bool Ok = true;
  std::size_t Done = 0;
  std::string Why;
};
Outcome Apply(const EfivarfsStore &Store, const std::vector<Step> &Steps);

// One line a step: "write NAME HEX" with the bytes of the file (attribute word
// first), or "remove NAME".
std::string DryRunText(const std::vector<Step> &Steps);

// What a failed Apply left behind, one phrase a step, e.g. "Boot0003 was
// written; BootOrder was not written".
std::string OutcomeReport(const std::vector<Step> &Steps, const Outcome &Result);

}  // namespace boot
