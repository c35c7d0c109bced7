// Text device paths to binary through the text walker and the host build's
// keyword table. The peer of each realistic path is the opposite direction on
// the same path (the to-text walker with shortcuts, which writes that very
// text), so the ratio says what reading a path costs against writing it. Paths
// of 10, 100 and 1,000 nodes give the cost per node, and DevicePathFromText/
// Flatness measures the 10- and 1,000-node paths side by side and reports the
// ratio of their costs per node.
//
// Allocator: every benchmark here runs on LibraryPool (bench/library_pool.h),
// the C library's own allocator (malloc and free, with freed small blocks kept
// per thread for reuse); allocs_per_conversion is the number of pool allocations one conversion
// makes, for ours and for the peer alike.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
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

std::size_t NodeCount(const std::u16string &Text) {
  std::size_t Count = 1;
  int Depth = 0;
  for (char16_t C : Text) {
    if (C == u'(') Depth++;
    if (C == u')') Depth--;
    if (Depth == 0 && (C == u'/' || C == u',')) Count++;
  }
  return Count;
}

void PerNodeCounter(benchmark::State &State, std::size_t Nodes) {
  State.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(Nodes) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Pool allocations per iteration since AllocationsBefore.
void AllocationCounter(benchmark::State &State, std::size_t AllocationsBefore) {
  State.counters["allocs_per_conversion"] = benchmark::Counter(
      static_cast<double>(LibraryPool::Allocations() - AllocationsBefore),
      benchmark::Counter::kAvgIterations);
}

// One conversion, the path freed as a caller would.
inline void ParseOnce(const CHAR16 *Text) {
  UINTN Size = 0;
  UINT8 *Path = DevicePathFromText(&HostFromTextTables, Text, &Size, nullptr);
  Keep(Path);
  PoolFree(Path);
}

void RealisticOurs(benchmark::State &State, std::size_t Index) {
  LibraryPool Pool;
  const std::u16string Text = Wide(RealisticPaths[Index].Text);
  const CHAR16 *Chars = Text.c_str();
  const std::size_t Before = LibraryPool::Allocations();
  for (auto _ : State) {
    Opaque(Chars);
    ParseOnce(Chars);
    Clobber();
  }
  AllocationCounter(State, Before);
  PerNodeCounter(State, NodeCount(Text));
  State.SetLabel(RealisticPaths[Index].Name);
}

void RealisticPeer(benchmark::State &State, std::size_t Index) {
  LibraryPool Pool;
  const std::u16string Text = Wide(RealisticPaths[Index].Text);
  UINTN Size = 0;
  UINT8 *Path = DevicePathFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr);
  const UINT8 *Bytes = Path;
  UINTN Length = 0;
  const std::size_t Before = LibraryPool::Allocations();
  for (auto _ : State) {
    Opaque(Bytes);
    CHAR16 *Back = DevicePathToText(&HostToTextTables, Bytes, Size, FALSE, TRUE, &Length, nullptr);
    Keep(Back);
    PoolFree(Back);
    Clobber();
  }
  AllocationCounter(State, Before);
  PoolFree(Path);
  PerNodeCounter(State, NodeCount(Text));
  State.SetLabel(RealisticPaths[Index].Name);
}

template <std::size_t Index>
void RealisticOursAt(benchmark::State &State) {
  RealisticOurs(State, Index);
}
template <std::size_t Index>
void RealisticPeerAt(benchmark::State &State) {
  RealisticPeer(State, Index);
}

static_assert(sizeof(RealisticPaths) / sizeof(RealisticPaths[0]) == 4, "four realistic paths");
BENCH_PAIR(FromTextGpt, "DevicePathFromText/GptBootDisk", &RealisticOursAt<0>, &RealisticPeerAt<0>);
BENCH_PAIR(FromTextUsb, "DevicePathFromText/UsbStick", &RealisticOursAt<1>, &RealisticPeerAt<1>);
BENCH_PAIR(FromTextPxe, "DevicePathFromText/PxeIpv4", &RealisticOursAt<2>, &RealisticPeerAt<2>);
BENCH_PAIR(FromTextSerial, "DevicePathFromText/SerialConsole", &RealisticOursAt<3>,
           &RealisticPeerAt<3>);
BENCH_GOAL(FromTextGpt, "DevicePathFromText/GptBootDisk", 1.3);
BENCH_GOAL(FromTextUsb, "DevicePathFromText/UsbStick", 1.3);
BENCH_GOAL(FromTextPxe, "DevicePathFromText/PxeIpv4", 1.3);
BENCH_GOAL(FromTextSerial, "DevicePathFromText/SerialConsole", 1.3);

// Nodes of a boot disk path, repeated: every length holds the same mix of kinds.
const char16_t *const LongPathPattern[] = {
    u"PciRoot(0x0)", u"Pci(0x1F,0x2)", u"USB(0x3,0x0)",
    u"HD(1,MBR,0x0A1B2C3D,0x800,0x3B9000)", u"\\EFI\\BOOT\\BOOTX64.EFI"};

std::u16string PathOfNodes(std::size_t Nodes) {
  std::u16string Text;
  for (std::size_t Index = 0; Index < Nodes; Index++) {
    if (Index != 0) Text += u"/";
    Text += LongPathPattern[Index % 5];
  }
  return Text;
}

void NodesOurs(benchmark::State &State) {
  LibraryPool Pool;
  const std::size_t Nodes = static_cast<std::size_t>(State.range(0));
  const std::u16string Text = PathOfNodes(Nodes);
  const CHAR16 *Chars = Text.c_str();
  const std::size_t Before = LibraryPool::Allocations();
  for (auto _ : State) {
    Opaque(Chars);
    ParseOnce(Chars);
    Clobber();
  }
  AllocationCounter(State, Before);
  PerNodeCounter(State, Nodes);
}

[[maybe_unused]] benchmark::internal::Benchmark *const NodesBench =
    RegisterPair("DevicePathFromText/Nodes", &NodesOurs, nullptr)->Arg(10)->Arg(100)->Arg(1000);

// The 10- and the 1,000-node path in alternation, 1,000 nodes of each per
// iteration (100 parses of the short path, one of the long one), each timed on
// its own; ratio_1000_to_10 is the long path's cost per node over the short
// one's.
void FlatnessOurs(benchmark::State &State) {
  LibraryPool Pool;
  const std::u16string Short = PathOfNodes(10), Long = PathOfNodes(1000);
  const CHAR16 *ShortChars = Short.c_str();
  const CHAR16 *LongChars = Long.c_str();
  using Clock = std::chrono::steady_clock;
  Clock::duration ShortTime{}, LongTime{};
  for (auto _ : State) {
    Opaque(ShortChars);
    Opaque(LongChars);
    const Clock::time_point Start = Clock::now();
    for (int Repeat = 0; Repeat < 100; Repeat++) {
      ParseOnce(ShortChars);
      Clobber();
    }
    const Clock::time_point Middle = Clock::now();
    ParseOnce(LongChars);
    Clobber();
    const Clock::time_point End = Clock::now();
    ShortTime += Middle - Start;
    LongTime += End - Middle;
  }
  const double Iterations = static_cast<double>(State.iterations());
  const double ShortPerNode = std::chrono::duration<double, std::nano>(ShortTime).count() /
                              (Iterations * 1000);
  const double LongPerNode = std::chrono::duration<double, std::nano>(LongTime).count() /
                             (Iterations * 1000);
  State.counters["ns_per_node_10"] = ShortPerNode;
  State.counters["ns_per_node_1000"] = LongPerNode;
  State.counters["ratio_1000_to_10"] = LongPerNode / ShortPerNode;
}

[[maybe_unused]] benchmark::internal::Benchmark *const FlatnessBench =
    RegisterPair("DevicePathFromText/Flatness", &FlatnessOurs, nullptr);

}  // namespace
