// What every devpath command shares: failures with their exit status, the
// operands read from the command line, files or standard input, and a small
// option reader for the commands that take named options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devpath_tool {

using ByteVector = std::vector<std::uint8_t>;

constexpr int ExitBadInput = 1;
constexpr int ExitUsage = 2;

// Thrown by Fail and caught in main, which prints "devpath: " and Message.
struct Failure {
  int Status;
  std::string Message;
};
[[noreturn]] void Fail(int Status, const std::string &Message);

// The operand, or standard input without its line ending when it is "-".
std::string ArgumentText(const std::string &Argument);
// The bytes of a file, or of standard input for "-". A folder, a file that
// cannot be opened or read is a failure with a message naming it.
ByteVector ReadFileBytes(const std::string &Path);
// The bytes of a hex operand ("-" reads standard input); bad hex is bad input.
ByteVector HexArgument(const std::string &Argument);

// Writes the bytes to standard output; a failed write is bad input.
void WriteBinary(const ByteVector &Data);

// A command's named options. Each option is "--name" or, when it takes a
// value, "--name VALUE" or "--name=VALUE"; "-" and words not starting with '-'
// are operands; "--" ends the options. --help and -h are known to every
// command. An unknown option, or a missing value, is a usage failure.
struct OptionRule {
  const char *Name;  // with its dashes
  bool TakesValue;
};
class Arguments {
 public:
  Arguments(const std::vector<std::string> &Args, const std::vector<OptionRule> &Rules);
  bool Has(const std::string &Name) const { return Values_.count(Name) != 0; }
  // The last value given, or nullopt.
  std::optional<std::string> Value(const std::string &Name) const;
  // Every value given, in order.
  std::vector<std::string> Values(const std::string &Name) const;
  const std::vector<std::string> &Operands() const { return Operands_; }
  // At most one of Names given, else a usage failure.
  void AtMostOne(const std::vector<std::string> &Names) const;

 private:
  std::map<std::string, std::vector<std::string>> Values_;
  std::vector<std::string> Operands_;
};

// True when Args asks for help (--help or -h anywhere before "--"), for the
// commands whose options take no values.
bool WantsHelp(const std::vector<std::string> &Args);

}  // namespace devpath_tool
