// Instruction count of one text-to-path conversion of a realistic path on the
// host build, for callgrind (scripts/count-from-text.sh runs it beside
// to_text_count, which counts the opposite direction of the same path).
//
//   from_text_count NAME
//
// NAME is one of the realistic paths (GptBootDisk, UsbStick, PxeIpv4,
// SerialConsole). Runs on LibraryPool, the C library's own allocator. Converts
// the text three times to warm up, then once more with callgrind's collection
// switched on around exactly that call, and prints the allocations that call
// made.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/counts/count_toggle.h"
#include "bench/library_pool.h"
#include "notifier/pool.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"

namespace {

std::u16string Wide(const char *Text) {
  std::u16string Out;
  for (const char *P = Text; *P != 0; P++) Out += static_cast<char16_t>(static_cast<unsigned char>(*P));
  return Out;
}

UINT8 *FromText(const std::u16string &Text, UINTN *Size) {
  return DevicePathFromText(&HostFromTextTables, Text.c_str(), Size, nullptr);
}

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: from_text_count NAME\n");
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
  LibraryPool Pool;
  const std::u16string Text = Wide(Found->Text);
  std::size_t Before = 0, After = 0;
  for (int Run = 0; Run < 4; Run++) {
    UINTN Size = 0;
    if (Run == 3) {
      Before = LibraryPool::Allocations();
      COUNT_TOGGLE();
    }
    UINT8 *Path = FromText(Text, &Size);
    if (Run == 3) {
      COUNT_TOGGLE();
      After = LibraryPool::Allocations();
    }
    if (Path == nullptr) {
      std::fprintf(stderr, "from_text_count: %s does not convert\n", Found->Name);
      return 1;
    }
    PoolFree(Path);
  }
  std::printf("%s from-text: %zu allocations\n", Found->Name, After - Before);
  return 0;
}
