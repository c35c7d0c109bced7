// The smm-sim command line, run as a built binary on the built notifier.efi.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SmmSimRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

std::string ReadWhole(const std::filesystem::path &Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// Runs smm-sim with Arguments (already shell-quoted where needed).
SmmSimRun RunSmmSim(const std::string &Arguments) {
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                    ("smm_sim_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  const std::string Command = std::string("'") + NOTIFIER_TOOLS_DIR + "/smm-sim' " + Arguments +
                              " >'" + (Dir / "out").string() + "' 2>'" + (Dir / "err").string() +
                              "'";
  const int Status = std::system(Command.c_str());
  SmmSimRun Run;
  Run.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.Out = ReadWhole(Dir / "out");
  Run.Err = ReadWhole(Dir / "err");
  std::filesystem::remove_all(Dir);
  return Run;
}

std::string Join(const std::vector<std::string> &Lines) {
  std::string Text;
  for (const std::string &Line : Lines) Text += Line + "\n";
  return Text;
}

const std::vector<std::string> Registered = {"register power-button entry", "register sx S3 entry",
                                             "register sx S4 entry", "register sx S5 entry"};
std::vector<std::string> operator+(std::vector<std::string> A, const std::vector<std::string> &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

class SmmSim : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(NOTIFIER_IMAGE_PATH).empty() || !std::filesystem::exists(NOTIFIER_IMAGE_PATH)) {
      GTEST_SKIP() << "notifier.efi is not built";
    }
  }
  static std::string Image() { return std::string("'") + NOTIFIER_IMAGE_PATH + "'"; }
};

TEST_F(SmmSim, RunsTheImageAndReportsEachFact) {
  struct Case {
    const char *Options;
    const char *Events;
    std::vector<std::string> Out;
  };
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
    EXPECT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_EQ(Run.Out, Join(C.Out));
    EXPECT_EQ(Run.Err, "");
  }
}

TEST_F(SmmSim, RefusesUsageErrors) {
  struct Case {
    const char *Arguments;  // IMAGE stands for the image path
    const char *Message;
  };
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
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Arguments);
    std::string Arguments = C.Arguments;
    if (auto At = Arguments.find("IMAGE"); At != std::string::npos) {
      Arguments.replace(At, 5, Image());
    }
    const SmmSimRun Run = RunSmmSim(Arguments);
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
  }
}

TEST_F(SmmSim, RefusesImagesItCannotLoad) {
  struct Case {
    std::string Path;
    const char *Message;
  };
  const Case Cases[] = {
      {"/nonexistent/notifier.efi", "cannot open the image file"},
      {std::string(NOTIFIER_SOURCE_DIR) + "/CMakeLists.txt", "not a PE image"},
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

TEST_F(SmmSim, HelpExplainsEveryOptionAndEvent) {
  const SmmSimRun Run = RunSmmSim("--help");
  EXPECT_EQ(Run.Exit, 0);
  EXPECT_EQ(Run.Err, "");
  for (const char *Word :
       {"usage: smm-sim [options] IMAGE [EVENT...]", "--setup-byte", "--setup-size", "--no-setup",
        "--outside-smm", "--missing", "smm-base2", "smm-access2", "power-button-dispatch",
        "sx-dispatch", "--no-command-service", "--fail-register", "--fail-command", "--fail-open",
        "power-button, s3, s4, s5", "smram blocks in use", "Exit status"}) {
    EXPECT_NE(Run.Out.find(Word), std::string::npos) << Word;
  }
}

}  // namespace
