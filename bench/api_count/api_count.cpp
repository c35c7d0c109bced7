// Instruction counts of the C library against the walkers it wraps, for
// callgrind (scripts/count-api.sh runs it).
//
//   api_count KIND INDEX COUNT
//
// KIND is api-to-text, walker-to-text, api-from-text or walker-from-text;
// INDEX picks one of the four realistic paths. Converts the path COUNT times
// after one warm-up conversion, with callgrind's collection switched on around
// exactly those COUNT conversions (each freed as a caller would). Both sides
// allocate with the library's allocator: the library through its own binding,
// the walker through this program's copy of it (bench/library_pool.h).
#include <devpath/devpath.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/library_pool.h"
#include "notifier/pool.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

int main(int Argc, char **Argv) {
  if (Argc != 4) {
    std::fprintf(stderr, "usage: api_count KIND INDEX COUNT\n");
    return 2;
  }
  const std::string Kind = Argv[1];
  const std::size_t Index = std::strtoul(Argv[2], nullptr, 10);
  const std::size_t Count = std::strtoul(Argv[3], nullptr, 10);
  if (Index >= sizeof RealisticPaths / sizeof RealisticPaths[0]) {
    std::fprintf(stderr, "api_count: INDEX is 0 to 3\n");
    return 2;
  }
  LibraryPool Pool;
  const std::vector<std::uint8_t> Path = HexBytes(RealisticPaths[Index].Hex);
  const char *Text = RealisticPaths[Index].Text;
  std::u16string Wide;
  for (const char *P = Text; *P != 0; P++) {
    Wide += static_cast<char16_t>(static_cast<unsigned char>(*P));
  }
  int Failures = 0;
  auto Once = [&] {
    if (Kind == "api-to-text") {
      char *Out = nullptr;
      Failures += devpath_to_text(Path.data(), Path.size(), DEVPATH_SHORTCUTS, &Out, nullptr) != 0;
      devpath_free(Out);
    } else if (Kind == "walker-to-text") {
      UINTN Length = 0;
      CHAR16 *Out = DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, TRUE, &Length, nullptr);
      Failures += Out == nullptr;
      PoolFree(Out);
    } else if (Kind == "api-from-text") {
      void *Out = nullptr;
      std::size_t Size = 0;
      Failures += devpath_from_text(Text, 0, &Out, &Size, nullptr) != 0;
      devpath_free(Out);
    } else {
      UINTN Size = 0;
      UINT8 *Out = DevicePathFromText(&HostFromTextTables, Wide.c_str(), &Size, nullptr);
      Failures += Out == nullptr;
      PoolFree(Out);
    }
  };
  if (Kind != "api-to-text" && Kind != "walker-to-text" && Kind != "api-from-text" &&
      Kind != "walker-from-text") {
    std::fprintf(stderr, "api_count: unknown KIND %s\n", Kind.c_str());
    return 2;
  }
  Once();
  CALLGRIND_TOGGLE_COLLECT;
  for (std::size_t I = 0; I < Count; I++) {
    Once();
  }
  CALLGRIND_TOGGLE_COLLECT;
  std::printf("%s %s: %d failures\n", Kind.c_str(), RealisticPaths[Index].Name, Failures);
  return Failures == 0 ? 0 : 1;
}
