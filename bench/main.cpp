// The benchmark binary's main: the normal console output, then a table of the
// ours / peer ratios of every registered pair (see bench_support.h), in the
// order the pairs were registered.
//
// The repetitions of all benchmarks run interleaved in a random order unless
// the command line says otherwise (--benchmark_enable_random_interleaving=
// false): on a shared machine a noisy spell then slows both sides of a pair
// alike, instead of every repetition of one side.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"

// "Format/Pci" becomes "Format/Pci/peer" and "Format/Pci/ours", the components SplitRole later
// takes out again. Only the ours benchmark is returned, so a chained Arg() does not reach the
// peer.
benchmark::internal::Benchmark *RegisterPair(const char *Name, void (*Ours)(benchmark::State &),
                                             void (*Peer)(benchmark::State &)) {
  const std::string Base = Name;
  if (Peer != nullptr) {
    benchmark::RegisterBenchmark((Base + "/peer").c_str(), Peer);
  }
  return benchmark::RegisterBenchmark((Base + "/ours").c_str(), Ours);
}

namespace {

// A static inside a function is built on first use, so goals can be registered during static
// initialization of any source file, whatever the order.
std::map<std::string, double> &Goals() {
  static std::map<std::string, double> Table;
  return Table;
}

}  // namespace

// Key is the pair's name without its role, plus any argument suffix. A second goal for the same
// key replaces the first. The constant result lets a call initialize a variable at namespace
// scope.
int RegisterGoal(const char *Key, double MaxRatio) {
  Goals()[Key] = MaxRatio;
  return 0;
}

namespace {

struct PairTimes {
  double Ours = -1;
  double Peer = -1;
  std::string Unit;
  // Where the pair's first side was registered: its family, then its
  // arguments' instance.
  std::pair<std::int64_t, std::int64_t> Registered{INT64_MAX, INT64_MAX};
};

const char *UnitName(benchmark::TimeUnit Unit) {
  switch (Unit) {
    case benchmark::kNanosecond:
      return "ns";
    case benchmark::kMicrosecond:
      return "us";
    case benchmark::kMillisecond:
      return "ms";
    case benchmark::kSecond:
      return "s";
  }
  return "?";
}

// Collects every run while the console reporter prints it. With repetitions,
// the median aggregate replaces the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions Options) : ConsoleReporter(Options) {}

  void ReportRuns(const std::vector<Run> &Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run &R : Runs) {
      if (R.error_occurred) {
        continue;
      }
      if (R.run_type == Run::RT_Aggregate && R.aggregate_name != "median") {
        continue;
      }
      std::string Name = R.run_name.str();
      bool IsOurs = false;
      bool IsPeer = false;
      std::string Key = SplitRole(Name, &IsOurs, &IsPeer);
      if (!IsOurs && !IsPeer) {
        continue;
      }
      PairTimes &P = Times_[Key];
      P.Registered = std::min(P.Registered, std::make_pair(R.family_index, R.per_family_instance_index));
      const double Time = R.GetAdjustedCPUTime();
      (IsOurs ? P.Ours : P.Peer) = Time;
      P.Unit = UnitName(R.time_unit);
    }
  }

  void PrintRatios() const {
    if (Times_.empty()) {
      return;
    }
    std::vector<std::string> Keys;
    for (const auto &Entry : Times_) {
      Keys.push_back(Entry.first);
    }
    std::sort(Keys.begin(), Keys.end(), [this](const std::string &A, const std::string &B) {
      return Times_.at(A).Registered < Times_.at(B).Registered;
    });
    std::printf("\n%-48s %14s %14s %10s %8s %s\n", "ratio (ours / peer, CPU time)", "ours", "peer",
                "ratio", "goal", "");
    for (const std::string &Key : Keys) {
      const PairTimes &P = Times_.at(Key);
      const auto Goal = Goals().find(Key);
      if (P.Ours >= 0 && P.Peer > 0) {
        const double Ratio = P.Ours / P.Peer;
        std::printf("%-48s %11.1f %-2s %11.1f %-2s %9.3fx", Key.c_str(), P.Ours, P.Unit.c_str(),
                    P.Peer, P.Unit.c_str(), Ratio);
        if (Goal != Goals().end()) {
          std::printf(" %7.3fx %s", Goal->second, Ratio <= Goal->second ? "met" : "not met");
        }
        std::printf("\n");
      } else if (P.Ours >= 0) {
        std::printf("%-48s %11.1f %-2s %14s %10s", Key.c_str(), P.Ours, P.Unit.c_str(), "-", "-");
        if (Goal != Goals().end()) {
          std::printf(" %7.3fx no peer in this run", Goal->second);
        }
        std::printf("\n");
      }
    }
  }

 private:
  // Removes the "ours" or "peer" path component from Name.
  static std::string SplitRole(const std::string &Name, bool *IsOurs, bool *IsPeer) {
    // The role can stand in the middle, since arguments follow it:
    // "DevicePathFromText/Nodes/ours/10" gives the key "DevicePathFromText/Nodes/10". Only the
    // first role component is dropped; a later one stays in the key.
    std::vector<std::string> Parts;
    std::string::size_type Start = 0;
    for (;;) {
      const std::string::size_type Slash = Name.find('/', Start);
      Parts.push_back(Name.substr(Start, Slash == std::string::npos ? Slash : Slash - Start));
      if (Slash == std::string::npos) {
        break;
      }
      Start = Slash + 1;
    }
    std::string Key;
    for (const std::string &Part : Parts) {
      if (!*IsOurs && !*IsPeer && Part == "ours") {
        *IsOurs = true;
        continue;
      }
      if (!*IsOurs && !*IsPeer && Part == "peer") {
        *IsPeer = true;
        continue;
      }
      Key += Key.empty() ? Part : "/" + Part;
    }
    return Key;
  }

  std::map<std::string, PairTimes> Times_;
};

}  // namespace

int main(int argc, char **argv) {
  // The default goes first, so that a later flag of the caller's wins.
  std::vector<char *> Arguments(argv, argv + argc);
  static char Interleave[] = "--benchmark_enable_random_interleaving=true";
  Arguments.insert(Arguments.begin() + 1, Interleave);
  Arguments.push_back(nullptr);
  int Count = argc + 1;
  benchmark::Initialize(&Count, Arguments.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data())) {
    return 1;
  }
  RatioReporter Reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  Reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
