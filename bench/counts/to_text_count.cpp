// Instruction counts of single to-text conversions on the host build, for
// callgrind (scripts/count-to-text.sh runs it).
//
//   to_text_count vendor LENGTH   a hardware vendor node of LENGTH bytes
//                                 (20 to 65535) and the end node
//   to_text_count path NAME       one of the realistic paths (GptBootDisk, ...)
//   to_text_count peer NAME       the same path through the efivar library's
//                                 efidp_format_device_path into a large
//                                 enough stack buffer (when built with it)
//
// Converts the path twice to warm up, then once more with callgrind's
// collection switched on around exactly the DevicePathToText call (the
// text's PoolFree stays outside). The pool is LibraryPool, the C
// library's own allocator. Prints the text's length and the
// allocations the counted conversion made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(HAVE_LIBEFIVAR)
// The library's headers carry no C++ linkage block of their own.
extern "C" {
#include <efivar.h>
#include <efivar-dp.h>
}
#endif

#include "bench/counts/count_toggle.h"
#include "bench/library_pool.h"
#include "notifier/pool.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "walk/to_text_walker.h"

namespace {

// The vendor node of the benchmark: data bytes I * 37 after the GUID.
std::vector<std::uint8_t> VendorPath(std::size_t Length) {
  std::vector<std::uint8_t> Path(Length + 4);
  Path[0] = 0x01;
  Path[1] = 0x04;
  Path[2] = static_cast<std::uint8_t>(Length);
  Path[3] = static_cast<std::uint8_t>(Length >> 8);
  for (std::size_t I = 4; I < Length; I++) {
    Path[I] = static_cast<std::uint8_t>(I * 37);
  }
  Path[Length] = 0x7F;
  Path[Length + 1] = 0xFF;
  Path[Length + 2] = 0x04;
  return Path;
}

int Usage() {
  std::fprintf(stderr, "usage: to_text_count vendor LENGTH | to_text_count path|peer NAME\n");
  return 2;
}

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 3) {
    return Usage();
  }
  std::vector<std::uint8_t> Path;
  BOOLEAN Shortcuts = FALSE;
  if (std::strcmp(Argv[1], "vendor") == 0) {
    char *End = nullptr;
    const unsigned long long Length = std::strtoull(Argv[2], &End, 10);
    if (*End != '\0' || Length < 20 || Length > 65535) {
      std::fprintf(stderr, "to_text_count: bad length '%s' (20 to 65535)\n", Argv[2]);
      return 2;
    }
    Path = VendorPath(static_cast<std::size_t>(Length));
  } else if (std::strcmp(Argv[1], "path") == 0 || std::strcmp(Argv[1], "peer") == 0) {
    for (const RealisticPath &P : RealisticPaths) {
      if (std::strcmp(P.Name, Argv[2]) == 0) {
        Path = HexBytes(P.Hex);
      }
    }
    if (Path.empty()) {
      std::fprintf(stderr, "to_text_count: no realistic path '%s'\n", Argv[2]);
      return 2;
    }
    Shortcuts = TRUE;
  } else {
    return Usage();
  }
  if (std::strcmp(Argv[1], "peer") == 0) {
#if defined(HAVE_LIBEFIVAR)
    const_efidp Dp = reinterpret_cast<const_efidp>(Path.data());
    char Buffer[4096];
    ssize_t Written = 0;
    for (int Warm = 0; Warm < 2; Warm++) {
      Written = efidp_format_device_path(Buffer, sizeof Buffer, Dp, static_cast<ssize_t>(Path.size()));
    }
    COUNT_TOGGLE();
    Written = efidp_format_device_path(Buffer, sizeof Buffer, Dp, static_cast<ssize_t>(Path.size()));
    COUNT_TOGGLE();
    if (Written < 0) {
      std::fprintf(stderr, "to_text_count: the peer refused the path\n");
      return 1;
    }
    std::printf("text %lld characters, 0 allocations\n", static_cast<long long>(Written));
    return 0;
#else
    std::fprintf(stderr, "to_text_count: built without the efivar library\n");
    return 1;
#endif
  }
  LibraryPool Pool;
  UINTN Length = 0;
  for (int Warm = 0; Warm < 2; Warm++) {
    PoolFree(DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, Shortcuts,
                              &Length, nullptr));
  }
  const std::size_t Before = LibraryPool::Allocations();
  COUNT_TOGGLE();
  CHAR16 *Text =
      DevicePathToText(&HostToTextTables, Path.data(), Path.size(), FALSE, Shortcuts, &Length, nullptr);
  COUNT_TOGGLE();
  if (Text == nullptr) {
    std::fprintf(stderr, "to_text_count: the conversion failed\n");
    return 1;
  }
  std::printf("text %llu characters, %zu allocations\n", static_cast<unsigned long long>(Length),
              LibraryPool::Allocations() - Before);
  PoolFree(Text);
  return 0;
}
