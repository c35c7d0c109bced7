// The C library against the walkers it wraps, on the four realistic paths:
// Api/ToText/<path> is devpath_to_text (UTF-16 text to UTF-8, copied into a
// block of its own) against DevicePathToText; Api/FromText/<path> is
// devpath_from_text (UTF-8 to UTF-16, the walk, the path copied out) against
// DevicePathFromText on the same text already in UTF-16. The ratio is
// API / walker: what the UTF-8 layer and the checks at the boundary add.
//
// Both sides allocate with the library's allocator: the library through its
// own binding, the walker through this program's copy of it, LibraryPool (not
// HostPool, whose bookkeeping would slow the walker's side). The library is the shared
// libdevpath.so.1, called as a program calls it.
#include <devpath/devpath.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/library_pool.h"
#include "notifier/pool.h"
#include "notifier/services.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

std::u16string Wide(const char *Text) {
  std::u16string Out;
  for (const char *P = Text; *P != 0; P++) {
    Out += static_cast<char16_t>(static_cast<unsigned char>(*P));
  }
  return Out;
}

void ToTextApi(benchmark::State &State, std::size_t Index) {
  const std::vector<std::uint8_t> Path = HexBytes(RealisticPaths[Index].Hex);
  const void *Bytes = Path.data();
  for (auto _ : State) {
    Opaque(Bytes);
    char *Text = nullptr;
    Keep(devpath_to_text(Bytes, Path.size(), DEVPATH_SHORTCUTS, &Text, nullptr));
    Keep(Text);
    devpath_free(Text);
    Clobber();
  }
  State.SetLabel(RealisticPaths[Index].Name);
}

void ToTextWalker(benchmark::State &State, std::size_t Index) {
  LibraryPool Pool;
  const std::vector<std::uint8_t> Path = HexBytes(RealisticPaths[Index].Hex);
  const UINT8 *Bytes = Path.data();
  UINTN Length = 0;
  for (auto _ : State) {
    Opaque(Bytes);
    CHAR16 *Text = DevicePathToText(&HostToTextTables, Bytes, Path.size(), FALSE, TRUE, &Length, nullptr);
    Keep(Text);
    PoolFree(Text);
    Clobber();
  }
  State.SetLabel(RealisticPaths[Index].Name);
}

void FromTextApi(benchmark::State &State, std::size_t Index) {
  const char *Text = RealisticPaths[Index].Text;
  for (auto _ : State) {
    Opaque(Text);
    void *Path = nullptr;
    std::size_t Size = 0;
    Keep(devpath_from_text(Text, 0, &Path, &Size, nullptr));
    Keep(Path);
    devpath_free(Path);
    Clobber();
  }
  State.SetLabel(RealisticPaths[Index].Name);
}

void FromTextWalker(benchmark::State &State, std::size_t Index) {
  LibraryPool Pool;
  const std::u16string Text = Wide(RealisticPaths[Index].Text);
  const CHAR16 *Chars = Text.c_str();
  for (auto _ : State) {
    Opaque(Chars);
    UINTN Size = 0;
    UINT8 *Path = DevicePathFromText(&HostFromTextTables, Chars, &Size, nullptr);
    Keep(Path);
    PoolFree(Path);
    Clobber();
  }
  State.SetLabel(RealisticPaths[Index].Name);
}

template <std::size_t Index>
void ToTextApiAt(benchmark::State &State) {
  ToTextApi(State, Index);
}
template <std::size_t Index>
void ToTextWalkerAt(benchmark::State &State) {
  ToTextWalker(State, Index);
}
template <std::size_t Index>
void FromTextApiAt(benchmark::State &State) {
  FromTextApi(State, Index);
}
template <std::size_t Index>
void FromTextWalkerAt(benchmark::State &State) {
  FromTextWalker(State, Index);
}

static_assert(sizeof(RealisticPaths) / sizeof(RealisticPaths[0]) == 4, "four realistic paths");
BENCH_PAIR(ApiToTextGpt, "Api/ToText/GptBootDisk", &ToTextApiAt<0>, &ToTextWalkerAt<0>);
BENCH_PAIR(ApiToTextUsb, "Api/ToText/UsbStick", &ToTextApiAt<1>, &ToTextWalkerAt<1>);
BENCH_PAIR(ApiToTextPxe, "Api/ToText/PxeIpv4", &ToTextApiAt<2>, &ToTextWalkerAt<2>);
BENCH_PAIR(ApiToTextSerial, "Api/ToText/SerialConsole", &ToTextApiAt<3>, &ToTextWalkerAt<3>);
BENCH_PAIR(ApiFromTextGpt, "Api/FromText/GptBootDisk", &FromTextApiAt<0>, &FromTextWalkerAt<0>);
BENCH_PAIR(ApiFromTextUsb, "Api/FromText/UsbStick", &FromTextApiAt<1>, &FromTextWalkerAt<1>);
BENCH_PAIR(ApiFromTextPxe, "Api/FromText/PxeIpv4", &FromTextApiAt<2>, &FromTextWalkerAt<2>);
BENCH_PAIR(ApiFromTextSerial, "Api/FromText/SerialConsole", &FromTextApiAt<3>, &FromTextWalkerAt<3>);

}  // namespace
