// The devpath tool's from-text side, run as a separate process: from-text,
// node-from-text, text on standard input, errors and usage, and load options
// written by make-load-option and read back by load-option.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_folder_test.h"
#include "tests/walk/realistic_paths.h"

namespace {

namespace fs = std::filesystem;

// The expected hex in RealisticPaths is spaced for reading, while the tool prints one unbroken
// run, so "02 01 0C" has to become "02010C" before the two compare. Only the space character is
// dropped: a tab or a line break would stay in the string, and so would lower-case digits.
std::string WithoutSpaces(const std::string &Hex) {
  std::string Out;
  for (char C : Hex) {
    if (C != ' ') Out += C;
  }
  return Out;
}

// The name given to the base picks the tool, so the argument lists passed to Run start at the
// subcommand. Run, Dir_ and the whole-file helpers come from the base too.
class DevpathFromText : public ToolFolderTest {
 protected:
  DevpathFromText() : ToolFolderTest("devpath") {}
};

TEST_F(DevpathFromText, PrintsThePathAsUpperCaseHex) {
  // The comparison is exact, so each Hex must already include the closing 7FFF0400 that from-text
  // appends, and must use upper-case digits. The line end is added here.
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    ToolRun Out = Run({"from-text", Path.Text});
    EXPECT_EQ(Out.Exit, 0) << Out.Err;
    EXPECT_EQ(Out.Out, WithoutSpaces(Path.Hex) + "\n");
    EXPECT_EQ(Out.Err, "");
  }
}

TEST_F(DevpathFromText, Commands) {
  // Pci(0x1F,0x2) shows the layout: type 01, subtype 01, length 0600 (6, low byte first), then
  // function 02 before device 1F, the reverse of the text. from-text closes the path with
  // 7FFF0400, even for empty text; node-from-text prints the bare node. A comma becomes a node of
  // its own, 7F010400. A file path's length covers its 4-byte header and the terminating NUL: a
  // backslash and one letter take 4 + 3 * 2 = 10, or 0A00.
  const struct {
    std::vector<std::string> Arguments;
    std::string Input;
    std::string Out;
  } Cases[] = {
      {{"from-text", "Pci(0x1F,0x2)"}, "", "01010600021F7FFF0400\n"},
      {{"from-text", ""}, "", "7FFF0400\n"},
      {{"from-text", "Pci(0,0),Pci(1,1)"}, "", "0101060000007F0104000101060001017FFF0400\n"},
      // UTF-8 text becomes UTF-16 characters of the file path.
      {{"from-text", "\\\xC3\xA9"}, "", "04040A005C00E90000007FFF0400\n"},
      {{"node-from-text", "Pci(0x1F,0x2)"}, "", "01010600021F\n"},
      {{"node-from-text", "\\EFI"}, "", "04040E005C004500460049000000\n"},
      {{"node-from-text", ","}, "", "7F010400\n"},
      // "-" reads the text from standard input, without its line end.
      {{"from-text", "-"}, "Pci(0x1F,0x2)\n", "01010600021F7FFF0400\n"},
      {{"from-text", "-"}, "Pci(0x1F,0x2)\r\n", "01010600021F7FFF0400\n"},
      {{"from-text", "-"}, "", "7FFF0400\n"},
      {{"node-from-text", "-"}, "USB(0x3,0x0)\n", "030506000300\n"},
  };
  for (const auto &Case : Cases) {
    // The label reads Arguments[1], so a row needs at least two arguments.
    SCOPED_TRACE(Case.Arguments[0] + " " + Case.Arguments[1]);
    ToolRun Out = Run(Case.Arguments, Case.Input);
    EXPECT_EQ(Out.Exit, 0) << Out.Err;
    EXPECT_EQ(Out.Out, Case.Out);
    EXPECT_EQ(Out.Err, "");
  }
}

// Bad text: exit status 1, nothing on standard output, one line on standard
// error naming the node and where it starts.
TEST_F(DevpathFromText, BadTextExitsWith1) {
  // Positions start at 0 and point at the node, not at its separator: Pci(0,0) fills 0 to 7, the
  // slash is 8, so the next node is at 9. A comma counts as a node, which makes the one after it
  // node 2. The emoji is four bytes in UTF-8 and two units in UTF-16 but advances the position by
  // one. Inputs holding a NUL are built with an explicit length, or the string would end at that
  // NUL.
  const struct {
    std::vector<std::string> Arguments;
    std::string Input;
    std::string Err;
  } Cases[] = {
      {{"from-text", "Pci(0,0)/Foo(1)"}, "", "devpath: node 1 at character 9: unknown node keyword\n"},
      {{"from-text", "Pci(0,0),pci(0,0)"}, "",
       "devpath: node 2 at character 9: unknown node keyword\n"},
      {{"from-text", "Pci(0,0)/Pci(1,1"}, "",
       "devpath: node 1 at character 9: unbalanced parentheses\n"},
      {{"from-text", "Pci(0,0)x"}, "",
       "devpath: node 0 at character 0: text after the node's closing parenthesis\n"},
      {{"from-text", "Pci(0,0)/Dns()"}, "",
       "devpath: node 1 at character 9: the node's parameters could not be turned into a node\n"},
      // Positions count characters: the emoji before the bad node is one.
      {{"from-text", "\\\xF0\x9F\x98\x80\xC3\xA9/Foo()"}, "",
       "devpath: node 1 at character 4: unknown node keyword\n"},
      {{"from-text", "-"}, "\xFF\n", "devpath: text is not valid UTF-8\n"},
      {{"from-text", "-"}, std::string("Pci(0,0)\0/Foo()", 15),
       "devpath: text holds a NUL character\n"},
      {{"node-from-text", "-"}, std::string("\0", 1), "devpath: text holds a NUL character\n"},
      {{"from-text", "-"}, std::string(1000001, 'a'),  // one node's text over the limit
       "devpath: text is longer than 1,000,000 characters\n"},
      {{"node-from-text", "Pci(0,0)/Pci(1,1)"}, "",
       "devpath: node 0 at character 0: text after the node's closing parenthesis\n"},
      {{"node-from-text", "Foo()"}, "", "devpath: node 0 at character 0: unknown node keyword\n"},
      {{"node-from-text", "-"}, "Dns()", "devpath: node 0 at character 0: the node's parameters "
                                         "could not be turned into a node\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Arguments[0] + " " + Case.Arguments[1]);
    ToolRun Out = Run(Case.Arguments, Case.Input);
    EXPECT_EQ(Out.Exit, 1);
    EXPECT_EQ(Out.Out, "");
    EXPECT_EQ(Out.Err, Case.Err);
  }
  // The longest text still reads.
  ToolRun Longest = Run({"from-text", "-"}, std::string(1000000, '/'));
  EXPECT_EQ(Longest.Exit, 0) << Longest.Err;
  // A million characters is exactly the limit, one fewer than the refused row above. Slashes only
  // separate nodes, so nothing but the end node comes out.
  EXPECT_EQ(Longest.Out, "7FFF0400\n");
}

TEST_F(DevpathFromText, UsageErrorsExitWith2) {
  // Status 2 is for a malformed command line, status 1 for text or data that could not be used. In
  // the option rows the path "a" would itself be accepted, as a file path, so the refusal has to
  // come from the options. 0x100000000 is one more than the 32-bit attributes field can hold.
  const std::vector<std::string> Cases[] = {
      {"from-text"},                                        // no operand
      {"from-text", "Pci(0,0)", "Pci(1,1)"},                // two operands
      {"from-text", "--display-only", "Pci(0,0)"},          // no options
      {"node-from-text"},
      {"node-from-text", "a", "b"},
      {"make-load-option", "Pci(0,0)"},                     // no description
      {"make-load-option", "--description"},                // no value
      {"make-load-option", "--description", "x"},           // no path
      {"make-load-option", "--description", "x", "--args", "y", "--optional-data", "00", "a"},
      {"make-load-option", "--description", "x", "--attributes", "0x100000000", "a"},
      {"make-load-option", "--description", "x", "--attributes", "-1", "a"},
      {"make-load-option", "--description", "x", "--attributes", "7z", "a"},
      {"make-load-option", "--description", "x", "--optional-data", "ABC", "a"},  // odd digits
      {"make-load-option", "--description", "x", "--optional-data", "0x01", "a"},
      {"make-load-option", "--description", "x", "--bogus", "a"},
  };
  for (const auto &Arguments : Cases) {
    // The label joins all the arguments because some rows have only one, and indexing a second
    // would run past the end.
    std::string Line;
    for (const std::string &Argument : Arguments) Line += Argument + " ";
    SCOPED_TRACE(Line);
    ToolRun Out = Run(Arguments);
    EXPECT_EQ(Out.Exit, 2);
    EXPECT_EQ(Out.Out, "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason that follows is left open; only the usage hint after it is required.
    EXPECT_EQ(Out.Err.rfind("devpath: ", 0), 0u) << Out.Err;
    EXPECT_NE(Out.Err.find("usage: see devpath --help"), std::string::npos) << Out.Err;
  }
}

// ---- Load options ---------------------------------------------------------------

TEST_F(DevpathFromText, MakeLoadOptionWritesTheRecord) {
  ToolRun Out = Run({"make-load-option", "--description", "Boot \xC3\xA9", "--attributes", "9",
                         "--optional-data", "0102ab", "PciRoot(0x0)/Pci(0x1F,0x2)"});
  // An assertion rather than an expectation: with no record written, the byte comparisons below
  // would add only noise.
  ASSERT_EQ(Out.Exit, 0) << Out.Err;
  EXPECT_EQ(Out.Err, "");
  // The length is spelled out because the record is full of NUL bytes. Its parts are 4 for the
  // attributes, 2 for the path length, 14 for six characters and a NUL in UTF-16, 22 for the path
  // (12 + 6 + 4) and 3 of optional data. The literal is split before "B" because a hex escape
  // takes every hex digit after it: "\x00B" would be the single byte 0x0B.
  const std::string Expected(
      "\x09\x00\x00\x00"                      // Attributes
      "\x16\x00"                              // FilePathListLength: 22
      "B\0o\0o\0t\0 \0\xE9\0\0\0"             // Description, UTF-16, NUL-terminated
      "\x02\x01\x0C\x00\xD0\x41\x03\x0A\x00\x00\x00\x00"
      "\x01\x01\x06\x00\x02\x1F"
      "\x7F\xFF\x04\x00"
      "\x01\x02\xAB",                         // OptionalData
      4 + 2 + 14 + 22 + 3);
  EXPECT_EQ(Out.Out, Expected);

  // Attributes default to active; no optional data unless asked for.
  ToolRun Plain = Run({"make-load-option", "--description", "", "\\a"});
  ASSERT_EQ(Plain.Exit, 0) << Plain.Err;
  // An empty description still takes its two-byte NUL. The path length 0x0E is 14: a 10-byte file
  // path node and the 4-byte end node, so the record is 4 + 2 + 2 + 14 = 22 bytes.
  EXPECT_EQ(Plain.Out, std::string("\x01\x00\x00\x00\x0E\x00\x00\x00"
                                   "\x04\x04\x0A\x00\x5C\x00\x61\x00\x00\x00\x7F\xFF\x04\x00",
                                   22));
}

TEST_F(DevpathFromText, LoadOptionReadsBackWhatMakeLoadOptionWrote) {
  // The same path text goes in and is expected back, so it must be in the form load-option prints,
  // such as Pci(0x0,0x0) and not Pci(0,0). Attributes print as the names of their set bits: 0x109
  // is 0x1 active, 0x8 hidden and 0x100 category-app. An OptionalData line appears only when the
  // record carries some, in upper-case hex.
  const struct {
    std::vector<std::string> Options;
    std::string Path;
    std::string Printed;
  } Cases[] = {
      {{"--description", "Fedora"}, RealisticPaths[0].Text,
       "Description: Fedora\nAttributes: 0x00000001 (active)\nPath: " +
           std::string(RealisticPaths[0].Text) + "\n"},
      {{"--description", "USB \xC3\xA9", "--attributes", "0x109", "--optional-data", "DEADbeef"},
       RealisticPaths[1].Text,
       "Description: USB \xC3\xA9\nAttributes: 0x00000109 (active, hidden, category-app)\nPath: " +
           std::string(RealisticPaths[1].Text) + "\nOptionalData: DEADBEEF\n"},
      {{"--description", "PXE", "--attributes", "0"}, RealisticPaths[2].Text,
       "Description: PXE\nAttributes: 0x00000000 (none)\nPath: " +
           std::string(RealisticPaths[2].Text) + "\n"},
      {{"--description", "Console", "--attributes", "2"}, RealisticPaths[3].Text,
       "Description: Console\nAttributes: 0x00000002 (force-reconnect)\nPath: " +
           std::string(RealisticPaths[3].Text) + "\n"},
      // Two instances stay one path.
      {{"--description", "Two"}, "Pci(0x0,0x0),Pci(0x1,0x0)",
       "Description: Two\nAttributes: 0x00000001 (active)\nPath: Pci(0x0,0x0),Pci(0x1,0x0)\n"},
  };
  for (const auto &Case : Cases) {
    // Options[1] is the description, so each row must list --description first.
    SCOPED_TRACE(Case.Options[1]);
    std::vector<std::string> Make = {"make-load-option"};
    Make.insert(Make.end(), Case.Options.begin(), Case.Options.end());
    Make.push_back(Case.Path);
    ToolRun Made = Run(Make);
    ASSERT_EQ(Made.Exit, 0) << Made.Err;
    // Every case uses the same file name, and the file must hold this record alone: optional data
    // has no length field, so bytes left from a longer record would be read as part of it.
    WriteWholeFile(Dir_ / "option", Made.Out);

    ToolRun Read = Run({"load-option", (Dir_ / "option").string()});
    EXPECT_EQ(Read.Exit, 0) << Read.Err;
    EXPECT_EQ(Read.Out, Case.Printed);
    // The same through standard input.
    ToolRun Piped = Run({"load-option", "-"}, Made.Out);
    EXPECT_EQ(Piped.Exit, 0) << Piped.Err;
    EXPECT_EQ(Piped.Out, Case.Printed);
  }
}

TEST_F(DevpathFromText, MakeLoadOptionReadsItsPathFromStandardInput) {
  // Here "-" stands for the path operand, and the line end after the text must not reach the path.
  ToolRun Made = Run({"make-load-option", "--description", "x", "-"}, "Pci(0x1F,0x2)\n");
  ASSERT_EQ(Made.Exit, 0) << Made.Err;
  ToolRun Read = Run({"load-option", "-"}, Made.Out);
  EXPECT_EQ(Read.Out, "Description: x\nAttributes: 0x00000001 (active)\nPath: Pci(0x1F,0x2)\n");
}

TEST_F(DevpathFromText, MakeLoadOptionRefusesBadPathText) {
  // Path text is parsed before anything is written, so a bad node leaves standard output empty
  // instead of holding half a record. The message matches the one from-text gives for the same
  // mistake.
  ToolRun Out = Run({"make-load-option", "--description", "x", "Pci(0,0)/Foo()"});
  EXPECT_EQ(Out.Exit, 1);
  EXPECT_EQ(Out.Out, "");
  EXPECT_EQ(Out.Err, "devpath: node 1 at character 9: unknown node keyword\n");

  // A file path list must fit the record's 16-bit length.
  std::string Long;
  // Each node takes 4 + 30,001 * 2 + 2 = 60,008 bytes, which fits a node's own 16-bit length. Only
  // the sum, over 180,000, breaks the limit, and the text stays far below the 1,000,000 characters
  // allowed.
  for (int Index = 0; Index < 3; Index++) Long += "\\" + std::string(30000, 'a') + "/";
  ToolRun TooLong = Run({"make-load-option", "--description", "x", "-"}, Long);
  EXPECT_EQ(TooLong.Exit, 1);
  EXPECT_EQ(TooLong.Out, "");
  EXPECT_EQ(TooLong.Err, "devpath: file path list is longer than 65,535 bytes\n");
}

// --strict refuses, with the offending parameter's position, what the lenient
// reading turns into zeros, drops or reads as a file path.
TEST_F(DevpathFromText, StrictRefusesWhatTheLenientReadingAccepts) {
  // Positions point at the parameter, not at its node: in Pci(0x1F,0x2,0x3) the third value starts
  // at character 13. The lenient column shows what is lost: the extra parameter vanishes, 0x1FF
  // keeps only its low byte FF, and the broken GUID becomes sixteen zero bytes.
  const struct {
    std::string Text;
    std::string Lenient;  // from-text's output without --strict
    std::string Strict;   // standard error with it
  } Cases[] = {
      {"Pci(0x1F,0x2,0x3)", "01010600021F7FFF0400\n",
       "devpath: node 0 at character 13: Pci: 0x3 would be ignored: Pci takes 2 parameters\n"},
      {"PciRoot(0x0)/Pci(0x1FF,0x2)", "02010C00D041030A000000000101060002FF7FFF0400\n",
       "devpath: node 1 at character 17: Pci: 0x1FF is out of range for Device (at most 0xFF)\n"},
      {"VenHw(1D4F0C2A-93E6-4B1E-8A5F)", "01041400000000000000000000000000000000007FFF0400\n",
       "devpath: node 0 at character 6: VenHw: 1D4F0C2A-93E6-4B1E-8A5F is not a GUID for Guid\n"},
      {"foo", "04040C0066006F006F0000007FFF0400\n",
       "devpath: node 0 at character 0: foo is not a node and would be read as a file path (a file path "
       "contains '\\' or '.', or follows a media node)\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // Both readings run on the same text, so a row fails if the lenient one starts refusing as
    // well as if the strict one lets the text through. A strict refusal is bad text, status 1, not
    // a usage error.
    ToolRun Lenient = Run({"from-text", Case.Text});
    EXPECT_EQ(Lenient.Exit, 0) << Lenient.Err;
    EXPECT_EQ(Lenient.Out, Case.Lenient);
    ToolRun Strict = Run({"from-text", "--strict", Case.Text});
    EXPECT_EQ(Strict.Exit, 1);
    EXPECT_EQ(Strict.Out, "");
    EXPECT_EQ(Strict.Err, Case.Strict);
  }
  // What is sound reads the same either way, as a path and as a node.
  EXPECT_EQ(Run({"from-text", "--strict", "PciRoot(0x0)/Pci(0x1F,0x2)/\\EFI\\x.efi"}).Out,
            Run({"from-text", "PciRoot(0x0)/Pci(0x1F,0x2)/\\EFI\\x.efi"}).Out);
  EXPECT_EQ(Run({"node-from-text", "--strict", "Pci(0x1F,0x2)"}).Out, "01010600021F\n");
  // node-from-text must report the same node number and position as from-text does for this text
  // in the table above.
  ToolRun Node = Run({"node-from-text", "--strict", "Pci(0x1F,0x2,0x3)"});
  EXPECT_EQ(Node.Exit, 1);
  EXPECT_EQ(Node.Err, "devpath: node 0 at character 13: Pci: 0x3 would be ignored: Pci takes 2 parameters\n");
}

}  // namespace
