// devpath boot: list, add, set, remove, order, next and timeout, run as a
// separate process on folders laid out from machines' variable dumps. Every
// writing command is checked byte by byte against the whole folder, through
// --dry-run first and then for real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tool_folder_test.h"
#include "tests/tools/efivars_dump.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the devpath boot sub-commands on folders laid out from machine dumps and compares output
// and files with values built by hand. Machine lays out a folder, Boot runs the tool on it, and
// ListJson parses the listing. For the writing commands, one list of expected changes serves
// twice: DryRunLines turns it into the text that --dry-run must print, and Applied turns it into
// the folder that the real run must leave. Further tests cover refusals, failures halfway,
// immutable files, the listing in both its forms, and the help texts and manual page. Laying out
// the machine comes first in a case, since Machine deletes what was there.
class DevpathBoot : public ToolFolderTest {
 protected:
  DevpathBoot() : ToolFolderTest("devpath") {}

  fs::path Vars() const { return Dir_ / "efivars"; }
  void Machine(const std::string &Name) {
    // Deleting first makes the folder hold the dump and nothing else, which the comparisons of
    // whole folders depend on.
    fs::remove_all(Vars());
    LayOut(Vars(), LoadDump(Name));
  }
  // The list is a copy, so appending the folder option does not alter the arguments of a case that
  // is run twice.
  ToolRun Boot(std::vector<std::string> Arguments) {
    Arguments.push_back("--efivars");
    Arguments.push_back(Vars().string());
    return Run(Arguments);
  }
  // Exit is the status the caller expects, 0 unless it says otherwise. Output that is not JSON
  // makes the parse throw, which fails the test.
  json ListJson(std::vector<std::string> Extra = {}, int Exit = 0) {
    std::vector<std::string> Arguments = {"boot", "list", "--json"};
    Arguments.insert(Arguments.end(), Extra.begin(), Extra.end());
    ToolRun R = Boot(Arguments);
    EXPECT_EQ(R.Exit, Exit) << R.Err;
    return json::parse(R.Out);
  }
};

// ---- Paths used by the cases --------------------------------------------------

const std::string NvmePrefixText = "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,8C-E3-8E-04-A1-B2-0E-00)";
// Each node begins with type, sub-type and a two-byte length, low byte first. 0317 1000 is type
// 0x03, sub-type 0x17, 16 bytes: 4 of header, 4 for the namespace 0x1 and 8 for the identifier.
// The identifier is stored in reverse of the text, so 8C-E3-...-00 becomes 00 0E ... 8C. A Pci
// node holds the function before the device, hence 00 1D for Pci(0x1D,0x0). No end node is
// included, so that more nodes can follow.
const std::string NvmePrefixHex =
    "02010C00D041030A0000000001010600001D0101060000000317100001000000000EB2A1048EE38C";
const std::string LinuxHdText =
    "HD(2,GPT,7E1C5A3B-0D6F-4E2A-9B8C-41D2E5F60719,0x100800,0x200000)/\\EFI\\linux\\vmlinuz.efi";
// The first node is 0x2A = 42 bytes long, with start 0x100800 stored as 00 08 10 00 and four more
// zero bytes. The first three groups of the GUID are stored low byte first, the rest in text
// order. The file path node is 0x32 = 50 bytes: 4 of header and 23 two-byte units, which are 22
// characters and a NUL. 7FFF0400 ends the path.
const std::string LinuxHdHex =
    "04012A0002000000000810000000000000002000000000003B5A1C7E6F0D2A4E9B8C41D2E5F607190202"
    "040432005C004500460049005C006C0069006E00750078005C0076006D006C0069006E0075007A002E00"
    "65006600690000007FFF0400";
const std::string HttpText =
    "PciRoot(0x0)/Pci(0x2,0x0)/Pci(0x0,0x0)/MAC(0025904C2A10,0x1)/"
    "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/Uri(http://192.0.2.10/boot.efi)";
// The MAC node is 0x25 = 37 bytes: 4 of header, the address padded with zeros to 32, and the
// interface type 01. The Uri node is 0x1E = 30 bytes, 4 of header and the 26 characters of the
// address, with no NUL after them.
const std::string HttpHex =
    "02010C00D041030A00000000010106000002010106000000030B25000025904C2A100000000000000000"
    "00000000000000000000000000000000000001030C1B0000000000000000000000000000000000000000"
    "0000000003181E00687474703A2F2F3139322E302E322E31302F626F6F742E6566697FFF0400";
const std::string VendorText = "VenHw(1D4F0C2A-93E6-4B1E-8A5F-0C3A7D2E9B41)";
// One node of 0x14 = 20 bytes, 4 of header and 16 of GUID, followed by the end node.
const std::string VendorHex = "010414002A0C4F1DE6931E4B8A5F0C3A7D2E9B417FFF0400";
// What the dumps hold.
const std::string DesktopDiskHex =
    NvmePrefixHex +
    "04012A0001000000000800000000000000001000000000003B5A1C7E6F0D2A4E9B8C41D2E5F607180202"
    "040434005C004500460049005C00640065006200690061006E005C0067007200750062007800360034002E"
    "0065006600690000007FFF0400";
// The length 0x1D = 29 is 4 of header, 2 of device type, 2 of status flags and 21 for the 20
// characters of the name with their NUL.
const std::string BbsHex = "05011D0002000000566972745363736928302C332C3029204469736B007FFF0400";
// This path starts at the hard drive node, with no PciRoot or Pci nodes before it.
const std::string ServerLinuxHex =
    "04012A0002000000000810000000000000002003000000001E9F7D5B5C3A7F4E9B1D2C4E6A8B0D350202"
    "040432005C004500460049005C006C0069006E00750078005C0076006D006C0069006E0075007A002E00"
    "65006600690000007FFF0400";
const std::string ServerArgs = "root=/dev/sda2 console=ttyS0,115200n8";
const std::string Nv = "07000000";  // the attribute word: non-volatile, boot service, runtime

TEST(EfivarsDump, OptionHexRebuildsAnEntryOfTheDump) {
  // The helper the cases build their expectations with, against a real entry.
  const std::string File = LoadDump("server")["Boot0003" + GlobalGuidSuffix];
  // The dump comes from outside OptionHex, so a mistake in the helper shows here and not as a
  // puzzling failure in the cases that use it.
  EXPECT_EQ(HexString(Bytes(File.begin(), File.end())),
            Nv + OptionHex(1, u"Linux (serial console)", ServerLinuxHex, Ucs2Hex(ServerArgs)));
}

// ---- Writing commands -----------------------------------------------------------

// A variable written (with the file's bytes as hex) or removed (nullopt), in
// the order the command must do it.
using Change = std::pair<std::string, std::optional<std::string>>;

// Machine names the dump to start from. Out is what the real run prints, which is the new number
// for add and nothing for the others; the dry run prints the lines made from Changes instead. An
// empty Changes means that the command succeeds without touching a variable.
struct WriteCase {
  const char *What;
  const char *Machine;
  std::vector<std::string> Arguments;
  std::string Out;
  std::vector<Change> Changes;
};

// One line per change in list order: BootNext with 070000000100 gives "write BootNext
// 070000000100", and without a value it gives "remove BootNext".
std::string DryRunLines(const std::vector<Change> &Changes) {
  std::string Out;
  for (const auto &[Name, Hex] : Changes) {
    Out += Hex ? "write " + Name + " " + *Hex + "\n" : "remove " + Name + "\n";
  }
  return Out;
}

// Works on its own copy of the snapshot and returns it. The keys are file names, so the GUID
// suffix is added, and the hex is turned into the raw bytes that a snapshot holds.
VariableFolder Applied(VariableFolder Folder, const std::vector<Change> &Changes) {
  for (const auto &[Name, Hex] : Changes) {
    if (Hex) {
      Folder[Name + GlobalGuidSuffix] = BytesText(HexBytes(*Hex));
    } else {
      Folder.erase(Name + GlobalGuidSuffix);
    }
  }
  return Folder;
}

// An entry is written before BootOrder names it, and on removal BootOrder and BootNext let go of
// it before its variable is deleted, so a stop in between leaves no new reference to an entry that
// is missing. The sequence is checked through the dry run's lines; the snapshot after the real run
// shows just the end state.
TEST_F(DevpathBoot, WritingCommandsChangeExactlyTheirVariablesInASafeOrder) {
  // Numbers in BootOrder are two bytes with the low one first, so 00AB is stored as AB00. The
  // desktop dump has entries 0000 to 0002 and an order that also names 0007; add without --number
  // takes 0003 there and appends 0300. Adding 0007 does not name it twice: it is taken out and put
  // at the end, which here gives the old value again. On the server, removing 0002 turns
  // 0300010002000000 into 030001000000 and also drops the BootNext that names it.
  const std::vector<WriteCase> Cases = {
      {"add an NVMe entry with a command line", "desktop",
       {"boot", "add", "--description", "Linux", "--args", "quiet splash", NvmePrefixText + "/" + LinuxHdText},
       "0003\n",
       {{"Boot0003", Nv + OptionHex(1, u"Linux", NvmePrefixHex + LinuxHdHex, Ucs2Hex("quiet splash"))},
        {"BootOrder", Nv + "0000010002000700" "0300"}}},
      {"add an HTTP entry first, inactive, its number given in lower case", "desktop",
       {"boot", "add", "--description", "HTTP", "--first", "--inactive", "--number", "00ab", HttpText},
       "00AB\n",
       {{"Boot00AB", Nv + OptionHex(0, u"HTTP", HttpHex)}, {"BootOrder", Nv + "AB00" "0000010002000700"}}},
      {"add an entry of two device paths with binary optional data", "server",
       {"boot", "add", "--description", "Recovery 2", "--optional-data", "DEADbeef", VendorText, LinuxHdText},
       "0004\n",
       {{"Boot0004", Nv + OptionHex(1, u"Recovery 2", VendorHex + LinuxHdHex, "DEADBEEF")},
        {"BootOrder", Nv + "0300010002000000" "0400"}}},
      {"add where BootOrder names the new number already", "desktop",
       {"boot", "add", "--description", "Seven", "--number", "0007", VendorText},
       "0007\n",
       {{"Boot0007", Nv + OptionHex(1, u"Seven", VendorHex)}, {"BootOrder", Nv + "000001000200" "0700"}}},
      {"add with values that look like options", "desktop",
       {"boot", "add", "--description", "-h", "--args", "--help", VendorText}, "0003\n",
       {{"Boot0003", Nv + OptionHex(1, u"-h", VendorHex, Ucs2Hex("--help"))},
        {"BootOrder", Nv + "0000010002000700" "0300"}}},
      {"add the first entry of a machine, which makes BootOrder", "fresh",
       {"boot", "add", "--description", "Linux", NvmePrefixText + "/" + LinuxHdText}, "0000\n",
       {{"Boot0000", Nv + OptionHex(1, u"Linux", NvmePrefixHex + LinuxHdHex)}, {"BootOrder", Nv + "0000"}}},
      {"set the description only", "server", {"boot", "set", "0003", "--description", "Linux"}, "",
       {{"Boot0003", Nv + OptionHex(1, u"Linux", ServerLinuxHex, Ucs2Hex(ServerArgs))}}},
      {"set no optional data and inactive", "server", {"boot", "set", "0003", "--no-optional-data", "--inactive"}, "",
       {{"Boot0003", Nv + OptionHex(0, u"Linux (serial console)", ServerLinuxHex)}}},
      {"set the paths of a two-path entry", "server",
       {"boot", "set", "0001", "--path", VendorText, "--path", HttpText}, "",
       {{"Boot0001", Nv + OptionHex(1, u"Recovery", VendorHex + HttpHex)}}},
      {"set a command line", "desktop", {"boot", "set", "0000", "--args", "quiet"}, "",
       {{"Boot0000", Nv + OptionHex(1, u"debian", DesktopDiskHex, Ucs2Hex("quiet"))}}},
      {"set binary optional data on a BBS entry", "desktop", {"boot", "set", "0002", "--optional-data", "0102"}, "",
       {{"Boot0002", Nv + OptionHex(1, u"VirtScsi(0,3,0) Disk", BbsHex, "0102")}}},
      {"set active on an active entry rewrites it unchanged", "desktop", {"boot", "set", "0002", "--active"}, "",
       {{"Boot0002", Nv + OptionHex(1, u"VirtScsi(0,3,0) Disk", BbsHex)}}},
      {"remove the entry BootNext names", "server", {"boot", "remove", "0002"}, "",
       {{"BootOrder", Nv + "030001000000"}, {"BootNext", std::nullopt}, {"Boot0002", std::nullopt}}},
      {"remove an entry BootNext does not name", "server", {"boot", "remove", "0000"}, "",
       {{"BootOrder", Nv + "030001000200"}, {"Boot0000", std::nullopt}}},
      {"remove an entry BootOrder does not name", "desktop", {"boot", "remove", "0002"}, "",
       {{"BootOrder", Nv + "000001000700"}, {"Boot0002", std::nullopt}}},
      {"order", "desktop", {"boot", "order", "0002,0000"}, "", {{"BootOrder", Nv + "02000000"}}},
      {"order as several operands, lower case", "server", {"boot", "order", "0001", "0000,0003"}, "",
       {{"BootOrder", Nv + "010000000300"}}},
      {"next", "desktop", {"boot", "next", "0001"}, "", {{"BootNext", Nv + "0100"}}},
      {"next over a BootNext set", "server", {"boot", "next", "0000"}, "", {{"BootNext", Nv + "0000"}}},
      {"next cleared", "server", {"boot", "next", "--clear"}, "", {{"BootNext", std::nullopt}}},
      {"next cleared when it is not set", "desktop", {"boot", "next", "--clear"}, "", {}},
      {"timeout on a machine without one", "fresh", {"boot", "timeout", "3"}, "", {{"Timeout", Nv + "0300"}}},
      {"timeout", "desktop", {"boot", "timeout", "0"}, "", {{"Timeout", Nv + "0000"}}},
      {"timeout that waits for a key", "server", {"boot", "timeout", "65535"}, "", {{"Timeout", Nv + "FFFF"}}},
      {"timeout cleared", "server", {"boot", "timeout", "--clear"}, "", {{"Timeout", std::nullopt}}},
  };
  for (const WriteCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Machine(Case.Machine);
    const VariableFolder Before = Snapshot(Vars());

    // The dry run goes first and must leave the folder alone, so the real run starts from the same
    // state and the same snapshot serves both.
    std::vector<std::string> DryRun = Case.Arguments;
    DryRun.push_back("--dry-run");
    ToolRun Dry = Boot(DryRun);
    EXPECT_EQ(Dry.Exit, 0) << Dry.Err;
    EXPECT_EQ(Dry.Out, DryRunLines(Case.Changes));
    // The order of the desktop dump names 0007, which has no variable, and still a writing command
    // gives no warning about it.
    EXPECT_EQ(Dry.Err, "");
    EXPECT_EQ(Snapshot(Vars()), Before);

    ToolRun R = Boot(Case.Arguments);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Out);
    EXPECT_EQ(R.Err, "");
    // The whole folder is compared, so a stray file, a changed attribute word or a touched
    // variable that the case does not list fails too.
    EXPECT_EQ(Snapshot(Vars()), Applied(Before, Case.Changes));
  }
}

// Exit is 2 where the command line itself is wrong, such as a bad number or options that exclude
// each other. It is 1 where the path text does not parse or the folder's contents stand in the
// way.
struct RefusalCase {
  const char *What;
  std::vector<std::string> Arguments;
  int Exit;
  std::string Message;  // part of standard error's first line
};

TEST_F(DevpathBoot, RefusedCommandsWriteNothing) {
  // Nodes and characters are counted from 0 and path texts from 1. In "Pci(0,0)/Foo()" the first
  // node takes characters 0 to 7 and the slash 8, so Foo is node 1 at character 9. In
  // "Pci(0x1F,0x2,0x3)" the third parameter, and not the node, is what character 13 points at.
  const std::vector<RefusalCase> Cases = {
      {"add without a description", {"boot", "add", VendorText}, 2, "--description is required"},
      {"add without a path", {"boot", "add", "--description", "x"}, 2, "at least one PATHTEXT"},
      {"add over an existing number", {"boot", "add", "--description", "x", "--number", "0001", VendorText}, 1,
       "Boot0001 is there already"},
      {"add with an unknown keyword", {"boot", "add", "--description", "x", "Pci(0,0)/Foo()"}, 1,
       "node 1 at character 9: unknown node keyword"},
      {"add whose second path is bad", {"boot", "add", "--description", "x", VendorText, "Pci(0,0"}, 1,
       "path text 2: node 0 at character 0: unbalanced parentheses"},
      {"add with a parameter its keyword does not take", {"boot", "add", "--description", "x", "Pci(0x1F,0x2,0x3)"},
       1, "node 0 at character 13: Pci: 0x3 would be ignored"},
      {"add with a number out of its field's range",
       {"boot", "add", "--description", "x", "PciRoot(0x0)/Pci(0x1FF,0x2)"}, 1,
       "node 1 at character 17: Pci: 0x1FF is out of range"},
      {"add with a malformed GUID", {"boot", "add", "--description", "x", "VenHw(1D4F0C2A-93E6-4B1E-8A5F)"}, 1,
       "node 0 at character 6: VenHw: 1D4F0C2A-93E6-4B1E-8A5F is not a GUID"},
      {"add with a word that would become a file path", {"boot", "add", "--description", "x", "PciRoot(0x0)/linux"},
       1, "node 1 at character 13: linux is not a node and would be read as a file path"},
      {"set a path with a bad address",
       {"boot", "set", "0001", "--path", "MAC(001122334455,0x1)/IPv4(1.2.3.400)"}, 1,
       "node 1 at character 27: IPv4: 1.2.3.400 is not an IPv4 address"},
      {"add with both kinds of optional data",
       {"boot", "add", "--description", "x", "--args", "a", "--optional-data", "00", VendorText}, 2,
       "--args and --optional-data exclude each other"},
      {"add with a five-digit number", {"boot", "add", "--description", "x", "--number", "00001", VendorText}, 2,
       "bad entry number 00001"},
      {"add with args outside UCS-2", {"boot", "add", "--description", "x", "--args", "\xF0\x9F\x98\x80", VendorText},
       2, "--args holds a character outside UCS-2"},
      {"add with a description that is not UTF-8", {"boot", "add", "--description", "\xFF", VendorText}, 2,
       "--description is not valid UTF-8"},
      {"set an entry that is not there", {"boot", "set", "0009", "--description", "x"}, 1, "Boot0009 is not there"},
      {"set nothing", {"boot", "set", "0001"}, 2, "needs something to change"},
      {"set active and inactive", {"boot", "set", "0001", "--active", "--inactive"}, 2, "exclude each other"},
      {"set a bad number", {"boot", "set", "000G", "--inactive"}, 2, "bad entry number 000G"},
      {"set a bad path", {"boot", "set", "0001", "--path", "Foo()"}, 1, "unknown node keyword"},
      {"remove an entry that is not there", {"boot", "remove", "0009"}, 1, "Boot0009 is not there"},
      {"remove an entry BootOrder names but that has no variable", {"boot", "remove", "0007"}, 1,
       "Boot0007 is not there"},
      {"remove two", {"boot", "remove", "0000", "0001"}, 2, "takes one entry number"},
      {"order with a repeat", {"boot", "order", "0000,0001,0000"}, 2, "0000 is named twice"},
      {"order naming a missing entry", {"boot", "order", "0000,0009"}, 1, "Boot0009 is not there"},
      {"order with an empty number", {"boot", "order", "0000,"}, 2, "bad entry number"},
      {"order with nothing", {"boot", "order"}, 2, "boot order takes"},
      {"next naming a missing entry", {"boot", "next", "0007"}, 1, "Boot0007 is not there"},
      {"next and --clear", {"boot", "next", "0001", "--clear"}, 2, "boot next takes"},
      {"next without a number", {"boot", "next"}, 2, "boot next takes"},
      {"timeout past 65535", {"boot", "timeout", "65536"}, 2, "bad timeout 65536"},
      {"negative timeout", {"boot", "timeout", "-1"}, 2, "unknown option -1"},
      {"timeout in hex", {"boot", "timeout", "0x5"}, 2, "bad timeout 0x5"},
      {"unknown sub-command", {"boot", "delete", "0001"}, 2, "unknown boot sub-command delete"},
      {"unknown option", {"boot", "add", "--descr", "x", VendorText}, 2, "unknown option --descr"},
  };
  for (const RefusalCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Machine("desktop");
    const VariableFolder Before = Snapshot(Vars());
    ToolRun R = Boot(Case.Arguments);
    EXPECT_EQ(R.Exit, Case.Exit);
    // Nothing may reach standard output, since a script reading the number printed by add would
    // take it for success.
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    // Cuts standard error at the first line break, so the message has to be in the first line and
    // not in some hint after it. Without a line break the whole text is searched.
    EXPECT_NE(R.Err.substr(0, R.Err.find('\n')).find(Case.Message), std::string::npos) << R.Err;
    EXPECT_EQ(Snapshot(Vars()), Before);
  }
}

TEST_F(DevpathBoot, AFailureMidwaySaysWhatWasWrittenAndWhatWasNot) {
  // BootOrder is a link into a folder that does not exist: it reads as not
  // there, and writing it fails after the new entry was written.
  Machine("desktop");
  fs::remove(Vars() / ("BootOrder" + GlobalGuidSuffix));
  fs::create_symlink(Dir_ / "absent" / "BootOrder", Vars() / ("BootOrder" + GlobalGuidSuffix));
  ToolRun Add = Boot({"boot", "add", "--description", "x", VendorText});
  EXPECT_EQ(Add.Exit, 1);
  // The number is not printed although the entry itself was written, because the command as a
  // whole failed.
  EXPECT_EQ(Add.Out, "");
  EXPECT_NE(Add.Err.find("Boot0003 was written; BootOrder was not written"), std::string::npos) << Add.Err;
  // Boot0003 stays on disk after the failure; the command does not take back what it has done.
  EXPECT_EQ(ReadWholeFile(Vars() / ("Boot0003" + GlobalGuidSuffix)),
            BytesText(HexBytes(Nv + OptionHex(1, u"x", VendorHex))));

  // An entry that cannot be removed (here a folder in its place) is reported
  // after BootOrder no longer names it.
  Machine("desktop");
  fs::remove(Vars() / ("Boot0001" + GlobalGuidSuffix));
  // The inner folder matters: an empty folder in the entry's place could be removed like a file,
  // and the failure would not happen.
  fs::create_directories(Vars() / ("Boot0001" + GlobalGuidSuffix) / "inside");
  ToolRun Remove = Boot({"boot", "remove", "0001"});
  EXPECT_EQ(Remove.Exit, 1);
  EXPECT_NE(Remove.Err.find("BootOrder was written; Boot0001 was not removed"), std::string::npos) << Remove.Err;
  // The order was 0000, 0001, 0002, 0007, and just 0001 has gone from it.
  EXPECT_EQ(ReadWholeFile(Vars() / ("BootOrder" + GlobalGuidSuffix)), BytesText(HexBytes(Nv + "000002000700")));
}

// Sets or clears the immutable attribute, as efivarfs sets it on variables;
// false where the file system or the process cannot.
bool SetImmutable(const fs::path &Path, bool On) {
  // Reading access is enough for the two flag requests, and O_NONBLOCK keeps the open from
  // waiting.
  int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK);
  if (Fd < 0) return false;
  int Flags = 0;
  bool Ok = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
  // Changes the one bit and keeps the other flags that were read.
  Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
  // Skipped when reading the flags failed, because Flags would then still start from 0 and writing
  // it would clear the file's other flags.
  Ok = Ok && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
  ::close(Fd);
  return Ok;
}

TEST_F(DevpathBoot, ImmutableVariablesAreWrittenAndRemoved) {
  Machine("server");
  const fs::path Order = Vars() / ("BootOrder" + GlobalGuidSuffix);
  const fs::path Next = Vars() / ("BootNext" + GlobalGuidSuffix);
  const fs::path Entry = Vars() / ("Boot0002" + GlobalGuidSuffix);
  // Setting the flag takes a privilege and support by the file system. The chain stops at the
  // first failure, and the files before it may already be immutable, so all three are cleared
  // before the test is skipped; otherwise they could not be deleted with the test's folder.
  // Clearing a flag that was never set does no harm.
  if (!SetImmutable(Order, true) || !SetImmutable(Next, true) || !SetImmutable(Entry, true)) {
    SetImmutable(Order, false);
    SetImmutable(Next, false);
    SetImmutable(Entry, false);
    GTEST_SKIP() << "this file system or process cannot set the immutable attribute";
  }
  ToolRun R = Boot({"boot", "remove", "0002"});
  // Comes before the checks so that a failed run does not leave a file that cannot be deleted. The
  // other two files are expected to be gone by now.
  SetImmutable(Order, false);
  EXPECT_EQ(R.Exit, 0) << R.Err;
  // The removal touches three immutable files in two ways: BootOrder is rewritten in place of its
  // old value, while BootNext and Boot0002 are deleted.
  EXPECT_EQ(ReadWholeFile(Order), BytesText(HexBytes(Nv + "030001000000")));
  EXPECT_FALSE(fs::exists(Next));
  EXPECT_FALSE(fs::exists(Entry));
}

TEST_F(DevpathBoot, FolderThatIsNotThereOrNotAFolder) {
  // Uses Run because Boot would add the fixture's own folder as a second --efivars.
  ToolRun Missing = Run({"boot", "list", "--efivars", (Dir_ / "absent").string()});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.Err.rfind("devpath: " + (Dir_ / "absent").string() + " is not there", 0), 0u) << Missing.Err;
  // A regular file exists but cannot hold variables, so it gets a message of its own, different
  // from the one for a missing folder.
  WriteWholeFile(Dir_ / "file", "x");
  ToolRun File = Run({"boot", "add", "--description", "x", "--efivars", (Dir_ / "file").string(), VendorText});
  EXPECT_EQ(File.Exit, 1);
  EXPECT_EQ(File.Err, "devpath: " + (Dir_ / "file").string() + " is not a folder\n");
}

// ---- boot list ------------------------------------------------------------------

struct ListedEntry {
  std::string Number;
  std::string Description;
  std::vector<std::string> Paths;
  std::string OptionalData;
  json OptionalText;  // string or null
};

// The three control variables are JSON values because each is either set, as a string of digits or
// as a number, or null when the variable is missing.
struct ListCase {
  const char *Machine;
  json Current, Next, Timeout;
  std::vector<std::string> Order;
  std::vector<ListedEntry> Entries;
};

TEST_F(DevpathBoot, ListJsonGivesTheControlVariablesAndEveryEntryInOrder) {
  const std::string DesktopDiskText =
      NvmePrefixText + "/HD(1,GPT,7E1C5A3B-0D6F-4E2A-9B8C-41D2E5F60718,0x800,0x100000)/\\EFI\\debian\\grubx64.efi";
  // Entries come in the sequence of BootOrder, so the server starts with 0003. The desktop's Order
  // keeps 0007 although no entry follows for it. Optional data is given as hex in any case and as
  // text only where it reads as text: the server's command line has both, the 16 bytes of the
  // desktop's PXE entry have null for the text.
  const std::vector<ListCase> Cases = {
      {"desktop", "0000", nullptr, 5, {"0000", "0001", "0002", "0007"},
       {{"0000", "debian", {DesktopDiskText}, "", nullptr},
        {"0001", "UEFI PXEv4 (MAC:3C7C3F1A2B4D)",
         {"PciRoot(0x0)/Pci(0x1C,0x2)/Pci(0x0,0x0)/MAC(3C7C3F1A2B4D,0x1)/"
          "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"},
         "4EAC0881119F594D850EE21A522C59B2", nullptr},
        {"0002", "VirtScsi(0,3,0) Disk", {"BbsPath(1,02000000566972745363736928302C332C3029204469736B00)"}, "", nullptr}}},
      {"server", "0003", "0002", 10, {"0003", "0001", "0002", "0000"},
       {{"0003", "Linux (serial console)",
         {"HD(2,GPT,5B7D9F1E-3A5C-4E7F-9B1D-2C4E6A8B0D35,0x100800,0x3200000)/\\EFI\\linux\\vmlinuz.efi"},
         HexString(HexBytes(Ucs2Hex(ServerArgs))), ServerArgs},
        {"0001", "Recovery",
         {VendorText, "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x1,0xFFFF,0x0)/"
                      "HD(3,GPT,A2C4E6F8-1B3D-4F5A-8C7E-9D0B2A4C6E81,0x1F4800,0x200000)/\\EFI\\BOOT\\BOOTX64.EFI"},
         "", nullptr},
        {"0002", "UEFI HTTPv4 (MAC:0025904C2A10)",
         {"PciRoot(0x0)/Pci(0x2,0x0)/Pci(0x0,0x0)/MAC(0025904C2A10,0x1)/"
          "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)/Uri()"},
         "", nullptr},
        {"0000", "Boot Manager Menu", {"VenHw(5CF32E0B-8EDF-2E44-9CDA-93205E99EC1C,0100)"}, "", nullptr}}},
      {"fresh", nullptr, nullptr, nullptr, {}, {}},
  };
  for (const ListCase &Case : Cases) {
    SCOPED_TRACE(Case.Machine);
    Machine(Case.Machine);
    const json Listed = ListJson();
    EXPECT_EQ(Listed["BootCurrent"], Case.Current);
    EXPECT_EQ(Listed["BootNext"], Case.Next);
    EXPECT_EQ(Listed["Timeout"], Case.Timeout);
    // An empty Order becomes an empty array, so a machine without BootOrder must list [] here and
    // not null, unlike the three values above.
    EXPECT_EQ(Listed["BootOrder"], json(Case.Order));
    // Has to stop the test on a mismatch, since the loop below indexes the listed entries by the
    // expected count.
    ASSERT_EQ(Listed["entries"].size(), Case.Entries.size());
    for (std::size_t I = 0; I < Case.Entries.size(); I++) {
      const json &E = Listed["entries"][I];
      const ListedEntry &Want = Case.Entries[I];
      SCOPED_TRACE(Want.Number);
      EXPECT_EQ(E["variable"], "Boot" + Want.Number);
      EXPECT_EQ(E["number"], Want.Number);
      // Bit 0 of the attributes is the active flag, so the value 1 goes together with active being
      // true in the next check.
      EXPECT_EQ(E["attributes"], 1);
      EXPECT_EQ(E["active"], true);
      EXPECT_EQ(E["description"], Want.Description);
      EXPECT_EQ(E["paths"], json(Want.Paths));
      EXPECT_EQ(E["optional_data"], Want.OptionalData);
      EXPECT_EQ(E["optional_data_text"], Want.OptionalText);
      EXPECT_EQ(E["error"], nullptr);
    }
    // Without --all the key is left out altogether and not given as an empty list.
    EXPECT_FALSE(Listed.contains("driver_entries"));
  }
}

TEST_F(DevpathBoot, ListAllAddsDriverSysPrepAndPlatformRecoveryEntries) {
  Machine("server");
  const json Listed = ListJson({"--all"});
  EXPECT_EQ(Listed["DriverOrder"], json({"0000"}));
  EXPECT_EQ(Listed["SysPrepOrder"], json({"0000"}));
  const struct {
    const char *Key;
    const char *Variable;
    const char *Description;
  } Rows[] = {
      {"driver_entries", "Driver0000", "Storage controller driver"},
      {"sysprep_entries", "SysPrep0000", "Firmware update preparation"},
      {"platform_recovery_entries", "PlatformRecovery0000", "Default PlatformRecovery"},
  };
  for (const auto &Row : Rows) {
    SCOPED_TRACE(Row.Key);
    // Stops before the first element is read, as there would be none to read if the list were
    // empty.
    ASSERT_EQ(Listed[Row.Key].size(), 1u);
    EXPECT_EQ(Listed[Row.Key][0]["variable"], Row.Variable);
    EXPECT_EQ(Listed[Row.Key][0]["description"], Row.Description);
  }
  // The four Boot entries are still there and still apart from the other kinds, which have lists
  // of their own.
  EXPECT_EQ(Listed["entries"].size(), 4u);
}

TEST_F(DevpathBoot, ListReadsTheFolderFromTheEnvironment) {
  Machine("server");
  const std::string Tool = std::string(NOTIFIER_TOOLS_DIR) + "/devpath";
  // Starting the tool through env sets the variable for that one process and leaves the test's own
  // environment as it is.
  ToolRun FromEnvironment = RunTool(Dir_, "/usr/bin/env", {"EFIVARFS_PATH=" + Vars().string(), Tool, "boot", "list", "--json"}, "");
  EXPECT_EQ(FromEnvironment.Exit, 0) << FromEnvironment.Err;
  // ListJson passes the same folder through --efivars, so both ways of naming it must give the
  // same listing.
  EXPECT_EQ(json::parse(FromEnvironment.Out), ListJson());
  // --efivars wins over the environment.
  ToolRun Both = RunTool(Dir_, "/usr/bin/env",
                         {"EFIVARFS_PATH=" + (Dir_ / "absent").string(), Tool, "boot", "list", "--json",
                          "--efivars", Vars().string()}, "");
  // The folder in the environment does not exist and would give status 1, so 0 shows that it was
  // not used.
  EXPECT_EQ(Both.Exit, 0) << Both.Err;
  // Writing commands use it too.
  ToolRun Next = RunTool(Dir_, "/usr/bin/env", {"EFIVARFS_PATH=" + Vars().string(), Tool, "boot", "next", "0000"}, "");
  EXPECT_EQ(Next.Exit, 0) << Next.Err;
  EXPECT_EQ(ReadWholeFile(Vars() / ("BootNext" + GlobalGuidSuffix)), BytesText(HexBytes(Nv + "0000")));
}

TEST_F(DevpathBoot, ListWarnsAndReportsBrokenEntriesWhileShowingTheOthers) {
  Machine("desktop");
  // A lower-case name the firmware does not read, and an entry whose path
  // list runs past its data.
  WriteWholeFile(Vars() / ("Boot000a" + GlobalGuidSuffix), BytesText(HexBytes(Nv + OptionHex(1, u"x", VendorHex))));
  // After the attribute word come the attributes 1, a path list length of FF00 = 255, and the
  // description "A" with its NUL. No byte is left for the path list, so the length points far
  // beyond the end.
  WriteWholeFile(Vars() / ("Boot0005" + GlobalGuidSuffix), BytesText(HexBytes(Nv + "01000000FF00" "41000000")));
  // A variable that cannot be read at all: its error has no position.
  fs::create_directories(Vars() / ("Boot0006" + GlobalGuidSuffix));

  ToolRun R = Boot({"boot", "list", "--json"});
  EXPECT_EQ(R.Exit, 1);
  const json Listed = json::parse(R.Out);
  // Three entries named by BootOrder come first, then 0005 and 0006, which it does not name.
  // Boot000a is not counted: it gets a warning and no place in the list.
  ASSERT_EQ(Listed["entries"].size(), 5u);
  const json &Unreadable = Listed["entries"][4];
  EXPECT_EQ(Unreadable["variable"], "Boot0006");
  EXPECT_NE(Unreadable["error"]["message"].get<std::string>().find("cannot read"), std::string::npos);
  EXPECT_EQ(Unreadable["error"]["node_index"], nullptr);
  EXPECT_EQ(Unreadable["error"]["offset"], nullptr);
  const json &Broken = Listed["entries"][3];
  EXPECT_EQ(Broken["variable"], "Boot0005");
  // Nothing of a broken entry is shown as if it were good; even the description, which could be
  // read here, is null.
  EXPECT_EQ(Broken["description"], nullptr);
  EXPECT_NE(Broken["error"]["message"].get<std::string>().find("runs past the end of the data"), std::string::npos);
  // Unlike the variable that could not be read, this one failed at a known place in its data, so
  // node and offset are numbers.
  EXPECT_TRUE(Broken["error"]["node_index"].is_number());
  EXPECT_TRUE(Broken["error"]["offset"].is_number());
  EXPECT_EQ(Listed["entries"][2]["error"], nullptr);
  // Warnings go to standard error also with --json, which keeps standard output parseable.
  EXPECT_NE(R.Err.find("devpath: warning: BootOrder names 0007, which has no Boot0007 variable\n"), std::string::npos)
      << R.Err;
  EXPECT_NE(R.Err.find("devpath: warning: Boot000a" + GlobalGuidSuffix + ": a load option variable with lower-case"),
            std::string::npos) << R.Err;

  // The lines show the same, the broken entry on standard error.
  ToolRun Text = Boot({"boot", "list"});
  EXPECT_EQ(Text.Exit, 1);
  EXPECT_NE(Text.Err.find("devpath: Boot0005: "), std::string::npos) << Text.Err;
  // The broken entry is absent from the lines on standard output, so a reader of them sees
  // complete entries only.
  EXPECT_EQ(Text.Out.find("Boot0005"), std::string::npos);
  EXPECT_EQ(Text.Out.find("Boot000a"), std::string::npos);
}

TEST_F(DevpathBoot, ListLinesShowTheControlVariablesAndReadableOptionalData) {
  Machine("server");
  ToolRun R = Boot({"boot", "list"});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  // Matching at position 0 fixes the sequence of the four control lines and puts the first entry
  // right after them. The asterisk marks an active entry.
  EXPECT_EQ(R.Out.rfind("BootCurrent: 0003\nBootNext: 0002\nTimeout: 10 seconds\nBootOrder: 0003,0001,0002,0000\n"
                        "Boot0003* Linux (serial console)\n", 0), 0u) << R.Out;
  // The last element is wrapped in std::string because the elements of a braced list in a
  // range-for must all have the same type, and the other two are strings already.
  for (const std::string &Line : {"    optional data text (UCS-2): \"" + ServerArgs + "\"\n",
                                  "    path: " + VendorText + "\n", std::string("Boot0000* Boot Manager Menu\n")}) {
    EXPECT_NE(R.Out.find(Line), std::string::npos) << Line;
  }
  // A machine without the control variables says so.
  Machine("fresh");
  // Compared as a whole, so a machine without entries prints these four lines and nothing more.
  EXPECT_EQ(Boot({"boot", "list"}).Out,
            "BootCurrent: not set\nBootNext: not set\nTimeout: not set\nBootOrder: not set\n");
  Machine("server");
  // A command line written without its NUL is pointed out.
  ASSERT_EQ(Boot({"boot", "set", "0003", "--optional-data", "71007500690065007400"}).Exit, 0);
  // The ten bytes just set are the five letters of "quiet" as two-byte units, low byte first, with
  // no 0000 at the end.
  ToolRun Unterminated = Boot({"boot", "list"});
  EXPECT_NE(Unterminated.Out.find("optional data text (UCS-2, no terminating NUL): \"quiet\"\n"), std::string::npos)
      << Unterminated.Out;
  // Element 0 is Boot0003, the entry just changed, because the server's BootOrder names it first.
  EXPECT_EQ(ListJson()["entries"][0]["optional_data_nul_terminated"], false);
}

TEST_F(DevpathBoot, EveryBootSubCommandHasItsHelp) {
  for (const char *Sub : {"list", "add", "set", "remove", "order", "next", "timeout"}) {
    SCOPED_TRACE(Sub);
    // Run is used without a folder: help has to work where no variables are at hand.
    ToolRun R = Run({"boot", Sub, "--help"});
    EXPECT_EQ(R.Exit, 0);
    EXPECT_EQ(R.Out.rfind(std::string("usage: devpath boot ") + Sub, 0), 0u) << R.Out;
    EXPECT_NE(R.Out.find("--efivars DIR"), std::string::npos);
    // Compares two truth values: each sub-command but list must mention --dry-run, and list must
    // not, as it writes nothing.
    EXPECT_EQ(R.Out.find("--dry-run") != std::string::npos, std::string(Sub) != "list");
  }
}

// The manual page names every command, sub-command and option the tool's help
// texts name.
TEST_F(DevpathBoot, ManualPageNamesEveryCommandAndOption) {
  const std::string Source = ReadWholeFile(std::string(NOTIFIER_SOURCE_DIR) + "/man/devpath.1");
  std::string Page;  // with the page's "\\-" read as "-"
  for (std::size_t I = 0; I < Source.size(); I++) {
    // Skips just the backslash; the hyphen is added on the next turn. "\-\-json" in the source
    // thus becomes "--json", the form in which the help texts give it.
    if (Source[I] == '\\' && I + 1 < Source.size() && Source[I + 1] == '-') continue;
    Page += Source[I];
  }
  // Gathers the help of the tool, of boot, of the other commands and of the sub-commands into one
  // text, which is then searched for options.
  std::string Help = Run({"--help"}).Out;
  Help += Run({"boot", "--help"}).Out;
  for (const char *Command : {"to-text", "node-to-text", "from-text", "node-from-text", "load-option",
                              "make-load-option", "boot-entries"}) {
    Help += Run({Command, "--help"}).Out;
  }
  for (const char *Sub : {"list", "add", "set", "remove", "order", "next", "timeout"}) {
    Help += Run({"boot", Sub, "--help"}).Out;
    EXPECT_NE(Page.find(std::string("boot ") + Sub), std::string::npos) << Sub;
  }
  std::size_t Options = 0;
  // Each search resumes two characters after the last match, so the hyphens just found are not
  // matched again.
  for (std::size_t At = Help.find("--"); At != std::string::npos; At = Help.find("--", At + 2)) {
    // An option runs as far as lower-case letters and hyphens go: "--dry-run]" gives "--dry-run".
    // At the end of the text End is npos, and substr then takes all that is left.
    std::size_t End = Help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", At + 2);
    const std::string Option = Help.substr(At, End - At);
    // A bare "--" has no name to look up in the page.
    if (Option.size() <= 2) continue;
    Options++;
    EXPECT_NE(Page.find(Option), std::string::npos) << Option;
  }
  // Keeps the test from passing on empty help output, where the loop would find nothing to check.
  // Occurrences are counted, so an option named in several help texts counts several times.
  EXPECT_GT(Options, 20u);
}

}  // namespace
