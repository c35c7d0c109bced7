/*
 * Runs a program through the shell, redirecting its three streams to files in one folder, and
 * returns the exit code with both outputs read back.
 */
#include "tests/support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::filesystem::path &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

void WriteWholeFile(const std::filesystem::path &Path, const std::string &Data) {
  std::ofstream Out(Path, std::ios::binary);
  Out << Data;
}

std::string ShellQuote(const std::string &Argument) {
  std::string Out = "'";
  for (char C : Argument) {
    // The quote is closed, an escaped one added and a new one opened: it's becomes 'it'\''s'.
    Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
  }
  return Out + "'";
}

ToolRun RunTool(const std::filesystem::path &Dir, const std::string &Program,
                const std::vector<std::string> &Arguments, const std::string &Input) {
  WriteWholeFile(Dir / "stdin", Input);
  std::string Command = ShellQuote(Program);
  for (const std::string &Argument : Arguments) {
    Command += ' ';
    Command += ShellQuote(Argument);
  }
  Command += " <" + ShellQuote((Dir / "stdin").string()) + " >" +
             ShellQuote((Dir / "stdout").string()) + " 2>" + ShellQuote((Dir / "stderr").string());
  // This waits for the command to end, so both output files are complete when read; the result is
  // a wait status that still needs decoding.
  const int Status = std::system(Command.c_str());
  return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, ReadWholeFile(Dir / "stdout"),
          ReadWholeFile(Dir / "stderr")};
}
