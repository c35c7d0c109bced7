// The library from C++: the header's extern "C" block, both conversions, a
// refusal and a load option, and 8 threads converting at once with the
// results of one.
#include <devpath/devpath.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Written exactly as to-text prints it with flags 0, down to the upper-case hex digits, because
// the round trip compares character by character.
const char PathText[] = "PciRoot(0x0)/Pci(0x1C,0x0)/Pci(0x0,0x0)/MAC(001122AABBCC,0x1)/"
                        "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)";

// The path's bytes as hex and the text they give back, or the error.
std::string Convert(const char *Text) {
  void *Path = nullptr;
  std::size_t Size = 0;
  devpath_error Error;
  if (devpath_from_text(Text, 0, &Path, &Size, &Error) != DEVPATH_OK) {
    // The return value is a std::string, so the message is copied out before Error goes out of
    // scope.
    return Error.message;
  }
  std::string Out;
  for (std::size_t I = 0; I < Size; I++) {
    char Digits[3];
    // Reading through unsigned char keeps bytes of 0x80 and above positive; a signed 0xFF would
    // print as FFFFFFFF and not as two digits.
    std::snprintf(Digits, sizeof Digits, "%02X", static_cast<const unsigned char *>(Path)[I]);
    Out += Digits;
  }
  char *Back = nullptr;
  if (devpath_to_text(Path, Size, 0, &Back, &Error) != DEVPATH_OK) {
    devpath_free(Path);
    return Error.message;
  }
  Out += ' ';
  Out += Back;
  devpath_free(Back);
  devpath_free(Path);
  return Out;
}

}  // namespace

int main() {
  int Failures = 0;
  // Failures is a plain int, so Check runs on the main thread alone; the worker threads just store
  // strings.
  auto Check = [&Failures](bool Condition, const char *What) {
    if (!Condition) {
      std::fprintf(stderr, "consumer_cxx: %s\n", What);
      Failures++;
    }
  };
  const std::string One = Convert(PathText);
  // The hex part has no space, so the first space separates it from the text. An error message
  // also gets here, but what follows its first space is not PathText.
  Check(One.size() > 2 && One.substr(One.find(' ') + 1) == PathText, "round trip");
  // Node and character count from 0: Pci(0x0,0x0) fills characters 0 to 11 and the slash is 12, so
  // Bogus starts at 13 as node 1.
  Check(Convert("Pci(0x0,0x0)/Bogus()") == "node 1 at character 13: unknown node keyword", "refusal");

  // Sized before the threads start and not resized after, so the references they hold to its
  // elements stay valid.
  std::vector<std::string> Results(8);
  std::vector<std::thread> Threads;
  for (std::string &Result : Results) {
    Threads.emplace_back([&Result] {
      for (int Round = 0; Round < 500; Round++) {
        Result = Convert(PathText);
        if (Result != Convert(PathText)) {
          Result = "unstable";
        }
      }
    });
  }
  for (std::thread &Thread : Threads) {
    // Joining comes before the results are read, since until then a thread may still be writing
    // its string.
    Thread.join();
  }
  for (const std::string &Result : Results) {
    Check(Result == One, "a thread's result differs from one thread's");
  }

  void *Path = nullptr;
  std::size_t Size = 0;
  Check(devpath_from_text(PathText, 0, &Path, &Size, nullptr) == DEVPATH_OK, "path");
  // Copies the bytes, so the library's block can be freed before the option is built.
  std::vector<unsigned char> Paths(static_cast<unsigned char *>(Path), static_cast<unsigned char *>(Path) + Size);
  Paths.insert(Paths.end(), Paths.begin(), Paths.end());
  devpath_free(Path);
  devpath_load_option Option = {};
  Option.attributes = 9;
  Option.description = const_cast<char *>("Network é");
  Option.paths = Paths.data();
  Option.paths_size = Paths.size();
  void *Data = nullptr;
  std::size_t DataSize = 0;
  devpath_load_option Parsed = {};
  Check(devpath_load_option_build(&Option, &Data, &DataSize, nullptr) == DEVPATH_OK, "build");
  Check(devpath_load_option_parse(Data, DataSize, &Parsed, nullptr) == DEVPATH_OK, "parse");
  // The sizes are compared before memcmp, which keeps it within both blocks.
  Check(Parsed.attributes == 9 && std::strcmp(Parsed.description, "Network é") == 0 &&
            Parsed.paths_size == Paths.size() && std::memcmp(Parsed.paths, Paths.data(), Paths.size()) == 0 &&
            Parsed.optional_data == nullptr,
        "load option round trip");
  devpath_load_option_clear(&Parsed);
  devpath_free(Data);
  if (Failures == 0) {
    std::printf("consumer_cxx: libdevpath %s: all checks passed\n", devpath_version());
  }
  return Failures == 0 ? 0 : 1;
}
