// Running a built command-line tool as a separate process, with its standard
// streams passed through files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
  int Exit;  // -1 when the tool did not exit normally
  std::string Out;
  std::string Err;
};

std::string ReadWholeFile(const std::filesystem::path &Path);
void WriteWholeFile(const std::filesystem::path &Path, const std::string &Data);
// Argument in single quotes for /bin/sh, embedded quotes escaped.
std::string ShellQuote(const std::string &Argument);

// Runs Program with Arguments and Input on its standard input; the files
// "stdin", "stdout" and "stderr" in Dir (which must exist) carry the streams.
ToolRun RunTool(const std::filesystem::path &Dir, const std::string &Program,
                const std::vector<std::string> &Arguments, const std::string &Input);
