// The smm-sim command line, run as a built binary on the built notifier.efi.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <span>

#include "firmware/depex_encoder.h"
#include "firmware/ffs_layout.h"
#include "firmware/ffs_writer.h"
#include "firmware/notifier_file.h"

#ifndef NOTIFIER_VERSION
// A build that does not pass NOTIFIER_VERSION falls back to this value, and PrintsItsVersion then
// expects the tool to print "smm-sim 0.0.0".
#define NOTIFIER_VERSION "0.0.0"
#endif

namespace {

// What one run of the tool left behind. The tests compare Out and Err byte for byte or search them
// for fragments.
struct SmmSimRun {
  // Stays at -1 when no normal exit status was obtained. No exit status can equal it, so such a
  // run fails every comparison with 0, 1, 2 or 3.
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Returns the whole content of a file. A file that cannot be opened yields an empty string, so a
// lost capture looks the same as no output; the exit status has to tell the two apart.
std::string ReadWhole(const std::filesystem::path &Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Runs smm-sim with Arguments (already shell-quoted where needed).
SmmSimRun RunSmmSim(const std::string &Arguments) {
  // The process id keeps test processes that run side by side out of each other's captures. Within
  // one process the runs follow one another, and each removes the folder before it returns.
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                    ("smm_sim_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  // The shell splits Arguments, so they are pasted in without quotes, and a literal '' in them
  // reaches the tool as an empty argument. The folder names are wrapped in single quotes and
  // therefore must not contain one themselves.
  const std::string Command = std::string("'") + NOTIFIER_TOOLS_DIR + "/smm-sim' " + Arguments +
                              " >'" + (Dir / "out").string() + "' 2>'" + (Dir / "err").string() +
                              "'";
  // std::system returns a wait status, not the exit code. It has to go through WIFEXITED and
  // WEXITSTATUS before it can be compared with a plain number such as 2.
  const int Status = std::system(Command.c_str());
  SmmSimRun Run;
  Run.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.Out = ReadWhole(Dir / "out");
  Run.Err = ReadWhole(Dir / "err");
  // Both captures must be read before this point, because the folder goes away with them.
  std::filesystem::remove_all(Dir);
  return Run;
}

// Ends each line with a newline, the last one too, so comparing with the tool's output also checks
// its final newline. No lines give an empty string.
std::string Join(const std::vector<std::string> &Lines) {
  std::string Text;
  for (const std::string &Line : Lines) Text += Line + "\n";
  return Text;
}

// The lines printed when all four registrations succeed, in the order they are made.
// --fail-register counts in the same order: 1 is the power button, 2 is S3, 3 is S4 and 4 is S5.
const std::vector<std::string> Registered = {"register power-button entry", "register sx S3 entry",
                                             "register sx S4 entry", "register sx S5 entry"};
// Lets a case append its own lines to Registered. A is taken by value, so the shared constant is
// copied and stays unchanged.
std::vector<std::string> operator+(std::vector<std::string> A, const std::vector<std::string> &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Base fixture for tests that need the built image. Without notifier.efi they are skipped, not
// failed.
class SmmSim : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(NOTIFIER_IMAGE_PATH).empty() || !std::filesystem::exists(NOTIFIER_IMAGE_PATH)) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
  // The path in single quotes, ready to be pasted into a shell command.
  static std::string Image() { return std::string("'") + NOTIFIER_IMAGE_PATH + "'"; }
};

// Pins the complete standard output of each run. With setup byte 1 the sleep events send 0x35 0x0
// before 0x34 0x1, while byte 2 sends 0x34 0x1 alone. Sizes 5262 and 5261 bracket the smallest
// variable whose byte still counts. Size 5410 is one more than the 5409 bytes the trace test shows
// GetVariable being asked for, so the byte is ignored there as well.
TEST_F(SmmSim, RunsTheImageAndReportsEachFact) {
  struct Case {
    // Options go before the image on the command line and Events after it; either may be empty.
    const char *Options;
    const char *Events;
    std::vector<std::string> Out;
  };
  // The injected failures show whose status is reported. A failed registration 2 still gives entry
  // EFI_SUCCESS, while a failed registration 4 gives EFI_OUT_OF_RESOURCES. A failed 0x35 still
  // ends in EFI_SUCCESS because 0x34 follows and succeeds, while a failed 0x34 ends in
  // EFI_DEVICE_ERROR. With --fail-open and setup byte 1 the open line appears twice, once for each
  // of the two commands.
  const Case Cases[] = {
      {"", "power-button s3 s4 s5",
       Registered + std::vector<std::string>{
                        "entry EFI_SUCCESS", "event power-button", "command 0x34 0x1",
                        "result EFI_SUCCESS", "event s3", "command 0x34 0x1", "result EFI_SUCCESS",
                        "event s4", "command 0x34 0x1", "result EFI_SUCCESS", "event s5",
                        "command 0x34 0x1", "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"", "", Registered + std::vector<std::string>{"entry EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--setup-byte 1", "s3 s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x35 0x0",
                                             "command 0x34 0x1", "result EFI_SUCCESS", "event s3",
                                             "command 0x35 0x0", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--setup-byte=0x1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x35 0x0",
                                             "command 0x34 0x1", "result EFI_SUCCESS",
                                             "smram blocks in use: 1"}},
      {"--setup-byte 2", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--setup-size 5262 --setup-byte 1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x35 0x0",
                                             "command 0x34 0x1", "result EFI_SUCCESS",
                                             "smram blocks in use: 1"}},
      {"--setup-byte 1 --setup-size 5261", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--setup-size 5410 --setup-byte 1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--no-setup", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
      {"--outside-smm", "power-button",
       {"entry EFI_SUCCESS", "event power-button", "no handler", "smram blocks in use: 0"}},
      {"--missing smm-base2", "s3",
       {"entry EFI_NOT_FOUND", "event s3", "no handler", "smram blocks in use: 0"}},
      {"--missing smm-access2", "s4",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s4", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 0"}},
      {"--missing power-button-dispatch", "power-button",
       {"entry EFI_NOT_FOUND", "event power-button", "no handler", "smram blocks in use: 0"}},
      {"--missing sx-dispatch", "power-button s5",
       {"register power-button entry", "entry EFI_NOT_FOUND", "event power-button",
        "command 0x34 0x1", "result EFI_SUCCESS", "event s5", "no handler",
        "smram blocks in use: 0"}},
      {"--missing sx-dispatch --missing smm-base2", "",
       {"entry EFI_NOT_FOUND", "smram blocks in use: 0"}},
      {"--no-command-service --setup-byte 1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3",
                                             "result EFI_NOT_FOUND", "smram blocks in use: 1"}},
      {"--fail-register 2", "s3 s4",
       std::vector<std::string>{"register power-button entry",
                                "register sx S3 entry -> EFI_OUT_OF_RESOURCES (injected)",
                                "register sx S4 entry", "register sx S5 entry"} +
           std::vector<std::string>{"entry EFI_SUCCESS", "event s3", "no handler",
                                             "event s4", "command 0x34 0x1", "result EFI_SUCCESS",
                                             "smram blocks in use: 1"}},
      {"--fail-register 4", "s5",
       std::vector<std::string>{"register power-button entry", "register sx S3 entry",
                                "register sx S4 entry",
                                "register sx S5 entry -> EFI_OUT_OF_RESOURCES (injected)"} +
           std::vector<std::string>{"entry EFI_OUT_OF_RESOURCES", "event s5",
                                             "no handler", "smram blocks in use: 0"}},
      {"--fail-command 0x35 --setup-byte 1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3",
                                             "command 0x35 0x0 -> EFI_DEVICE_ERROR (injected)",
                                             "command 0x34 0x1", "result EFI_SUCCESS",
                                             "smram blocks in use: 1"}},
      {"--fail-command 52", "power-button",  // decimal 52 is 0x34
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event power-button",
                                             "command 0x34 0x1 -> EFI_DEVICE_ERROR (injected)",
                                             "result EFI_DEVICE_ERROR",
                                             "smram blocks in use: 1"}},
      {"--fail-open --setup-byte 1", "s3",
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s3",
                                             "open command-service -> EFI_NOT_READY (injected)",
                                             "open command-service -> EFI_NOT_READY (injected)",
                                             "result EFI_NOT_READY", "smram blocks in use: 1"}},
      {"--missing variable-arch", "s4",  // a bare image has no dependency expression
       Registered + std::vector<std::string>{"entry EFI_SUCCESS", "event s4", "command 0x34 0x1",
                                             "result EFI_SUCCESS", "smram blocks in use: 1"}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Options) + " | " + C.Events);
    const SmmSimRun Run = RunSmmSim(std::string(C.Options) + " " + Image() + " " + C.Events);
    // The exit status describes the simulation, not the driver. Cases whose entry point or handler
    // returns an error still exit with 0 and leave standard error empty.
    EXPECT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_EQ(Run.Out, Join(C.Out));
    EXPECT_EQ(Run.Err, "");
  }
}

// Bad command lines must end with status 2 and print nothing on standard output. In "IMAGE
// power-button S3" the first event is valid, yet no output is allowed, so the events have to be
// checked before the run starts.
TEST_F(SmmSim, RefusesUsageErrors) {
  struct Case {
    const char *Arguments;  // IMAGE stands for the image path
    const char *Message;
  };
  // Numbers fail in two ways: text that does not parse, such as -1, 1x, 0x or an empty argument,
  // is a "bad number", while a parsed value beyond its limit is "out of range". 256 is one above
  // the byte limit, 0 and 5 lie on either side of 1 to 4, and 0x100000000 is one above the largest
  // 32-bit value.
  const Case Cases[] = {
      {"", "no IMAGE given"},
      {"--setup-byte 1", "no IMAGE given"},
      {"--bogus IMAGE", "unknown option '--bogus'"},
      {"IMAGE s6", "unknown event 's6'"},
      {"IMAGE power-button S3", "unknown event 'S3'"},  // event names are lower-case
      {"--setup-byte 256 IMAGE", "out of range (0 to 255)"},
      {"--setup-byte -1 IMAGE", "bad number '-1'"},
      {"--setup-byte 1x IMAGE", "bad number '1x'"},
      {"--setup-byte 0x IMAGE", "bad number '0x'"},
      {"--setup-byte '' IMAGE", "bad number ''"},
      {"--setup-size 99999999999999999999999 IMAGE", "out of range"},
      {"IMAGE --setup-byte", "--setup-byte needs a value"},
      {"--fail-register 0 IMAGE", "out of range (1 to 4)"},
      {"--fail-register 5 IMAGE", "out of range (1 to 4)"},
      {"--fail-command 0x100000000 IMAGE", "out of range"},
      {"--missing smm-base3 IMAGE", "unknown protocol 'smm-base3'"},
      {"--no-setup --setup-byte 1 IMAGE", "--no-setup cannot be combined"},
      {"--outside-smm=1 IMAGE", "--outside-smm takes no value"},
      {"--help=1 IMAGE", "--help takes no value"},
      {"--no-setup --setup-size 10 IMAGE", "--no-setup cannot be combined"},
      {"--setup-byte 0X100 IMAGE", "out of range (0 to 255)"},  // upper-case hex prefix
      {"--setup-byte 0012x IMAGE", "bad number '0012x'"},      // a leading 0 that is not hex
      {"-x=1 IMAGE", "unknown option '-x=1'"},  // only long options take =VALUE
      {"IMAGE -", "unknown event '-'"},
      {"-- IMAGE --trace", "unknown event '--trace'"},  // options end at --
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Arguments);
    std::string Arguments = C.Arguments;
    // Replaces the first IMAGE, five characters long, with the quoted path. Cases without the word
    // run exactly as written, which is how "no IMAGE given" is reached.
    if (auto At = Arguments.find("IMAGE"); At != std::string::npos) {
      Arguments.replace(At, 5, Image());
    }
    const SmmSimRun Run = RunSmmSim(Arguments);
    // Status 2 is kept apart from 1, used for a file that cannot be loaded, and 3, used when the
    // dependency expression stops the dispatch.
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
  }
}

// A well-formed command line with an unusable file ends with status 1, and the message carries the
// path followed by a colon and the reason.
TEST_F(SmmSim, RefusesImagesItCannotLoad) {
  struct Case {
    std::string Path;
    const char *Message;
  };
  // On Linux a folder can be opened for reading but the read itself fails, so the third case
  // reaches a different message from the path that does not exist.
  const Case Cases[] = {
      {"/nonexistent/notifier.efi", "cannot open the image file"},
      {std::string(NOTIFIER_SOURCE_DIR) + "/CMakeLists.txt", "not a PE image"},
      {std::string(NOTIFIER_SOURCE_DIR) + "/tools", "cannot read the image file"},  // a folder
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Path);
    const SmmSimRun Run = RunSmmSim("'" + C.Path + "' power-button");
    EXPECT_EQ(Run.Exit, 1);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find(C.Path + ": "), std::string::npos) << Run.Err;
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
  }
}

// Also shows that help needs no IMAGE: the option alone exits with 0, where an empty command line
// is a usage error.
TEST_F(SmmSim, ShortHelpOptionIsTheLongOne) {
  const SmmSimRun Short = RunSmmSim("-h");
  EXPECT_EQ(Short.Exit, 0);
  EXPECT_EQ(Short.Err, "");
  // Only equality is checked here; HelpExplainsEveryOptionAndEvent checks the text itself.
  EXPECT_EQ(Short.Out, RunSmmSim("--help").Out);
}

TEST_F(SmmSim, HelpExplainsEveryOptionAndEvent) {
  const SmmSimRun Run = RunSmmSim("--help");
  EXPECT_EQ(Run.Exit, 0);
  EXPECT_EQ(Run.Err, "");
  // Each entry is searched for as one piece, so a phrase that the help text wraps over two lines
  // would not be found.
  for (const char *Word :
       {"usage: smm-sim [options] IMAGE [EVENT...]", "--setup-byte", "--setup-size", "--no-setup",
        "--outside-smm", "--missing", "smm-base2", "smm-access2", "power-button-dispatch",
        "sx-dispatch", "--no-command-service", "--fail-register", "--fail-command", "--fail-open",
        "power-button, s3, s4, s5", "smram blocks in use", "Exit status", "variable-arch",
        "--trace", "--json", "--version", "FFS", "not dispatched: depex needs", "(injected)",
        "open command-service", "3 when the dependency expression"}) {
    EXPECT_NE(Run.Out.find(Word), std::string::npos) << Word;
  }
}

using Bytes = std::vector<std::uint8_t>;
// The byte counterpart of the string version above, used to put expressions together from opcodes
// and GUIDs.
Bytes operator+(Bytes A, const Bytes &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Reads through istreambuf_iterator because istream_iterator would skip bytes that happen to be
// whitespace. Binary mode keeps the content unchanged. A file that cannot be opened gives an empty
// vector.
Bytes ReadBytes(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// notifier.ffs runs through smm-sim; a scratch folder holds files made from it.
class SmmSimFfs : public SmmSim {
 protected:
  void SetUp() override {
    SmmSim::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function only, so control comes back here.
    // Without this check a skipped test would go on and create the scratch folder.
    if (IsSkipped()) return;
    if (std::string(NOTIFIER_FFS_PATH).empty() || !std::filesystem::exists(NOTIFIER_FFS_PATH)) {
      GTEST_SKIP() << "notifier.ffs is not built";
    }
    // The prefix must differ from the one in RunSmmSim. That function removes its folder after
    // each run, and would delete the files made here if both shared a name.
    Dir_ = std::filesystem::temp_directory_path() / ("smm_sim_ffs_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir_);
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too; Dir_ is still empty then and there is nothing to
    // remove.
    if (!Dir_.empty()) std::filesystem::remove_all(Dir_);
  }
  static std::string Ffs() { return std::string("'") + NOTIFIER_FFS_PATH + "'"; }
  // Writes Bytes to a file of the scratch folder; its quoted path.
  std::string Write(const std::string &Name, const Bytes &Data) {
    const std::filesystem::path Path = Dir_ / Name;
    // An existing file of the same name is overwritten, so a loop can reuse one name for its
    // cases. The stream is closed when the function returns, before the caller starts the tool on
    // the file.
    std::ofstream Out(Path, std::ios::binary);
    Out.write(reinterpret_cast<const char *>(Data.data()), static_cast<std::streamsize>(Data.size()));
    return "'" + Path.string() + "'";
  }
  // Empty until SetUp has passed both skip checks.
  std::filesystem::path Dir_;
};

// Runs the same options and events on the bare image and on the file wrapped around it. With the
// protocols present the dependency expression holds, so the wrapping must change nothing, not even
// the --trace lines.
TEST_F(SmmSimFfs, RunsTheFileExactlyAsItsImage) {
  struct Case {
    const char *Options;
    const char *Events;
  };
  const Case Cases[] = {
      {"", "power-button s3 s4 s5"},        {"--setup-byte 1", "s3"},
      {"--fail-command 0x34", "power-button"}, {"--fail-register 3", "s4"},
      {"--fail-open", "s5"},                {"--outside-smm", "power-button"},
      {"--no-setup", "s3"},                 {"--trace --setup-byte 1", "s3"},
      {"--json", "s3"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Options) + " | " + C.Events);
    const SmmSimRun FromImage = RunSmmSim(std::string(C.Options) + " " + Image() + " " + C.Events);
    const SmmSimRun FromFfs = RunSmmSim(std::string(C.Options) + " " + Ffs() + " " + C.Events);
    EXPECT_EQ(FromFfs.Exit, 0) << FromFfs.Err;
    EXPECT_EQ(FromFfs.Err, "");
    // The JSON names the file it was given, so that one key has to go before the comparison. The
    // text output does not name the file and is compared as it is.
    if (std::string(C.Options).find("--json") != std::string::npos) {
      auto A = nlohmann::json::parse(FromImage.Out), B = nlohmann::json::parse(FromFfs.Out);
      A.erase("image");
      B.erase("image");
      EXPECT_EQ(A, B);
    } else {
      EXPECT_EQ(FromFfs.Out, FromImage.Out);
    }
  }
}

// With a protocol withheld, the file is not started at all. The bare image in the first test runs
// under --missing smm-base2, prints "entry EFI_NOT_FOUND" and exits with 0; the file stops earlier
// with status 3.
TEST_F(SmmSimFfs, DependencyExpressionDecidesTheDispatch) {
  struct Case {
    const char *Missing;
    const char *Needs;
  };
  const Case Cases[] = {
      {"smm-base2", "EFI_SMM_BASE2_PROTOCOL"},
      {"smm-access2", "EFI_SMM_ACCESS2_PROTOCOL"},
      {"power-button-dispatch", "EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL"},
      {"sx-dispatch", "EFI_SMM_SX_DISPATCH2_PROTOCOL"},
      {"variable-arch", "EFI_VARIABLE_ARCH_PROTOCOL"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Missing);
    const SmmSimRun Run =
        RunSmmSim(std::string("--trace --missing ") + C.Missing + " " + Ffs() + " power-button s3");
    EXPECT_EQ(Run.Exit, 3);
    // The whole output is this one line: --trace adds nothing and neither event is reported, since
    // no driver code has run.
    EXPECT_EQ(Run.Out, std::string("not dispatched: depex needs ") + C.Needs + "\n");
    EXPECT_EQ(Run.Err, "");
    const SmmSimRun Json = RunSmmSim(std::string("--json --missing ") + C.Missing + " " + Ffs());
    EXPECT_EQ(Json.Exit, 3);
    const auto Doc = nlohmann::json::parse(Json.Out);
    EXPECT_EQ(Doc["dispatched"], false);
    EXPECT_EQ(Doc["depex_needs"], C.Needs);
  }
  // The first missing protocol in expression order is named.
  const SmmSimRun Two = RunSmmSim("--missing variable-arch --missing smm-access2 " + Ffs());
  EXPECT_EQ(Two.Exit, 3);
  // The options give variable-arch first, so naming EFI_SMM_ACCESS2_PROTOCOL shows that the order
  // of the expression decides, not that of the command line.
  EXPECT_EQ(Two.Out, "not dispatched: depex needs EFI_SMM_ACCESS2_PROTOCOL\n");
}

// The notifier file with its dependency expression replaced.
Bytes WithDepex(const Bytes &Image, const Bytes &Depex) {
  // Depex goes in as given, well formed or not; RefusesMalformedFiles relies on this to build
  // files the tool must reject.
  const ffs_file::Section Sections[] = {{ffs_file::SectionSmmDepex, Depex},
                                        {ffs_file::SectionPe32, Image}};
  Bytes File;
  std::string Error;
  // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
  // still gets whatever File holds.
  EXPECT_TRUE(ffs_file::WriteFile(notifier_file::FileName, ffs_file::FileTypeSmm, Sections, File,
                                  Error));
  return File;
}

// Builds files with small expressions and checks from the first output line whether the driver was
// started. The expressions are postfix: 0x07 0x05 0x08 pushes FALSE, negates it and ends, which
// leaves TRUE, so the driver runs.
TEST_F(SmmSimFfs, EvaluatesOtherExpressionsAgainstBothDatabases) {
  const Bytes Image = ReadBytes(NOTIFIER_IMAGE_PATH);
  // A PUSH opcode and the sixteen bytes of a GUID. The first three GUID fields are little-endian:
  // 01 02 03 04 prints as 04030201, 05 06 as 0605 and 07 08 as 0807. The remaining bytes print in
  // stored order, giving 090A-0B0C0D0E0F10.
  const Bytes Unknown = {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char *What;
    Bytes Depex;
    const char *Options;
    int Exit;
    const char *FirstLine;
  };
  // A protocol that is not there counts as FALSE and does not end the evaluation: "unknown OR
  // TRUE" still dispatches. Without a dependency section there is nothing to evaluate, so the
  // driver starts even with variable-arch withheld.
  const Case Cases[] = {
      {"TRUE", {0x06, 0x08}, "", 0, "register power-button entry"},
      {"FALSE", {0x07, 0x08}, "", 3, "not dispatched: depex is false"},
      {"NOT FALSE", {0x07, 0x05, 0x08}, "", 0, "register power-button entry"},
      {"an unknown protocol, named by its GUID", Unknown + Bytes{0x08}, "", 3,
       "not dispatched: depex needs 04030201-0605-0807-090A-0B0C0D0E0F10"},
      {"unknown OR TRUE", Unknown + Bytes{0x06, 0x04, 0x08}, "", 0, "register power-button entry"},
      {"no dependency section at all", {}, "--missing variable-arch", 0,
       "register power-button entry"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Bytes File;
    // An empty Depex means the section is left out, not written with no content.
    if (C.Depex.empty()) {
      const ffs_file::Section Only[] = {{ffs_file::SectionPe32, Image}};
      std::string Error;
      ASSERT_TRUE(ffs_file::WriteFile(notifier_file::FileName, ffs_file::FileTypeSmm, Only, File,
                                      Error));
    } else {
      File = WithDepex(Image, C.Depex);
    }
    const SmmSimRun Run = RunSmmSim(std::string(C.Options) + " " + Write("case.ffs", File));
    EXPECT_EQ(Run.Exit, C.Exit) << Run.Err;
    // Only the first line matters here: a registration means the driver was started, "not
    // dispatched" means it was not. Output without a newline is compared whole.
    EXPECT_EQ(Run.Out.substr(0, Run.Out.find('\n')), C.FirstLine);
  }
  // A false expression lacks no protocol: the JSON names none.
  const SmmSimRun Json = RunSmmSim("--json " + Write("false.ffs", WithDepex(Image, {0x07, 0x08})));
  EXPECT_EQ(Json.Exit, 3) << Json.Err;
  const auto Doc = nlohmann::json::parse(Json.Out);
  EXPECT_EQ(Doc["dispatched"], false);
  // The key has to be present and hold null, since operator[] on a const json object requires the
  // key to exist.
  EXPECT_TRUE(Doc["depex_needs"].is_null());
}

// Each case damages one aspect of a file and expects status 1, an empty standard output and a
// single line of error that names the cause.
TEST_F(SmmSimFfs, RefusesMalformedFiles) {
  const Bytes Good = ReadBytes(NOTIFIER_FFS_PATH);
  const Bytes Image = ReadBytes(NOTIFIER_IMAGE_PATH);
  // The cases cut 100 bytes off the end, take the first 20 bytes and write as far as index 26. A
  // shorter file would make those accesses run out of bounds, so the test stops here.
  ASSERT_GT(Good.size(), 200u);
  // Applies Edit to a fresh copy of Good, so the cases do not affect one another.
  auto Edited = [&](auto Edit) {
    Bytes File = Good;
    Edit(File);
    return File;
  };
  // Does not begin with MZ. Inside a PE32 section it must be refused with the "PE32 section: "
  // prefix, which tells a bad section from a bad file.
  const Bytes NotPe(64, 0x5A);
  const ffs_file::Section UiOnly[] = {ffs_file::UserInterfaceSection("Notifier")};
  const ffs_file::Section BadPe[] = {{ffs_file::SectionPe32, NotPe}};
  const ffs_file::Section TwoPe[] = {{ffs_file::SectionPe32, Image}, {ffs_file::SectionPe32, Image}};
  const ffs_file::Section TwoDepex[] = {{ffs_file::SectionSmmDepex, {0x06, 0x08}},
                                        {ffs_file::SectionSmmDepex, {0x06, 0x08}},
                                        {ffs_file::SectionPe32, Image}};
  // Type 0x0A marks an SMM module. The DXE driver case passes 0x07 together with a bad PE32
  // section and still expects the message about the type, so the type has to be checked before the
  // section content.
  auto Made = [](std::span<const ffs_file::Section> Sections, std::uint8_t Type = 0x0A) {
    Bytes File;
    std::string Error;
    EXPECT_TRUE(ffs_file::WriteFile(notifier_file::FileName, Type, Sections, File, Error));
    return File;
  };
  struct Case {
    const char *What;
    Bytes File;
    const char *Message;
  };
  // The edits follow the 24-byte FFS header: byte 16 is the header checksum, 17 the file checksum
  // and 23 the State, which the header checksum does not cover. The first section starts at 24
  // with a three-byte little-endian size, so 0x10 in byte 26 makes it at least 0x100000 bytes long
  // and runs it past the end.
  const Case Cases[] = {
      {"empty file", {}, "shorter than an FFS header"},
      {"truncated header", Bytes(Good.begin(), Good.begin() + 20), "shorter than an FFS header"},
      {"truncated file", Bytes(Good.begin(), Good.end() - 100), "does not match"},
      {"bad header checksum", Edited([](Bytes &F) { F[16] ^= 0x01; }), "bad header checksum"},
      {"bad file checksum", Edited([](Bytes &F) { F[17] = 0x55; }), "bad file checksum"},
      {"State of a deleted file", Edited([](Bytes &F) { F[23] = 0xE8; }), "State 0xE8"},
      {"section past the file", Edited([](Bytes &F) { F[26] = 0x10; }), "runs past the end"},
      {"a DXE driver", Made(BadPe, 0x07), "type 0x07, not an SMM module"},
      {"no PE32 section", Made(UiOnly), "no PE32 section"},
      {"two PE32 sections", Made(TwoPe), "more than one PE32 section"},
      {"PE32 section that is not a PE", Made(BadPe), "PE32 section: "},
      {"opcode after END", WithDepex(Image, {0x06, 0x08, 0x06}), "opcode after END"},
      {"PUSH cut short", WithDepex(Image, {0x02, 1, 2, 3}), "PUSH at offset 0 is cut short"},
      {"two values left", WithDepex(Image, {0x06, 0x06, 0x08}), "leaves 2 values"},
      {"no END", WithDepex(Image, {0x06}), "no END"},
      {"BEFORE", WithDepex(Image, Bytes{0x00} + Bytes(16, 1) + Bytes{0x06, 0x08}), "BEFORE"},
      {"AFTER", WithDepex(Image, Bytes{0x01} + Bytes(16, 1) + Bytes{0x06, 0x08}), "AFTER"},
      {"SOR", WithDepex(Image, Bytes{0x09, 0x06, 0x08}), "SOR at offset 0 is not supported"},
      {"random bytes", Bytes(300, 0x33), "not a PE image, nor a well-formed FFS file"},
      {"M without Z", Bytes{'M'} + Bytes(299, 0x33), "not a PE image, nor a well-formed FFS file"},
      {"bare image cut short after MZ", Bytes{'M', 'Z'}, "bad.ffs: truncated DOS header"},
      {"two dependency expressions", Made(TwoDepex), "more than one SMM_DEPEX section"},
  };
  // The first two bytes choose how a file is read. "MZ" alone is taken as a bare image and fails
  // with "truncated DOS header", while "M" followed by another byte is tried as an FFS file and
  // gets the message that covers both formats.
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // The name matters: one expected message begins with "bad.ffs: ".
    const std::string Path = Write("bad.ffs", C.File);
    const SmmSimRun Run = RunSmmSim(Path + " power-button");
    EXPECT_EQ(Run.Exit, 1);
    EXPECT_EQ(Run.Out, "");
    // rfind with position 0 tests for a prefix. Together with the newline count below, it requires
    // exactly one message line, starting with the tool's name.
    EXPECT_EQ(Run.Err.rfind("smm-sim: ", 0), 0u) << Run.Err;
    EXPECT_EQ(std::count(Run.Err.begin(), Run.Err.end(), '\n'), 1) << Run.Err;
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
  }
}

// Lines of Text.
std::vector<std::string> Split(const std::string &Text) {
  // Undoes Join: the newline that ends the text does not add an empty last line, while empty lines
  // in the middle are kept.
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// Runs the same scenario with and without --trace, then checks three things: each register or
// command line has its own trace line right before it, the other lines equal the plain output, and
// the main calls come in the expected order.
TEST_F(SmmSimFfs, TraceShowsEachServiceCallBeforeItsEffect) {
  const SmmSimRun Plain = RunSmmSim("--setup-byte 1 --fail-command 0x35 " + Ffs() + " s3");
  const SmmSimRun Traced = RunSmmSim("--trace --setup-byte 1 --fail-command 0x35 " + Ffs() + " s3");
  ASSERT_EQ(Traced.Exit, 0) << Traced.Err;
  std::vector<std::string> Facts;
  std::vector<std::string> Trace;
  std::string LastTrace;
  for (const std::string &Line : Split(Traced.Out)) {
    if (Line.rfind("trace ", 0) == 0) {
      // Drops the six characters of "trace " so that the entries can be compared with Expected.
      Trace.push_back(Line.substr(6));
      LastTrace = Line;
      continue;
    }
    Facts.push_back(Line);
    // A register or command line follows the trace line of its own call.
    if (Line.rfind("register ", 0) == 0) {
      EXPECT_EQ(LastTrace.rfind("trace Register ", 0), 0u) << Line;
    }
    if (Line.rfind("command ", 0) == 0) {
      EXPECT_EQ(LastTrace.rfind("trace SendCommand ", 0), 0u) << Line;
    }
    // A trace line vouches for the one line after it. Without the reset, a second register or
    // command line in a row would pass on the strength of an earlier call.
    LastTrace.clear();
  }
  // Without the trace lines the output is the plain run's.
  EXPECT_EQ(Facts, Split(Plain.Out));
  // These calls appear, in this order, among the rest.
  const std::vector<std::string> Expected = {
      "LocateProtocol EFI_SMM_BASE2_PROTOCOL -> EFI_SUCCESS",
      "GetSmstLocation -> EFI_SUCCESS",
      "LocateProtocol EFI_SMM_ACCESS2_PROTOCOL -> EFI_SUCCESS",
      "SmmAllocatePool type 6 size ",
      "GetVariable \"Setup\" EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 size 5409 -> EFI_SUCCESS size 5409",
      "InSmm -> EFI_SUCCESS TRUE",
      "SmmLocateProtocol EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
      "Register power-button phase 0 -> EFI_SUCCESS",
      "SmmLocateProtocol EFI_SMM_SX_DISPATCH2_PROTOCOL -> EFI_SUCCESS",
      "Register sx type 3 phase 0 -> EFI_SUCCESS",
      "Register sx type 4 phase 0 -> EFI_SUCCESS",
      "Register sx type 5 phase 0 -> EFI_SUCCESS",
      "configuration table AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB -> entry 1 of 1",
      "OpenInterface reserved 0 -> EFI_SUCCESS",
      "SendCommand 0x35 0x0 -> EFI_DEVICE_ERROR",
      "SendCommand 0x34 0x1 -> EFI_SUCCESS",
  };
  // At only moves forward, so the entries must be found in this order, with other calls allowed
  // between them. Entries match by prefix, which lets "SmmAllocatePool type 6 size " leave the
  // number open.
  std::size_t At = 0;
  for (const std::string &Want : Expected) {
    while (At < Trace.size() && Trace[At].rfind(Want, 0) != 0) At++;
    // Once an entry is not found, At has reached the end and the later entries fail as well, so
    // the first message is the one to read.
    EXPECT_LT(At, Trace.size()) << "missing or out of order: " << Want;
  }
}

// Failing registration 3 takes away the S4 handler, and failing command 0x35 marks one of the two
// S3 commands. One run thus covers success, injected failure and an event without a handler.
TEST_F(SmmSimFfs, JsonHoldsTheRun) {
  const SmmSimRun Run = RunSmmSim("--json --setup-byte 1 --fail-command 0x35 --fail-register 3 " +
                                  Ffs() + " s3 s4 power-button");
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "");
  const auto Doc = nlohmann::json::parse(Run.Out);
  // The path as the tool received it, after the shell has removed the quotes.
  EXPECT_EQ(Doc["image"], NOTIFIER_FFS_PATH);
  EXPECT_EQ(Doc["dispatched"], true);
  EXPECT_EQ(Doc["entry_status"], "EFI_SUCCESS");
  EXPECT_EQ(Doc["smram_blocks_in_use"], 1);
  EXPECT_FALSE(Doc.contains("trace"));
  struct Reg {
    const char *Kind;
    const char *Type;  // null for the power button
    const char *Status;
    bool Injected;
  };
  const Reg Regs[] = {{"power-button", nullptr, "EFI_SUCCESS", false},
                      {"sx", "S3", "EFI_SUCCESS", false},
                      {"sx", "S4", "EFI_OUT_OF_RESOURCES", true},
                      {"sx", "S5", "EFI_SUCCESS", false}};
  // An ASSERT, because the loop below indexes the array by the size of Regs.
  ASSERT_EQ(Doc["registrations"].size(), std::size(Regs));
  for (std::size_t I = 0; I < std::size(Regs); I++) {
    SCOPED_TRACE(I);
    const auto &R = Doc["registrations"][I];
    EXPECT_EQ(R["kind"], Regs[I].Kind);
    // The power button entry leaves the "type" key out altogether; it is not present as null.
    EXPECT_EQ(R.contains("type"), Regs[I].Type != nullptr);
    if (Regs[I].Type != nullptr) {
      EXPECT_EQ(R["type"], Regs[I].Type);
    }
    EXPECT_EQ(R["phase"], "entry");
    EXPECT_EQ(R["status"], Regs[I].Status);
    EXPECT_EQ(R["injected"], Regs[I].Injected);
  }
  const auto &Events = Doc["events"];
  ASSERT_EQ(Events.size(), 3u);
  EXPECT_EQ(Events[0]["event"], "s3");
  // JSON gives the codes in decimal: 53 is 0x35 and 52 is 0x34.
  EXPECT_EQ(Events[0]["commands"],
            nlohmann::json::parse(R"([{"code": 53, "argument": 0, "status": "EFI_DEVICE_ERROR",
                                        "injected": true},
                                       {"code": 52, "argument": 1, "status": "EFI_SUCCESS",
                                        "injected": false}])"));
  EXPECT_EQ(Events[0]["status"], "EFI_SUCCESS");
  EXPECT_EQ(Events[1]["event"], "s4");
  // The event is still listed, with no commands and a null status, because its registration was
  // made to fail.
  EXPECT_TRUE(Events[1]["commands"].empty());
  EXPECT_TRUE(Events[1]["status"].is_null()) << "no handler";
  EXPECT_EQ(Events[2]["event"], "power-button");
  // Setup byte 1 adds a command to s3 but not to the power button, which sends a single one.
  EXPECT_EQ(Events[2]["commands"].size(), 1u);

  const SmmSimRun Traced = RunSmmSim("--json --trace " + Ffs() + " power-button");
  const auto WithTrace = nlohmann::json::parse(Traced.Out);
  ASSERT_TRUE(WithTrace["trace"].is_array());
  // The entries carry no "trace " prefix, and the last one comes from the event, so the array goes
  // on past the entry point.
  EXPECT_EQ(WithTrace["trace"].back(), "SendCommand 0x34 0x1 -> EFI_SUCCESS");
}

// A file name on Linux is a string of bytes, while JSON text must be UTF-8. By default the
// nlohmann library throws when it serialises an invalid string, so the tool has to replace the bad
// byte.
TEST_F(SmmSimFfs, JsonTakesAPathThatIsNotUtf8) {
  // 0xE9 would start a three-byte UTF-8 sequence, but a dot follows it, so the name is invalid.
  const std::string Path = Write("caf\xE9.ffs", ReadBytes(NOTIFIER_FFS_PATH));
  const SmmSimRun Run = RunSmmSim("--json " + Path + " s5");
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  const auto Doc = nlohmann::json::parse(Run.Out);
  const std::string Image = Doc["image"];
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
  EXPECT_NE(Image.find("caf\xEF\xBF\xBD.ffs"), std::string::npos) << Image;
  // A file that is not dispatched also produces JSON, and that output has to cope with the same
  // path.
  const SmmSimRun Kept = RunSmmSim("--json --missing sx-dispatch " + Path);
  EXPECT_EQ(Kept.Exit, 3);
  EXPECT_TRUE(nlohmann::json::accept(Kept.Out)) << Kept.Out;
}

TEST_F(SmmSim, PrintsItsVersion) {
  const SmmSimRun Run = RunSmmSim("--version");
  EXPECT_EQ(Run.Exit, 0);
  EXPECT_EQ(Run.Out, std::string("smm-sim ") + NOTIFIER_VERSION + "\n");
  EXPECT_EQ(Run.Err, "");
}

// Renders the manual page to plain text, then checks it against the options the help text lists
// and a fixed set of terms.
TEST_F(SmmSim, ManPageNamesEveryOptionAndEvent) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  const std::string Page = std::string(NOTIFIER_SOURCE_DIR) + "/man/smm-sim.1";
  ASSERT_TRUE(std::filesystem::exists(Page));
  const std::filesystem::path Out =
      std::filesystem::temp_directory_path() / ("smm_sim_man_" + std::to_string(getpid()));
  // Wide enough that no line wraps or hyphenates a word.
  // man writes plain text when its output is not a terminal.
  const std::string Command = "MANWIDTH=1000 man -l '" + Page + "' >'" + Out.string() + "' 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  // Each run of blanks and line breaks becomes a single space, and leading ones are dropped, so a
  // phrase such as "AND AND AND AND END" is found however the page spaces it.
  std::string Text;
  for (char C : ReadWhole(Out)) {
    if (C == ' ' || C == '\n' || C == '\t') {
      if (!Text.empty() && Text.back() != ' ') Text += ' ';
    } else {
      Text += C;
    }
  }
  std::filesystem::remove(Out);
  // Every option the usage text lists is in the page.
  const std::string Help = RunSmmSim("--help").Out;
  std::istringstream Lines(Help);
  std::size_t Options = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    // Takes only help lines that start with two spaces and a double dash, which skips the usage
    // line and running text.
    if (Line.rfind("  --", 0) != 0) continue;
    // Cuts out the word that starts at index 2. In "  --setup-byte N" the next space is at 14, so
    // 12 characters are taken. A line without a further space yields its whole remainder.
    const std::string Option = Line.substr(2, Line.find(' ', 2) - 2);
    Options++;
    EXPECT_NE(Text.find(Option), std::string::npos) << Option;
  }
  // Keeps the loop from passing on nothing if the help layout changes and no line matches.
  // Thirteen is the twelve options named in HelpExplainsEveryOptionAndEvent plus --help.
  EXPECT_GE(Options, 13u);
  for (const char *Word :
       {"power-button", "s3", "s4", "s5", "smm-base2", "smm-access2", "power-button-dispatch",
        "sx-dispatch", "variable-arch", "FAC37912-26C9-4FA0-8384-63DEEC6B6373",
        "1E5668E2-8481-11D4-BCF1-0080C73C8881", "firmware volume", "AND AND AND AND END",
        "not dispatched: depex needs", "(injected)", "EXIT STATUS"}) {
    EXPECT_NE(Text.find(Word), std::string::npos) << Word;
  }
}

}  // namespace
