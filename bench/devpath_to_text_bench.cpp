// Whole device paths to text through the walker and the host build's table,
// against the system's efivar library formatting the same binary paths (its
// texts differ from ours in places, so only the times are compared); and the
// cost per byte of a 1 KiB and a 64 KiB vendor node.
//
// Allocator: ours run on LibraryPool, the C library's own allocator
// (bench/library_pool.h), and report the allocations per conversion in the counter
// "allocs"; the peer writes into a caller's stack buffer and allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "notifier/pool.h"
#include "bench/library_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"
#include "walk/to_text_walker.h"

#if defined(HAVE_LIBEFIVAR)
// The library's headers carry no C++ linkage block of their own.
extern "C" {
#include <efivar.h>
#include <efivar-dp.h>
}
#endif

namespace {

const std::vector<std::uint8_t> &Realistic(std::size_t Index) {
  static const std::vector<std::vector<std::uint8_t>> Paths = [] {
    std::vector<std::vector<std::uint8_t>> Out;
    for (const RealisticPath &Path : RealisticPaths) {
      Out.push_back(HexBytes(Path.Hex));
    }
    return Out;
  }();
  return Paths[Index];
}

// The complete text, shortcuts on (VenVt100() for the console), freed each
// time as a caller would.
void PathOurs(benchmark::State &State, std::size_t Index) {
  LibraryPool Pool;
  const std::size_t AllocationsBefore = LibraryPool::Allocations();
  const std::vector<std::uint8_t> &Path = Realistic(Index);
  const UINT8 *Bytes = Path.data();
  UINTN Length = 0;
  for (auto _ : State) {
    Opaque(Bytes);
    CHAR16 *Text = DevicePathToText(&HostToTextTables, Bytes, Path.size(), FALSE, TRUE, &Length, nullptr);
    Keep(Text);
    PoolFree(Text);
    Clobber();
  }
  State.counters["allocs"] = benchmark::Counter(static_cast<double>(LibraryPool::Allocations() - AllocationsBefore),
                                                benchmark::Counter::kAvgIterations);
  State.SetLabel(RealisticPaths[Index].Name);
}

#if defined(HAVE_LIBEFIVAR)
// One call into a buffer that is large enough: the peer's cheapest use (a
// caller that sizes first calls it twice).
void PathPeer(benchmark::State &State, std::size_t Index) {
  const std::vector<std::uint8_t> &Path = Realistic(Index);
  const_efidp Dp = reinterpret_cast<const_efidp>(Path.data());
  char Buffer[4096];
  if (efidp_format_device_path(Buffer, sizeof Buffer, Dp, static_cast<ssize_t>(Path.size())) < 0) {
    State.SkipWithError("the peer refused the path");
    return;
  }
  for (auto _ : State) {
    Opaque(Dp);
    Keep(efidp_format_device_path(Buffer, sizeof Buffer, Dp, static_cast<ssize_t>(Path.size())));
    Clobber();
  }
  State.SetLabel(RealisticPaths[Index].Name);
}
#endif

template <std::size_t Index>
void PathOursAt(benchmark::State &State) {
  PathOurs(State, Index);
}

#if defined(HAVE_LIBEFIVAR)
template <std::size_t Index>
void PathPeerAt(benchmark::State &State) {
  PathPeer(State, Index);
}
#define PEER(Index) &PathPeerAt<Index>
#else
#define PEER(Index) nullptr
#endif

static_assert(sizeof(RealisticPaths) / sizeof(RealisticPaths[0]) == 4, "four realistic paths");
BENCH_PAIR(PathGpt, "DevicePathToText/GptBootDisk", &PathOursAt<0>, PEER(0));
BENCH_PAIR(PathUsb, "DevicePathToText/UsbStick", &PathOursAt<1>, PEER(1));
BENCH_PAIR(PathPxe, "DevicePathToText/PxeIpv4", &PathOursAt<2>, PEER(2));
BENCH_PAIR(PathSerial, "DevicePathToText/SerialConsole", &PathOursAt<3>, PEER(3));
BENCH_GOAL(PathGpt, "DevicePathToText/GptBootDisk", 0.25);
BENCH_GOAL(PathUsb, "DevicePathToText/UsbStick", 0.25);
BENCH_GOAL(PathPxe, "DevicePathToText/PxeIpv4", 0.25);
BENCH_GOAL(PathSerial, "DevicePathToText/SerialConsole", 0.25);

// A hardware vendor node of Length State.range(0) and the end node; the
// counter gives the time per node byte.
void VendorNodeOurs(benchmark::State &State) {
  LibraryPool Pool;
  const std::size_t AllocationsBefore = LibraryPool::Allocations();
  const std::size_t Length = static_cast<std::size_t>(State.range(0));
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
  const UINT8 *Bytes = Path.data();
  UINTN TextLength = 0;
  for (auto _ : State) {
    Opaque(Bytes);
    CHAR16 *Text = DevicePathToText(&HostToTextTables, Bytes, Path.size(), FALSE, FALSE, &TextLength, nullptr);
    Keep(Text);
    PoolFree(Text);
    Clobber();
  }
  State.counters["allocs"] = benchmark::Counter(static_cast<double>(LibraryPool::Allocations() - AllocationsBefore),
                                                benchmark::Counter::kAvgIterations);
  State.counters["time_per_byte"] =
      benchmark::Counter(static_cast<double>(Length),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * static_cast<std::int64_t>(Length));
}

[[maybe_unused]] benchmark::internal::Benchmark *const VendorNodes =
    RegisterPair("DevicePathToText/VendorNode", &VendorNodeOurs, nullptr)->Arg(1024)->Arg(65535);

}  // namespace
