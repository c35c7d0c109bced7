/*
 * Turns collected variable changes into ordered steps, and runs or prints such steps. Steps sorts
 * the entries by rank; the list can go to Apply, which changes the store, or to DryRunText, which
 * does not touch it. Apply stops at the first failure, and OutcomeReport needs the same list
 * together with the count Apply returned.
 */
#include "boot/change_plan.h"

#include <algorithm>

#include "boot/variable_name.h"

namespace boot {
namespace {

std::string Hex(const std::vector<std::uint8_t> &Bytes) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  for (std::uint8_t B : Bytes) {
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  }
  return Out;
}

// Builds the same layout that EfivarfsStore::Write puts in the file, so the two must change
// together: attributes 7 with data 01 00 print as 070000000100.
std::vector<std::uint8_t> FileBytes(const Variable &Value) {
  std::vector<std::uint8_t> Bytes(4 + Value.Data.size());
  for (int I = 0; I < 4; I++) {
    Bytes[I] = static_cast<std::uint8_t>(Value.Attributes >> (8 * I));
  }
  std::copy(Value.Data.begin(), Value.Data.end(), Bytes.begin() + 4);
  return Bytes;
}

}  // namespace

std::vector<Step> ChangePlan::Steps() const {
  std::vector<Entry> Sorted = Entries_;
  // A control write (rank 1) added first still runs after an option write (rank 0) added later. A
  // plain std::sort could swap entries of equal rank.
  std::stable_sort(Sorted.begin(), Sorted.end(),
                   [](const Entry &A, const Entry &B) { return A.Rank < B.Rank; });
  std::vector<Step> Out;
  for (const Entry &E : Sorted) {
    Out.push_back(E.Change);
  }
  return Out;
}

Outcome Apply(const EfivarfsStore &Store, const std::vector<Step> &Steps) {
  Outcome Result;
  for (const Step &S : Steps) {
    const std::string File = GlobalFileName(S.Name);
    bool Ok = S.Action == StepAction::Write ? Store.Write(File, S.Value, &Result.Why)
                                            : Store.Remove(File, &Result.Why);
    if (!Ok) {
      Result.Ok = false;
      return Result;
    }
    Result.Done++;
  }
  return Result;
}

std::string DryRunText(const std::vector<Step> &Steps) {
  std::string Out;
  for (const Step &S : Steps) {
    if (S.Action == StepAction::Write) {
      Out += "write " + S.Name + " " + Hex(FileBytes(S.Value)) + "\n";
    } else {
      Out += "remove " + S.Name + "\n";
    }
  }
  return Out;
}

std::string OutcomeReport(const std::vector<Step> &Steps, const Outcome &Result) {
  std::string Out;
  for (std::size_t I = 0; I < Steps.size(); I++) {
    const bool Write = Steps[I].Action == StepAction::Write;
    if (!Out.empty()) Out += "; ";
    // With Done at 1 of 3 steps, index 0 was carried out and indexes 1 and 2 were not; the step
    // that failed counts as not done.
    Out += Steps[I].Name + (I < Result.Done ? " was " : " was not ") + (Write ? "written" : "removed");
  }
  return Out;
}

}  // namespace boot
