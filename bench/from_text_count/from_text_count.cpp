// Instruction counts of one conversion of a realistic path in each direction
// on the host build, for callgrind (scripts/count-from-text.sh runs it).
//
//   from_text_count NAME from-text|to-text
//
// NAME is one of the realistic paths (GptBootDisk, UsbStick, PxeIpv4,
// SerialConsole). Runs on LibraryPool, the benchmarks' allocator. Converts the
// path three times to warm up, then once more with callgrind's collection
// switched on around exactly that call, and prints the allocations that call
// made.
#include <cstdio>
#include <cstring>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
// Without the client requests, run callgrind with --toggle-collect=<the walker>.
#define COUNT_TOGGLE() ((void)0)
#endif

#include "bench/library_pool.h"
#include "notifier/pool.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

std::u16string Wide(const char *Text) {
  std::u16string Out;
  for (const char *P = Text; *P != 0; P++) Out += static_cast<char16_t>(static_cast<unsigned char>(*P));
  return Out;
}

UINT8 *FromText(const std::u16string &Text, UINTN *Size) {
  return DevicePathFromText(&HostFromTextTables, Text.c_str(), Size, nullptr);
}

CHAR16 *ToText(const UINT8 *Path, UINTN Size) {
  UINTN Length = 0;
  return DevicePathToText(&HostToTextTables, Path, Size, FALSE, TRUE, &Length, nullptr);
}

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 3 || (std::strcmp(Argv[2], "from-text") != 0 && std::strcmp(Argv[2], "to-text") != 0)) {
    std::fprintf(stderr, "usage: from_text_count NAME from-text|to-text\n");
    return 2;
  }
  const RealisticPath *Found = nullptr;
  for (const RealisticPath &Path : RealisticPaths) {
    if (std::strcmp(Path.Name, Argv[1]) == 0) Found = &Path;
  }
  if (Found == nullptr) {
    std::fprintf(stderr, "from_text_count: no realistic path '%s'\n", Argv[1]);
    return 2;
  }
  const bool Reading = std::strcmp(Argv[2], "from-text") == 0;
  LibraryPool Pool;
  const std::u16string Text = Wide(Found->Text);
  UINTN Size = 0;
  UINT8 *Path = FromText(Text, &Size);
  if (Path == nullptr) {
    std::fprintf(stderr, "from_text_count: %s does not convert\n", Found->Name);
    return 1;
  }
  std::size_t Before = 0, After = 0;
  for (int Run = 0; Run < 4; Run++) {
    UINTN RunSize = 0;
    if (Run == 3) {
      Before = LibraryPool::Allocations();
      COUNT_TOGGLE();
    }
    VOID *Result = Reading ? static_cast<VOID *>(FromText(Text, &RunSize))
                           : static_cast<VOID *>(ToText(Path, Size));
    if (Run == 3) {
      COUNT_TOGGLE();
      After = LibraryPool::Allocations();
    }
    if (Result == nullptr) {
      std::fprintf(stderr, "from_text_count: %s %s failed\n", Found->Name, Argv[2]);
      return 1;
    }
    PoolFree(Result);
  }
  PoolFree(Path);
  std::printf("%s %s: %zu allocations\n", Found->Name, Argv[2], After - Before);
  return 0;
}
