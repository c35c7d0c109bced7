// The devpath command line: help spellings, "--" and option=value forms,
// operands that look like options, files that cannot be opened, and output
// that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_folder_test.h"

namespace {

namespace fs = std::filesystem;

class DevpathCommandLine : public ToolFolderTest {
 protected:
  DevpathCommandLine() : ToolFolderTest("devpath") {}
};

TEST_F(DevpathCommandLine, HelpSpellings) {
  const struct {
    std::vector<std::string> Arguments;
    std::string Start;
  } Cases[] = {
      {{"-h"}, "usage: devpath"},
      {{"help"}, "usage: devpath"},
      {{"boot", "-h"}, "usage: devpath boot SUBCOMMAND"},
      {{"to-text", "-h"}, "usage: devpath to-text"},
      {{"load-option", "-h"}, "usage: devpath load-option"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Arguments.back());
    ToolRun R = Run(Case.Arguments);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out.rfind(Case.Start, 0), 0u) << R.Out;
  }
}

TEST_F(DevpathCommandLine, OptionForms) {
  const struct {
    std::vector<std::string> Arguments;
    std::string Out;
  } Cases[] = {
      // --name=value is --name value.
      {{"make-load-option", "--description=x", "--attributes=0", "Pci(0,0)"},
       std::string("\x00\x00\x00\x00\x0A\x00x\0\0\0\x01\x01\x06\x00\x00\x00\x7F\xFF\x04\x00", 20)},
      // After "--" an operand may start with '-' and "--help" is no option.
      {{"make-load-option", "--description", "x", "--", "--help"},
       std::string("\x01\x00\x00\x00\x16\x00x\0\0\0\x04\x04\x12\x00-\0-\0h\0e\0l\0p\0\0\0\x7F\xFF\x04\x00", 32)},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Arguments[1]);
    ToolRun R = Run(Case.Arguments);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Out);
  }
}

TEST_F(DevpathCommandLine, UsageErrorsExitWith2) {
  const struct {
    std::vector<std::string> Arguments;
    std::string Err;
  } Cases[] = {
      {{"from-text", "-x"}, "devpath: one TEXT operand expected\n"},
      // After "--", "--help" asks for no help.
      {{"to-text", "--", "--help"}, "devpath: "},
      {{"load-option", "--json=1", "f"}, "devpath: --json takes no value\n"},
      // Only a long option takes its value after '='.
      {{"load-option", "-j=1", "f"}, "devpath: unknown option -j=1\n"},
      {{"make-load-option", "--description", "x", "--attributes", "-0", "Pci(0,0)"},
       "devpath: bad --attributes value -0\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Arguments[1]);
    ToolRun R = Run(Case.Arguments);
    EXPECT_EQ(R.Exit, 2);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind(Case.Err, 0), 0u) << R.Err;
  }
}

TEST_F(DevpathCommandLine, InputThatIsNoPathOrOption) {
  WriteWholeFile(Dir_ / "file", "01");
  const struct {
    std::vector<std::string> Arguments;
    std::string Err;
  } Cases[] = {
      {{"node-to-text", ""}, "devpath: node 0 at byte 0: node header runs past the end of the input\n"},
      {{"load-option", "--efivarfs", (Dir_ / "file").string()},
       "devpath: " + (Dir_ / "file").string() + ": data is shorter than the 4-byte attribute prefix\n"},
      // A path through a file: the system's words after ours.
      {{"load-option", (Dir_ / "file" / "x").string()},
       "devpath: cannot open " + (Dir_ / "file" / "x").string() + ": "},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Arguments.back());
    ToolRun R = Run(Case.Arguments);
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.rfind(Case.Err, 0), 0u) << R.Err;
  }
}

// Output that cannot be written is a failure, not a success with lost bytes.
TEST_F(DevpathCommandLine, AFullOutputIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string Command = ShellQuote(std::string(NOTIFIER_TOOLS_DIR) + "/devpath") +
                              " make-load-option --description x 'Pci(0,0)' >/dev/full 2>" +
                              ShellQuote((Dir_ / "err").string());
  const int Status = std::system(Command.c_str());
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 1);
  EXPECT_EQ(ReadWholeFile(Dir_ / "err"), "devpath: cannot write to standard output\n");
}

}  // namespace
