// Conversions on 8 threads at once give the results of one thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/api/api_support.h"
#include "tests/walk/realistic_paths.h"

namespace {

using namespace api_test;

// Both directions of every realistic path, and a refusal, many times over.
std::string Conversions(std::size_t Rounds) {
  std::string Out;
  for (std::size_t Round = 0; Round < Rounds; Round++) {
    for (const RealisticPath &Path : RealisticPaths) {
      const BinaryResult Read = FromText(Path.Text, DEVPATH_STRICT);
      Out += std::to_string(Read.Status) + Read.Hex + '\n';
      const TextResult Written = ToText(FromHex(Path.Hex), DEVPATH_SHORTCUTS);
      Out += std::to_string(Written.Status) + Written.Text + '\n';
    }
    const BinaryResult Bad = FromText("PciRoot(0x0)/Bogus(1)", 0);
    Out += std::to_string(Bad.Error.offset) + Bad.Error.message + '\n';
  }
  return Out;
}

TEST(DevpathApi, EightThreadsGiveTheResultsOfOne) {
  constexpr std::size_t Rounds = 300;
  // The threads make the process's first calls, so they race for the
  // library's one-time set-up too.
  std::vector<std::string> Results(8);
  std::vector<std::thread> Threads;
  for (std::string &Result : Results) {
    Threads.emplace_back([&Result] { Result = Conversions(Rounds); });
  }
  for (std::thread &Thread : Threads) {
    Thread.join();
  }
  const std::string Expected = Conversions(Rounds);
  for (const std::string &Result : Results) {
    EXPECT_EQ(Result, Expected);
  }
}

}  // namespace
