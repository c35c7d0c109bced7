/*
 * Turns command-line words into options, operands and bytes, and reports trouble by throwing a
 * Failure that carries an exit status. Arguments sorts the words by a table of rules; an operand's
 * text can then go through ArgumentText, ReadFileBytes or HexArgument, where "-" stands for
 * standard input. That input is read to its end, so with a pipe or a file a second "-" gets no
 * data. Because Fail does not return, the code after a check can rely on the check having passed.
 */
#include "tools/devpath/tool_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>

#include "tools/devpath/text_codec.h"

namespace devpath_tool {
namespace {

std::string ReadStream(std::istream &In) {
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Our words for the usual reasons a file cannot be read.
std::string Reason(int Error) {
  switch (Error) {
    case ENOENT: return "no such file";
    case EACCES: return "permission denied";
    case EISDIR: return "it is a folder";
    default: return std::strerror(Error);
  }
}

}  // namespace

void Fail(int Status, const std::string &Message) { throw Failure{Status, Message}; }

std::string ArgumentText(const std::string &Argument) {
  if (Argument == "-") {
    std::string Text = ReadStream(std::cin);
    // Strips a whole run of trailing CR and LF, not just one: "abc\r\n\n" gives "abc". Line breaks
    // inside the text stay.
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) {
      Text.pop_back();
    }
    return Text;
  }
  return Argument;
}

ByteVector ReadFileBytes(const std::string &Path) {
  if (Path == "-") {
    std::string Data = ReadStream(std::cin);
    return ByteVector(Data.begin(), Data.end());
  }
  int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    Fail(ExitBadInput, "cannot open " + Path + ": " + Reason(errno));
  }
  struct stat Info = {};
  // Opening a folder read-only succeeds, so it has to be caught here. The descriptor has no owner
  // that closes it, hence the close before Fail throws.
  if (::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode)) {
    ::close(Fd);
    Fail(ExitBadInput, "cannot read " + Path + ": it is a folder");
  }
  ByteVector Data;
  std::uint8_t Chunk[65536];
  for (;;) {
    ssize_t Got = ::read(Fd, Chunk, sizeof Chunk);
    // Only a device's I/O error or a signal gets past the folder check here.
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      // close may overwrite errno, so the reason is saved first.
      int Error = errno;
      ::close(Fd);
      Fail(ExitBadInput, "cannot read " + Path + ": " + Reason(Error));
    }
    if (Got == 0) break;
    Data.insert(Data.end(), Chunk, Chunk + Got);
  }
  ::close(Fd);
  return Data;
}

ByteVector HexArgument(const std::string &Argument) {
  std::string Why;
  auto Bytes = ParseHex(ArgumentText(Argument), &Why);
  if (!Bytes) {
    Fail(ExitBadInput, "bad hex input: " + Why);
  }
  return *Bytes;
}

void WriteBinary(const ByteVector &Data) {
  std::cout.write(reinterpret_cast<const char *>(Data.data()), static_cast<std::streamsize>(Data.size()));
  // Output is buffered, so a full disk may show only at the flush; testing the stream earlier
  // could miss it.
  std::cout.flush();
  if (!std::cout) {
    Fail(ExitBadInput, "cannot write to standard output");
  }
}

Arguments::Arguments(const std::vector<std::string> &Args, const std::vector<OptionRule> &Rules) {
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < Args.size(); I++) {
    const std::string &Arg = Args[I];
    if (OptionsEnded || Arg == "-" || Arg.empty() || Arg[0] != '-') {
      Operands_.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    if (Arg == "--help" || Arg == "-h") {
      // Both spellings are stored under "--help", so one Has("--help") finds either, and no rule
      // is needed.
      Values_["--help"].push_back("");
      continue;
    }
    std::string Name = Arg;
    std::optional<std::string> Inline;
    // Splits at the first '=' only: "--name=a=b" gives the value "a=b", and "--name=" an empty
    // value that still counts as given.
    if (auto Equals = Arg.find('='); Equals != std::string::npos && Arg.rfind("--", 0) == 0) {
      Name = Arg.substr(0, Equals);
      Inline = Arg.substr(Equals + 1);
    }
    const OptionRule *Rule = nullptr;
    for (const OptionRule &R : Rules) {
      if (Name == R.Name) Rule = &R;
    }
    if (Rule == nullptr) {
      Fail(ExitUsage, "unknown option " + Name);
    }
    if (!Rule->TakesValue) {
      if (Inline) Fail(ExitUsage, Name + " takes no value");
      Values_[Name].push_back("");
    } else if (Inline) {
      Values_[Name].push_back(*Inline);
    } else {
      if (I + 1 >= Args.size()) Fail(ExitUsage, Name + " needs a value");
      // The next word is taken whatever it looks like, even "--" or another option.
      Values_[Name].push_back(Args[++I]);
    }
  }
}

std::optional<std::string> Arguments::Value(const std::string &Name) const {
  auto Found = Values_.find(Name);
  if (Found == Values_.end()) return std::nullopt;
  // A name enters the map only together with a value, so back() has an element to return.
  return Found->second.back();
}

std::vector<std::string> Arguments::Values(const std::string &Name) const {
  auto Found = Values_.find(Name);
  return Found == Values_.end() ? std::vector<std::string>{} : Found->second;
}

void Arguments::AtMostOne(const std::vector<std::string> &Names) const {
  std::string Given;
  for (const std::string &Name : Names) {
    if (!Has(Name)) continue;
    if (!Given.empty()) Fail(ExitUsage, Given + " and " + Name + " exclude each other");
    Given = Name;
  }
}

bool WantsHelp(const std::vector<std::string> &Args) {
  for (const std::string &Arg : Args) {
    if (Arg == "--") return false;
    if (Arg == "--help" || Arg == "-h") return true;
  }
  return false;
}

}  // namespace devpath_tool
