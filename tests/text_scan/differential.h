// Shared pieces of the differential tests: a generated case with what the
// generator knows of it, and a tally of the difference classes met.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>

// What the generator knows a text should do.
enum class Expect {
  BothAccept,  // both parsers accept it, with the generator's value
  BothRefuse,
  OursOnly,    // a documented difference: we accept it with the generator's value, the peer refuses
  Unknown,     // mutated or random: classified after the fact
};

struct DifferentialTally {
  explicit DifferentialTally(const char *CorpusName) : Name(CorpusName) {}
  const char *Name;
  std::size_t Cases = 0;
  std::size_t Agreements = 0;
  std::map<std::string, std::size_t> Classes;  // disagreement class -> count

  void Print() const {
    std::printf("[ corpus   ] %s: %zu cases, %zu agree, %zu differ\n", Name, Cases, Agreements,
                Cases - Agreements);
    for (const auto &[Class, Count] : Classes) {
      std::printf("[ class    ]   %-60s %zu\n", Class.c_str(), Count);
    }
  }
};

// Checks one generated case: the outcome the generator knows, then that a
// disagreement falls into a class that Classify() names (an empty name fails).
// Call through ASSERT_NO_FATAL_FAILURE so that the first failure ends the test.
template <typename Result, typename Classifier>
void CheckCase(DifferentialTally &Tally, Expect Expected, const std::optional<Result> &Ours,
               const std::optional<Result> &Theirs, const Result &Value, Classifier Classify) {
  Tally.Cases++;
  switch (Expected) {
    case Expect::BothAccept:
      ASSERT_TRUE(Theirs && *Theirs == Value);
      [[fallthrough]];
    case Expect::OursOnly:
      ASSERT_TRUE(Ours && *Ours == Value);
      break;
    case Expect::BothRefuse:
      ASSERT_FALSE(Ours);
      ASSERT_FALSE(Theirs);
      break;
    case Expect::Unknown:
      break;
  }
  if (Ours == Theirs) {
    Tally.Agreements++;
    return;
  }
  const std::string Class = Classify();
  ASSERT_FALSE(Class.empty()) << "unexplained difference";
  Tally.Classes[Class]++;
}

// Replaces, inserts, deletes or duplicates one character, from Alphabet.
inline void Mutate(std::string &Text, std::mt19937_64 &Random, const std::string &Alphabet) {
  const auto Pick = [&](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
  const char Ch = Alphabet[Pick(Alphabet.size())];
  switch (Pick(Text.empty() ? 1 : 4)) {
    case 0:
      Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(Pick(Text.size() + 1)), Ch);
      break;
    case 1:
      Text[Pick(Text.size())] = Ch;
      break;
    case 2:
      Text.erase(Pick(Text.size()), 1);
      break;
    default: {
      const std::size_t At = Pick(Text.size());
      Text.insert(At, 1, Text[At]);
      break;
    }
  }
}
