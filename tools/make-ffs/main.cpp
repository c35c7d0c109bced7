// make-ffs: wraps the module image into notifier.ffs, the SMM firmware file a
// platform's firmware volume takes (see notifier_file.h for what it holds).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/notifier_file.h"
#include "firmware/pe_header.h"

namespace {

constexpr const char *Usage =
    "usage: make-ffs [--build-number N] [--version-text TEXT] IMAGE OUTPUT\n"
    "\n"
    "Writes OUTPUT, an FFS file of type SMM (0x0A) named\n"
    "FAC37912-26C9-4FA0-8384-63DEEC6B6373, holding an SMM dependency expression,\n"
    "IMAGE (a PE32+ x86-64 image) as its PE32 section, the user-interface name\n"
    "\"Notifier\" and a version section (build number N, default 0; TEXT, default\n"
    "0.0.0). The same inputs always give the same bytes.\n";

// Returns the usage status so that main can report and leave in one statement.
int UsageError(const std::string &Message) {
  std::cerr << "make-ffs: " << Message << "\nTry 'make-ffs --help'.\n";
  return 2;
}

bool ReadAll(const std::string &Path, std::vector<std::uint8_t> &Bytes) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  // A read error (a folder opens but cannot be read) is thrown by the stream
  // buffer rather than flagged on the stream.
  try {
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } catch (const std::exception &) {
    return false;
  }
  return !In.bad();
}

}  // namespace

// Checks the words, then the image, and builds the whole file in memory before opening OUTPUT, so
// a rejected image leaves an existing output file as it was. Usage errors give 2, and files that
// cannot be read, accepted or written give 1.
int main(int Argc, char **Argv) {
  std::vector<std::string> Positional;
  std::uint64_t BuildNumber = 0;
  std::string Version = "0.0.0";
  for (int I = 1; I < Argc; I++) {
    const std::string Arg = Argv[I];
    if (Arg == "--help" || Arg == "-h") {
      std::cout << Usage;
      return 0;
    } else if (Arg == "--build-number" || Arg == "--version-text") {
      if (I + 1 >= Argc) return UsageError(Arg + " needs a value");
      const std::string Value = Argv[++I];
      if (Arg == "--version-text") {
        // The unsigned type keeps bytes from 0x80 up positive, so they fail the upper bound. An
        // empty text passes.
        for (unsigned char C : Value) {
          if (C < 0x20 || C > 0x7E) return UsageError("--version-text must be printable ASCII");
        }
        Version = Value;
        continue;
      }
      char *End = nullptr;
      // strtoull sets errno on overflow but does not clear it on success, so a stale value would
      // look like a failure.
      errno = 0;
      BuildNumber = std::strtoull(Value.c_str(), &End, 10);
      // strtoull by itself accepts leading white space and a sign, so " 5" and "+5" would pass as
      // 5; the digits-only search refuses them. 65535 is the largest value accepted, which makes
      // the later cast to 16 bits lossless.
      if (Value.empty() || *End != '\0' || errno != 0 || BuildNumber > 0xFFFF ||
          Value.find_first_not_of("0123456789") != std::string::npos) {
        return UsageError("bad build number '" + Value + "' (0 to 65535)");
      }
    } else if (Arg.size() > 1 && Arg[0] == '-') {
      // A lone "-" is not an option here: it is kept as an ordinary file name. "--" has no special
      // meaning and is refused as unknown.
      return UsageError("unknown option '" + Arg + "'");
    } else {
      Positional.push_back(Arg);
    }
  }
  if (Positional.size() != 2) return UsageError("IMAGE and OUTPUT are needed");

  std::vector<std::uint8_t> Image;
  if (!ReadAll(Positional[0], Image)) {
    std::cerr << "make-ffs: cannot read " << Positional[0] << "\n";
    return 1;
  }
  std::string Error;
  if (!ffs_file::CheckPe32Plus(Image, Error)) {
    std::cerr << "make-ffs: " << Positional[0] << ": " << Error << "\n";
    return 1;
  }
  std::vector<std::uint8_t> File;
  if (!notifier_file::Build(Image, static_cast<std::uint16_t>(BuildNumber), Version, File, Error)) {
    std::cerr << "make-ffs: " << Positional[0] << ": " << Error << "\n";
    return 1;
  }
  std::ofstream Out(Positional[1], std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char *>(File.data()), static_cast<std::streamsize>(File.size()));
  // Closing writes out what is still buffered, so the test comes after it. A failed open also ends
  // up here, because the stream stays in its failed state.
  Out.close();
  if (!Out) {
    std::cerr << "make-ffs: cannot write " << Positional[1] << "\n";
    return 1;
  }
  return 0;
}
