// Shared pieces of the benchmark binary: a compiler barrier of our own and the
// ours/peer pairing whose ratios bench/main.cpp prints after the normal output.
//
// Naming: a pair is two benchmarks whose names differ only in one path
// component, "ours" for this module's code and "peer" for the library routine
// it is compared with, e.g. "Format/Pci/ours" and "Format/Pci/peer". The ratio
// table lists ours / peer (CPU time) for every complete pair; a benchmark
// without a peer is listed with its own time only. Arguments appended by
// ->Arg() stay part of the key, so "X/ours/8" pairs with "X/peer/8".
//
// bench/main.cpp holds the binary's main(); no file here uses BENCHMARK_MAIN.
#pragma once

#include <benchmark/benchmark.h>

// Forces Value to be materialised (in a register or in memory) without copying
// it through the benchmark library. Use instead of benchmark::DoNotOptimize on
// by-value copies, which was seen to corrupt many-argument calls under g++ 12.
template <class T>
inline void Keep(T const &Value) {
  asm volatile("" : : "r,m"(Value) : "memory");
}

// Makes the compiler forget what it knows of Value (a constant stays a
// constant no longer), so that an input cannot be folded into the call.
template <class T>
inline void Opaque(T &Value) {
  asm volatile("" : "+r,m"(Value) : : "memory");
}

// Makes the compiler assume that all memory may have been read and written.
inline void Clobber() { asm volatile("" : : : "memory"); }

// Registers Ours as Name + "/ours" and Peer (may be null) as Name + "/peer";
// returns Ours' registration so that ->Arg() etc. can follow (not applied to
// the peer; register the two separately when both need arguments).
benchmark::internal::Benchmark *RegisterPair(const char *Name, void (*Ours)(benchmark::State &),
                                             void (*Peer)(benchmark::State &));

// File-scope registration of a pair: BENCH_PAIR(Format_Pci, "Format/Pci", Ours, Peer);
#define BENCH_PAIR(Id, Name, Ours, Peer)                                         \
  [[maybe_unused]] static benchmark::internal::Benchmark *const BenchPair_##Id = \
      RegisterPair(Name, Ours, Peer)

// Records MaxRatio as the goal of the pair Key (the name without "ours" or
// "peer"); returns 0, for the file-scope registration below.
int RegisterGoal(const char *Key, double MaxRatio);

// File-scope registration of a goal: BENCH_GOAL(Guid, "Format/Guid", 0.07);
#define BENCH_GOAL(Id, Key, MaxRatio) \
  [[maybe_unused]] static const int BenchGoal_##Id = RegisterGoal(Key, MaxRatio)
