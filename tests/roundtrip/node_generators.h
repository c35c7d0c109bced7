// Random device path nodes in the canonical form: the bytes that the from-text
// side writes for the text that the to-text side writes. Fields the parsers
// never set stay zero, enumerations keep the values that have a word of their
// own, and strings hold only characters that survive both walkers (no NUL, no
// ',' '(' ')', and for file paths no '/').
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

using NodeBytesVector = std::vector<std::uint8_t>;

class NodeRandom {
 public:
  explicit NodeRandom(std::uint64_t Seed) : Engine_(Seed) {}

  std::uint64_t Below(std::uint64_t Bound) {  // [0, Bound)
    return std::uniform_int_distribution<std::uint64_t>(0, Bound - 1)(Engine_);
  }
  bool Chance(unsigned Percent) { return Below(100) < Percent; }
  // Numbers of Bits bits, weighted toward the edges (0, 1, all ones) and toward
  // short values, so that every digit count of the text forms comes up.
  std::uint64_t Number(unsigned Bits);
  std::uint8_t U8() { return static_cast<std::uint8_t>(Number(8)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Number(16)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Number(32)); }
  std::uint64_t U64() { return Number(64); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Below(256)); }

 private:
  std::mt19937_64 Engine_;
};

struct NodeKind {
  const char *Name;
  std::uint8_t Type;
  std::uint8_t SubType;
  bool AllowShortcuts;  // the flag both text conversions run with
  NodeBytesVector (*Generate)(NodeRandom &Random);
};

inline void PrintTo(const NodeKind &Kind, std::ostream *Out) { *Out << Kind.Name; }

// One entry per row of NodeToTextTable (the messaging vendor row twice, with
// and without shortcuts), then nodes of kinds that have no row.
const std::vector<NodeKind> &NodeKinds();

// Nodes of every kind whose text holds a string (AcpiEx in both of its forms),
// with strings drawn from an alphabet weighted toward the characters that the
// from-text side reads as structure (',' '/' '(' ')' '"' and for fields
// without a terminator the zero character), and ordinary text. The nodes are
// as long as their records, so every terminator a handler looks for lies
// within Length and nothing lies past the record.
const std::vector<NodeKind> &StringNodeKinds();
