// devpath boot and boot-entries on damaged folders: control variables with
// the wrong size, folders where variable files belong, entries that do not
// decode, files of other vendors, and command lines that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_folder_test.h"
#include "tests/tools/efivars_dump.h"

namespace {

namespace fs = std::filesystem;

// Runs the devpath tool on a variable folder that was laid out from a machine's dump and then
// damaged, and checks its exit status, its output and what is left on disk. A test first calls
// Machine, which replaces the folder, then breaks single variables with Write or FolderInPlaceOf,
// and then starts the tool through Boot or Run. The helpers share the one folder named by Vars, so
// damage lasts until the next call of Machine. Where a command must refuse, snapshots taken before
// and after it are compared to show that the folder did not change.
class DevpathBootDamage : public ToolFolderTest {
 public:
  DevpathBootDamage() : ToolFolderTest("devpath") {}

  fs::path Vars() const { return Dir_ / "efivars"; }
  // The file name is the variable's name followed directly by the GUID suffix, as in "Boot0001" +
  // GlobalGuidSuffix.
  fs::path Global(const std::string &Name) const { return Vars() / (Name + GlobalGuidSuffix); }
  void Machine(const std::string &Name) {
    // The old folder goes first, so that damage from an earlier case cannot leak into the next
    // one.
    fs::remove_all(Vars());
    LayOut(Vars(), LoadDump(Name));
  }
  // Puts a folder where the variable's file is: it lists, but reading,
  // writing or removing it fails.
  void FolderInPlaceOf(const std::string &Name) {
    // The file has to go before a folder can take its name. The folder inside keeps the new one
    // from being empty, and a folder that is not empty cannot be removed by a plain remove.
    fs::remove(Global(Name));
    fs::create_directories(Global(Name) / "inside");
  }
  // Hex covers the whole file: four bytes of attributes, then the value. "07000000" "0100" is thus
  // a two-byte value of 1, low byte first.
  void Write(const std::string &Name, const std::string &Hex) { WriteWholeFile(Global(Name), BytesText(HexBytes(Hex))); }
  // Takes the arguments by value because it appends the folder option to them; the caller's list
  // stays as it was.
  ToolRun Boot(std::vector<std::string> Arguments) {
    Arguments.push_back("--efivars");
    Arguments.push_back(Vars().string());
    return Run(Arguments);
  }
};

const std::string Vendor = "VenHw(1D4F0C2A-93E6-4B1E-8A5F-0C3A7D2E9B41)";

// A folder damaged by Damage, the command run on it, its exit status and a
// part of standard error; the folder must be as it was afterwards.
struct DamageCase {
  const char *What;
  // A plain function pointer, which a lambda without captures converts to. The lambdas reach the
  // helpers through a pointer to the fixture class, so those helpers have to be public.
  void (*Damage)(DevpathBootDamage *Test);
  std::vector<std::string> Arguments;
  int Exit;
  std::string Err;
};

TEST_F(DevpathBootDamage, RefusedOnADamagedFolderAndNothingIsWritten) {
  // The odd BootOrder value 00 00 01 is one whole number, 0000, and half of another. An entry
  // value of 01 00 is shorter than the four-byte attribute field that a load option begins with.
  const std::vector<DamageCase> Cases = {
      {"add when BootOrder has an odd byte", [](DevpathBootDamage *T) { T->Write("BootOrder", "07000000" "000001"); },
       {"boot", "add", "--description", "x", Vendor}, 1, "set it whole with devpath boot order"},
      {"add when BootOrder cannot be read", [](DevpathBootDamage *T) { T->FolderInPlaceOf("BootOrder"); },
       {"boot", "add", "--description", "x", Vendor}, 1, "BootOrder"},
      {"set an entry that does not decode", [](DevpathBootDamage *T) { T->Write("Boot0001", "07000000" "0100"); },
       {"boot", "set", "0001", "--inactive"}, 1, "Boot0001 does not decode"},
      {"set an entry that cannot be read", [](DevpathBootDamage *T) { T->FolderInPlaceOf("Boot0001"); },
       {"boot", "set", "0001", "--inactive"}, 1, "Boot0001"},
      {"boot-entries when BootOrder cannot be read", [](DevpathBootDamage *T) { T->FolderInPlaceOf("BootOrder"); },
       {"boot-entries"}, 1, "BootOrder"},
  };
  for (const DamageCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Machine("desktop");
    Case.Damage(this);
    // Taken after the damage, so the comparison at the end covers the command alone.
    const VariableFolder Before = Snapshot(Vars());
    std::vector<std::string> Arguments = Case.Arguments;
    // boot-entries takes the folder as its operand, while the boot sub-commands get it through
    // --efivars.
    ToolRun R = Arguments[0] == "boot-entries" ? Run({"boot-entries", Vars().string()}) : Boot(Arguments);
    EXPECT_EQ(R.Exit, Case.Exit);
    EXPECT_EQ(R.Out, "");
    // rfind with position 0 can match only at the start, so this checks for a prefix.
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(Case.Err), std::string::npos) << R.Err;
    EXPECT_EQ(Snapshot(Vars()), Before);
  }
}

TEST_F(DevpathBootDamage, UsageErrors) {
  Machine("desktop");
  const struct {
    std::vector<std::string> Arguments;
    std::string Err;
  } Cases[] = {
      {{"boot"}, "devpath: missing boot sub-command"},
      {{"boot", "list", "extra"}, "devpath: boot list takes no operand"},
      {{"boot", "next", "0001", "0002"}, "devpath: boot next takes"},
      {{"boot", "timeout", "5", "6"}, "devpath: boot timeout takes"},
      {{"boot", "timeout", "5", "--clear"}, "devpath: boot timeout takes"},
      {{"boot", "timeout", "123456"}, "devpath: bad timeout 123456"},
      {{"boot", "timeout", ""}, "devpath: bad timeout "},
      {{"boot", "timeout", "+5"}, "devpath: bad timeout +5"},
      {{"boot", "list", "--json=yes"}, "devpath: --json takes no value"},
      {{"boot-entries", "-x"}, "devpath: at most one DIR operand expected"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Err);
    const VariableFolder Before = Snapshot(Vars());
    // These two take no --efivars: it would be their operand.
    const bool Plain = Case.Arguments[0] == "boot-entries" || Case.Arguments.size() == 1;
    ToolRun R = Plain ? Run(Case.Arguments) : Boot(Case.Arguments);
    // Status 2 stands for a command line that is refused; trouble with the folder's contents gives
    // 1 in the other tests.
    EXPECT_EQ(R.Exit, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind(Case.Err, 0), 0u) << R.Err;
    EXPECT_EQ(Snapshot(Vars()), Before);
  }
}

TEST_F(DevpathBootDamage, ListWarnsOfDamagedControlVariablesAndShowsTheRest) {
  Machine("desktop");
  Write("BootCurrent", "07000000" "010000");  // three bytes for a number
  // Read in pairs with the low byte first, 00 00 and 01 00 give 0000 and 0001, and the single 02
  // is dropped. That is the order expected in the output below.
  Write("BootOrder", "07000000" "0000010002");  // an odd byte at the end
  Write("Timeout", "07000000" "FFFF");
  WriteWholeFile(Vars() / "Other-0a1b2c3d-0000-0000-0000-000000000000", "xxxx");  // another vendor's
  ToolRun R = Boot({"boot", "list"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_NE(R.Err.find("devpath: warning: BootCurrent "), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("; shown as not set"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("devpath: warning: BootOrder "), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("its last byte is left out"), std::string::npos) << R.Err;
  EXPECT_NE(R.Out.find("BootCurrent: not set\n"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("Timeout: 65535 (wait for a key)\n"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("BootOrder: 0000,0001\n"), std::string::npos) << R.Out;
  EXPECT_EQ(R.Out.find("Other"), std::string::npos) << R.Out;

  // The bytes 01 00 are the number 1, which has to be printed with the singular "second".
  Write("Timeout", "07000000" "0100");
  EXPECT_NE(Boot({"boot", "list"}).Out.find("Timeout: 1 second\n"), std::string::npos);
}

TEST_F(DevpathBootDamage, AnEntryThatCannotBeReadIsReportedAndTheOthersShown) {
  Machine("desktop");
  FolderInPlaceOf("Boot0001");
  // The status is 1 because one entry failed, yet the readable entries before and after it in
  // number must still be printed.
  ToolRun List = Boot({"boot", "list"});
  EXPECT_EQ(List.Exit, 1);
  EXPECT_NE(List.Out.find("Boot0000"), std::string::npos) << List.Out;
  EXPECT_NE(List.Out.find("Boot0002"), std::string::npos) << List.Out;
  ToolRun Entries = Run({"boot-entries", Vars().string()});
  EXPECT_EQ(Entries.Exit, 1);
  EXPECT_NE(Entries.Out.find("Boot0000\n"), std::string::npos) << Entries.Out;
  EXPECT_NE(Entries.Out.find("Boot0002\n"), std::string::npos) << Entries.Out;
  EXPECT_NE(Entries.Err.find("devpath: Boot0001: "), std::string::npos) << Entries.Err;
}

TEST_F(DevpathBootDamage, ListAllAsLinesAndAnInactiveEntry) {
  Machine("desktop");
  ASSERT_EQ(Boot({"boot", "set", "0001", "--inactive"}).Exit, 0);
  ToolRun R = Boot({"boot", "list", "--all"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  // Two spaces follow the number of an inactive entry; an active one has an asterisk in the first
  // of these places.
  EXPECT_NE(R.Out.find("Boot0001  "), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("DriverOrder"), std::string::npos) << R.Out;
}

TEST_F(DevpathBootDamage, ChangesOnTheEdges) {
  // set with only --path replaces the paths and keeps the rest.
  Machine("desktop");
  // The new path is looked for in the listing, so this also shows that the written entry decodes
  // again.
  ToolRun Set = Boot({"boot", "set", "0001", "--path", Vendor});
  EXPECT_EQ(Set.Exit, 0) << Set.Err;
  EXPECT_NE(Boot({"boot", "list"}).Out.find(Vendor), std::string::npos);
  // remove keeps a BootNext it cannot read as a number.
  Write("BootNext", "07000000" "01");
  // BootNext holds a single byte here, so it cannot be matched against 0001. The entry goes and
  // BootNext stays.
  ToolRun Remove = Boot({"boot", "remove", "0001"});
  EXPECT_EQ(Remove.Exit, 0) << Remove.Err;
  EXPECT_TRUE(fs::exists(Global("BootNext")));
  EXPECT_FALSE(fs::exists(Global("Boot0001")));
  // timeout --clear with no Timeout writes nothing and succeeds.
  fs::remove(Global("Timeout"));
  const VariableFolder Before = Snapshot(Vars());
  ToolRun Clear = Boot({"boot", "timeout", "--clear"});
  EXPECT_EQ(Clear.Exit, 0) << Clear.Err;
  EXPECT_EQ(Snapshot(Vars()), Before);
}

TEST_F(DevpathBootDamage, ListAllFailsWhenAnEntryOfAnyKindDoesNotDecode) {
  // One entry of each kind that only --all lists. Each gets a two-byte value, too short to decode,
  // and the machine is laid out anew so that just one is broken at a time.
  for (const char *Name : {"Driver0000", "SysPrep0000", "PlatformRecovery0000"}) {
    SCOPED_TRACE(Name);
    Machine("server");
    Write(Name, "07000000" "0100");
    ToolRun R = Boot({"boot", "list", "--all"});
    EXPECT_EQ(R.Exit, 1);
    // The Boot entries are still shown although the command fails.
    EXPECT_NE(R.Out.find("Boot0000"), std::string::npos) << R.Out;
  }
}

TEST_F(DevpathBootDamage, FoldersWithoutBootEntries) {
  // No Boot#### at all: nothing is there to name.
  fs::create_directories(Vars());
  ToolRun Next = Boot({"boot", "next", "0001"});
  EXPECT_EQ(Next.Exit, 1);
  EXPECT_EQ(Next.Err, "devpath: Boot0001 is not there\n");
  EXPECT_TRUE(fs::is_empty(Vars()));
  // boot-entries lists Boot#### only, and takes "-" as a folder name.
  Machine("server");
  ToolRun Entries = Run({"boot-entries", Vars().string()});
  EXPECT_EQ(Entries.Exit, 0) << Entries.Err;
  EXPECT_EQ(Entries.Out.find("Driver"), std::string::npos) << Entries.Out;
  // Status 1 and not 2 shows that "-" was accepted as an operand and failed only when it was used
  // as a folder.
  ToolRun Dash = Run({"boot-entries", "-"});
  EXPECT_EQ(Dash.Exit, 1);
  EXPECT_EQ(Dash.Err.rfind("devpath: ", 0), 0u) << Dash.Err;
}

}  // namespace
