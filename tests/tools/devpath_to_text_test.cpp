// The devpath tool's to-text side, run as a separate process: to-text and
// node-to-text, load-option and boot-entries over a fake efivarfs folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/node_bytes.h"
#include "tests/support/tool_folder_test.h"

namespace {

namespace fs = std::filesystem;

// Runs the devpath tool on binary device paths and load options and compares its exit status and
// both output streams with exact or partial text. The helpers and constants below assemble the
// inputs: hex strings for nodes and paths, and LoadOption for whole options, with or without the
// efivarfs prefix. Most tests walk a table of such inputs and pass them as an argument, on
// standard input or in a file under Dir_. The boot-entries test lays out a folder of variables,
// then removes some and runs the tool again, so its steps depend on their order.
class DevpathTool : public ToolFolderTest {
 protected:
  DevpathTool() : ToolFolderTest("devpath") {}
};

// ---- Building inputs ----------------------------------------------------------

void Put16(Bytes &Out, unsigned V) {
  // Low byte first, as UEFI stores its integers: 0x0109 becomes 09 01. The casts drop whatever
  // lies above 16 bits.
  Out.push_back(static_cast<std::uint8_t>(V));
  Out.push_back(static_cast<std::uint8_t>(V >> 8));
}

// The low half goes first, so 7 becomes 07 00 00 00.
void Put32(Bytes &Out, std::uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// The end-of-path node: type 7F, subtype FF, Length 4, no data. Concatenate it last, or leave it
// out to get a path that must be refused.
const std::string End = "7FFF0400";
// A 12-byte ACPI node and a 6-byte PCI node without an end node, 18 bytes in all; the error table
// counts on that size. The PCI node stores the function before the device, so 02 1F prints as
// Pci(0x1F,0x2).
const std::string PciRootPci = "02010C00D041030A00000000" "01010600021F";
// HD(1,GPT,<guid>,0x800,0x100000) and the file path \EFI\BOOT\BOOTX64.EFI.
const std::string GptGuidText = "0FC63DAF-8483-4772-8E79-3D69D8477DE4";
// Length 0x2A is 42: the header's 4 bytes, then 4 + 8 + 8 + 16 + 1 + 1. Numbers are stored low
// byte first, so 0008000000000000 is 0x800, and the first three GUID fields are swapped against
// GptGuidText.
const std::string Hd = "04012A00" "01000000" "0008000000000000" "0000100000000000"
                       "AF3DC60F838472478E793D69D8477DE4" "02" "02";
// Builds a file path node as hex. Each char becomes one 16-bit unit, so Path must be ASCII; a
// UTF-8 sequence would be split into several characters.
std::string FilePath(const std::string &Path) {
  Bytes Node = {0x04, 0x04, 0, 0};
  for (char C : Path) {
    Put16(Node, static_cast<unsigned char>(C));
  }
  Put16(Node, 0);
  // Length counts the header, the text and the NUL, so it can be filled in only now. The 21
  // characters of \EFI\BOOT\BOOTX64.EFI give 4 + 42 + 2 = 48, stored as 30 00.
  Node[2] = static_cast<std::uint8_t>(Node.size());
  Node[3] = static_cast<std::uint8_t>(Node.size() >> 8);
  return HexString(Node);
}
const std::string BootFile = FilePath("\\EFI\\BOOT\\BOOTX64.EFI");
// Built when the program starts, in order of declaration, so it has to stay below GptGuidText. It
// must describe the same nodes as PciRootPci, Hd and BootFile.
const std::string DiskText = "PciRoot(0x0)/Pci(0x1F,0x2)/HD(1,GPT," + GptGuidText +
                             ",0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI";
// A UART and a messaging vendor node with the VT-100 GUID.
const std::string Console = "030E1300" "00000000" "00C2010000000000" "08" "01" "01"
                            "030A1400" "6560A6DF19B4D3119A2D0090273FC14D";

// Lays out an option in stored order: optional prefix, attributes, list length, description with
// NUL, paths, optional data. PathListHex is not checked, which lets the tests pass lists with a
// bad node or no end node.
Bytes LoadOption(std::uint32_t Attributes, const std::u16string &Description,
                 const std::string &PathListHex, const Bytes &OptionalData = {},
                 bool EfivarfsPrefix = false) {
  Bytes Out;
  if (EfivarfsPrefix) {
    Put32(Out, 0x00000007);  // non-volatile, boot-service and runtime access
  }
  const Bytes Paths = HexBytes(PathListHex);
  Put32(Out, Attributes);
  // Counts bytes, not hex digits, and covers the path list alone. The field has 16 bits, so a list
  // above 65,535 bytes would get a wrong length.
  Put16(Out, static_cast<unsigned>(Paths.size()));
  for (char16_t C : Description) {
    Put16(Out, C);
  }
  Put16(Out, 0);
  Out.insert(Out.end(), Paths.begin(), Paths.end());
  Out.insert(Out.end(), OptionalData.begin(), OptionalData.end());
  return Out;
}

// Copies by iterator, so the many zero bytes in an option do not end the string.
std::string AsString(const Bytes &Data) { return std::string(Data.begin(), Data.end()); }

// ---- to-text and node-to-text -------------------------------------------------

struct TextCase {
  std::vector<std::string> Arguments;
  std::string Input;  // standard input
  std::string Expected;
};

TEST_F(DevpathTool, ToTextPrintsTheWholePath) {
  // End alone is an empty path and prints an empty line. A 7F01 node separates two instances and
  // shows as a comma. The vendor node prints as VenMsg with its GUID unless --shortcuts is given,
  // and --display-only cuts the CD-ROM node's start and size. Subtype 7 of a hardware node falls
  // back to the general form with its data in hex: HardwarePath(7,AB).
  const std::vector<TextCase> Cases = {
      {{"to-text", End}, "", "\n"},
      {{"to-text", PciRootPci + End}, "", "PciRoot(0x0)/Pci(0x1F,0x2)\n"},
      {{"to-text", "02010c00d041030a00000000 0101 0600 021f\n7fff0400"}, "", "PciRoot(0x0)/Pci(0x1F,0x2)\n"},
      {{"to-text", PciRootPci + Hd + BootFile + End}, "", DiskText + "\n"},
      {{"to-text", PciRootPci + "7F010400" + PciRootPci + End}, "",
       "PciRoot(0x0)/Pci(0x1F,0x2),PciRoot(0x0)/Pci(0x1F,0x2)\n"},
      {{"to-text", Console + End}, "", "Uart(115200,8,N,1)/VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14D)\n"},
      {{"to-text", "--shortcuts", Console + End}, "", "Uart(115200,8,N,1)/VenVt100()\n"},
      {{"to-text", "--display-only", "04021800" "01000000" "2000000000000000" "0004000000000000" + End}, "",
       "CDROM(0x1)\n"},
      {{"to-text", "--display-only", "--shortcuts", Console + End}, "", "Uart(115200,8,N,1)/VenVt100()\n"},
      {{"to-text", "--shortcuts", "--display-only", Console + End}, "", "Uart(115200,8,N,1)/VenVt100()\n"},
      {{"to-text", "-"}, PciRootPci + "\n" + End + "\n", "PciRoot(0x0)/Pci(0x1F,0x2)\n"},
      {{"to-text", "--shortcuts", "-"}, "  " + Console + "\r\n" + End, "Uart(115200,8,N,1)/VenVt100()\n"},
      {{"node-to-text", "01010600021F"}, "", "Pci(0x1F,0x2)\n"},
      {{"node-to-text", "01010600021F" "FFFF"}, "", "Pci(0x1F,0x2)\n"},  // bytes after Length ignored
      {{"node-to-text", "030A1400" "6560A6DF19B4D3119A2D0090273FC14D"}, "",
       "VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14D)\n"},
      {{"node-to-text", "--shortcuts", "030A1400" "6560A6DF19B4D3119A2D0090273FC14D"}, "", "VenVt100()\n"},
      {{"node-to-text", "--display-only", "04021800" "01000000" "2000000000000000" "0004000000000000"}, "",
       "CDROM(0x1)\n"},
      {{"node-to-text", "-"}, "01 07 05 00 AB\n", "HardwarePath(7,AB)\n"},
      {{"node-to-text", End}, "", "\n"},
  };
  for (const TextCase &Case : Cases) {
    // Needs at least the command in every row, since Arguments[0] is read unchecked.
    SCOPED_TRACE(Case.Arguments[0] + " " + Case.Arguments.back());
    ToolRun R = Run(Case.Arguments, Case.Input);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Expected);
    EXPECT_EQ(R.Err, "");
  }
}

struct ErrorCase {
  std::vector<std::string> Arguments;
  // 1 for input that cannot be decoded, 2 for a command line that is wrong in itself.
  int Exit;
  std::string Message;  // part of the first line of standard error
  const char *What;
};

TEST_F(DevpathTool, BadInputAndUsageErrorsGoToStandardError) {
  // Nodes are counted from 0 and offsets in bytes, not digits. After PciRootPci the next node is
  // number 2 at byte 12 + 6 = 18, whether it is absent or cut short.
  const std::vector<ErrorCase> Cases = {
      {{"to-text", "7FFF04G0"}, 1, "not a hex digit", "a non-hex character"},
      {{"to-text", "7FFF040"}, 1, "odd number of hex digits", "an odd digit count"},
      {{"to-text", "0x7FFF0400"}, 1, "not a hex digit", "a 0x prefix"},
      {{"to-text", ""}, 1, "node 0 at byte 0: path has no end-of-path node", "no bytes"},
      {{"to-text", PciRootPci}, 1, "node 2 at byte 18: path has no end-of-path node", "no end node"},
      {{"to-text", "01010300" + End}, 1, "node 0 at byte 0: node length is below 4", "Length 3"},
      {{"to-text", PciRootPci + "7FFF"}, 1, "node 2 at byte 18: node header runs past", "a cut header"},
      {{"to-text", "01010800021F"}, 1, "node 0 at byte 0: node length runs past", "Length past the input"},
      {{"node-to-text", "0101"}, 1, "node 0 at byte 0: node header runs past", "a cut header"},
      {{"node-to-text", "01010000"}, 1, "node length is below 4", "Length 0"},
      {{"node-to-text", "zz"}, 1, "not a hex digit", "a non-hex node"},
      {{}, 2, "missing command", "no command"},
      {{"to-txt", End}, 2, "unknown command to-txt", "a misspelt command"},
      {{"to-text"}, 2, "missing HEX operand", "no operand"},
      {{"to-text", End, End}, 2, "one HEX operand expected", "two operands"},
      {{"to-text", "--verbose", End}, 2, "unknown option --verbose", "an unknown flag"},
      {{"node-to-text", "--display-only"}, 2, "missing HEX operand", "a flag but no operand"},
      {{"load-option"}, 2, "one FILE operand expected", "load-option without a file"},
      {{"boot-entries", "a", "b"}, 2, "at most one DIR operand", "two folders"},
  };
  for (const ErrorCase &Case : Cases) {
    // One row has no arguments at all, so the trace has to come from What; Arguments[0] would be
    // out of range there.
    SCOPED_TRACE(Case.What);
    ToolRun R = Run(Case.Arguments);
    EXPECT_EQ(R.Exit, Case.Exit);
    EXPECT_EQ(R.Out, "");
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with the prefix.
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    // Only the first line is searched, so a match in any text printed after it does not count.
    // Without a newline, substr takes the whole string.
    EXPECT_NE(R.Err.substr(0, R.Err.find('\n')).find(Case.Message), std::string::npos) << R.Err;
  }
}

TEST_F(DevpathTool, HelpListsTheCommands) {
  ToolRun R = Run({"--help"});
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Err, "");
  for (const char *Command : {"to-text", "node-to-text", "load-option", "boot-entries", "--display-only",
                              "--shortcuts", "from-text"}) {
    EXPECT_NE(R.Out.find(Command), std::string::npos) << Command;
  }
}

TEST_F(DevpathTool, LongInputIsConvertedWhole) {
  // A vendor node of 65,535 bytes: its data shows as 131,030 hex digits.
  const std::string Data(2 * (65535 - 20), 'E');
  // Length FFFF is the largest a node can have. The input comes to 131,078 digits, more than Linux
  // with 4 KiB pages takes in a single argument (131,072 bytes), so it has to go through standard
  // input.
  ToolRun R = Run({"to-text", "-"}, "0104FFFF" "6560A6DF19B4D3119A2D0090273FC14D" + Data + End);
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out, "VenHw(DFA66065-B419-11D3-9A2D-0090273FC14D," + Data + ")\n");
}

// ---- load-option ----------------------------------------------------------------

struct LoadOptionCase {
  Bytes Data;
  std::vector<std::string> Flags;
  // The whole standard output in the test of good options, but only a part of standard error in
  // the test of damaged ones.
  std::string Expected;
  const char *What;
};

TEST_F(DevpathTool, LoadOptionPrintsDescriptionAttributesPathsAndOptionalData) {
  const std::string Disk = PciRootPci + Hd + BootFile + End;
  const std::string Expected = "Description: Linux Boot Manager\nAttributes: 0x00000001 (active)\nPath: " +
                               DiskText + "\n";
  // The first two rows expect the same text with no flag, so the tool has to find out by itself
  // whether the four prefix bytes are there. Attributes 0x109 are 0x100 + 8 + 1, printed as
  // category-app, hidden and active.
  const std::vector<LoadOptionCase> Cases = {
      {LoadOption(1, u"Linux Boot Manager", Disk), {}, Expected, "as stored"},
      {LoadOption(1, u"Linux Boot Manager", Disk, {}, true), {}, Expected, "with the efivarfs prefix"},
      {LoadOption(1, u"Linux Boot Manager", Disk, {}, true), {"--efivarfs"}, Expected, "prefix forced"},
      {LoadOption(1, u"Linux Boot Manager", Disk), {"--raw"}, Expected, "no prefix forced"},
      {LoadOption(1, u"Linux Boot Manager", Disk, {0x01, 0xAB, 0x00}), {},
       Expected + "OptionalData: 01AB00\n", "optional data"},
      {LoadOption(1, u"Linux Boot Manager", Disk, {0x01, 0xAB, 0x00}, true), {},
       Expected + "OptionalData: 01AB00\n", "optional data and the prefix"},
      {LoadOption(0x109, u"Serial", Console + End + PciRootPci + End), {},
       "Description: Serial\nAttributes: 0x00000109 (active, hidden, category-app)\n"
       "Path: Uart(115200,8,N,1)/VenVt100()\nPath: PciRoot(0x0)/Pci(0x1F,0x2)\n",
       "two paths in the list, shortcuts on"},
      {LoadOption(0, u"", End), {}, "Description: \nAttributes: 0x00000000 (none)\nPath: \n",
       "empty description, empty path"},
      {LoadOption(1, u"Caf\u00E9", PciRootPci + "7F010400" + PciRootPci + End), {},
       "Description: Caf\xC3\xA9\nAttributes: 0x00000001 (active)\n"
       "Path: PciRoot(0x0)/Pci(0x1F,0x2),PciRoot(0x0)/Pci(0x1F,0x2)\n",
       "a multi-instance path, a non-ASCII description"},
  };
  for (const LoadOptionCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    WriteWholeFile(Dir_ / "option", AsString(Case.Data));
    std::vector<std::string> Arguments = {"load-option"};
    Arguments.insert(Arguments.end(), Case.Flags.begin(), Case.Flags.end());
    // The file must stay the last argument, because it is replaced by "-" for the second run.
    Arguments.push_back((Dir_ / "option").string());
    ToolRun R = Run(Arguments);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Expected);
    // The same from standard input.
    Arguments.back() = "-";
    EXPECT_EQ(Run(Arguments, AsString(Case.Data)).Out, Case.Expected);
  }
}

TEST_F(DevpathTool, LoadOptionRefusesDamagedOptions) {
  Bytes Good = LoadOption(1, u"Boot", PciRootPci + End);
  // Cuts the end node in half: the stored length still says 22 bytes, but 20 are left.
  Bytes CutPath(Good.begin(), Good.end() - 2);
  // Attributes 1 and list length 4, then the single character A. The data ends where its NUL would
  // have to start.
  Bytes NoNul = {0x01, 0, 0, 0, 0x04, 0x00, 'A', 0};
  Bytes LongList = Good;
  // Offset 4 follows the 4-byte attributes and is the low byte of the length. The high byte stays
  // 0, giving 255 where 22 bytes follow the description.
  LongList[4] = 0xFF;  // FilePathListLength 255
  // In the last row the forced prefix swallows the real attributes. The length is then read from
  // the first "o" of "Boot", 6F 00 or 111, far more than the bytes that are left.
  const std::vector<LoadOptionCase> Cases = {
      {{}, {}, "shorter than its 6-byte header", "an empty file"},
      {{1, 0, 0, 0, 0}, {}, "shorter than its 6-byte header", "five bytes"},
      {NoNul, {}, "description has no terminating NUL", "unterminated description"},
      {LongList, {}, "runs past the end of the data", "FilePathListLength too long"},
      {CutPath, {}, "runs past the end of the data", "path list cut short"},
      {LoadOption(1, u"Boot", PciRootPci), {}, "not a sequence of whole device paths", "no end node"},
      {LoadOption(1, u"Boot", "01010300" + End), {}, "not a sequence of whole device paths", "Length 3"},
      {Good, {"--efivarfs"}, "", "a prefix forced on an option without one"},
  };
  for (const LoadOptionCase &Case : Cases) {
    SCOPED_TRACE(Case.What);
    WriteWholeFile(Dir_ / "option", AsString(Case.Data));
    std::vector<std::string> Arguments = {"load-option"};
    Arguments.insert(Arguments.end(), Case.Flags.begin(), Case.Flags.end());
    Arguments.push_back((Dir_ / "option").string());
    ToolRun R = Run(Arguments);
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind("devpath: ", 0), 0u) << R.Err;
    EXPECT_NE(R.Err.find(Case.Expected), std::string::npos) << R.Err;
  }
  ToolRun Missing = Run({"load-option", (Dir_ / "no-such-file").string()});
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.Err.rfind("devpath: cannot open ", 0), 0u) << Missing.Err;
}

// ---- boot-entries ---------------------------------------------------------------

const std::string GlobalGuid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

TEST_F(DevpathTool, BootEntriesFollowBootOrderThenTheRestAndReportCorruptOnes) {
  const fs::path Vars = Dir_ / "efivars";
  fs::create_directories(Vars);
  // Adds the GUID suffix, without which a file is not taken for a boot variable.
  auto Write = [&](const std::string &Name, const Bytes &Data) { WriteWholeFile(Vars / (Name + GlobalGuid), AsString(Data)); };
  Write("Boot0000", LoadOption(1, u"Disk", PciRootPci + Hd + BootFile + End, {}, true));
  Write("Boot0001", LoadOption(1, u"Network", PciRootPci + End, {0xAA}, true));
  Write("Boot0002", Bytes{7, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0x00});  // path list past the data
  Write("Boot000A", LoadOption(0, u"Off", End, {}, true));
  Write("Boot0003", LoadOption(1, u"Broken path", "01010300" + End, {}, true));
  // BootOrder: 0001, 0002, 0007 (no such entry), 0000, 0001 again.
  Bytes Order = {7, 0, 0, 0};
  // Covers a number with no variable (7) and a repeated one (1). 000A and 0003 are left out, so
  // they can be found only by listing the folder.
  for (unsigned N : {1u, 2u, 7u, 0u, 1u}) {
    Put16(Order, N);
  }
  Write("BootOrder", Order);
  // Not boot entries: another GUID, a lower-case number, a different variable.
  WriteWholeFile(Vars / "Boot0009-00000000-0000-0000-0000-000000000000", AsString(LoadOption(1, u"x", End, {}, true)));
  WriteWholeFile(Vars / ("Boot000b" + GlobalGuid), AsString(LoadOption(1, u"x", End, {}, true)));
  // The length is given because the literal holds NULs, at which a plain conversion to string
  // would stop.
  WriteWholeFile(Vars / ("BootCurrent" + GlobalGuid), std::string("\x07\0\0\0\x01\0", 6));

  ToolRun R = Run({"boot-entries", Vars.string()});
  // Corrupt entries set the exit status to 1 but do not stop the good ones from being printed.
  EXPECT_EQ(R.Exit, 1);
  // The first line repeats BootOrder as stored, with 0007 and the second 0001. The entries follow
  // it without them: 0001 once, then 0000, then 000A from outside the order. 0002 and 0003 appear
  // on standard error only, and an inactive entry is listed like the others.
  EXPECT_EQ(R.Out, "BootOrder: 0001,0002,0007,0000,0001\n"
                   "Boot0001\nDescription: Network\nAttributes: 0x00000001 (active)\n"
                   "Path: PciRoot(0x0)/Pci(0x1F,0x2)\nOptionalData: AA\n"
                   "Boot0000\nDescription: Disk\nAttributes: 0x00000001 (active)\nPath: " + DiskText + "\n"
                   "Boot000A\nDescription: Off\nAttributes: 0x00000000 (none)\nPath: \n");
  EXPECT_NE(R.Err.find("devpath: Boot0002: "), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("devpath: Boot0003: "), std::string::npos) << R.Err;
  EXPECT_EQ(R.Err.find("Boot0009"), std::string::npos);

  // Without BootOrder the entries come in number order; all good: status 0.
  fs::remove(Vars / ("BootOrder" + GlobalGuid));
  fs::remove(Vars / ("Boot0002" + GlobalGuid));
  fs::remove(Vars / ("Boot0003" + GlobalGuid));
  // With the order and both corrupt variables gone, 0000, 0001 and 000A are left.
  R = Run({"boot-entries", Vars.string()});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(R.Out.find("Boot0000\n"), 0u) << R.Out;
  EXPECT_LT(R.Out.find("Boot0001\n"), R.Out.find("Boot000A\n"));
  EXPECT_EQ(R.Err, "");
}

TEST_F(DevpathTool, BootEntriesOfAMissingFolderIsBadInput) {
  ToolRun R = Run({"boot-entries", (Dir_ / "absent").string()});
  // A folder that cannot be read is an error, not an empty list, and counts as bad input (1)
  // rather than wrong usage (2).
  EXPECT_EQ(R.Exit, 1);
  EXPECT_EQ(R.Err.rfind("devpath: cannot read ", 0), 0u) << R.Err;
}

}  // namespace
