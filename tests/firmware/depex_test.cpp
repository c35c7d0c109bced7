// Dependency expressions: encoding, the checks of their shape, and
// evaluation against a protocol database.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "firmware/depex_encoder.h"
#include "firmware/depex_evaluator.h"
#include "firmware/depex_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Test GUIDs whose first byte tells them apart.
EFI_GUID G(std::uint8_t Tag) {
  EFI_GUID Guid;
  // Sixteen equal bytes read the same in any byte order, and the tag can be recovered from any of
  // them, such as Data4[7].
  std::memset(&Guid, Tag, sizeof Guid);
  return Guid;
}

// Builds a PUSH instruction as 17 bytes of Tag whose first is then replaced by the opcode 0x02.
// The remaining 16 match G(Tag) as stored.
Bytes Push(std::uint8_t Tag) {
  Bytes Out(17, Tag);
  Out[0] = 0x02;
  return Out;
}

Bytes operator+(Bytes A, const Bytes &B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// N GUIDs need N - 1 ANDs: three give 51 bytes of PUSH, two ANDs and END. An empty list gives TRUE
// and END, which is satisfied by any database.
TEST(Depex, RequireAllPushesEachThenAndsThem) {
  struct Case {
    std::vector<EFI_GUID> Guids;
    Bytes Expected;
  };
  const Case Cases[] = {
      {{}, {0x06, 0x08}},
      {{G(0xA1)}, Push(0xA1) + Bytes{0x08}},
      {{G(0xA1), G(0xB2)}, Push(0xA1) + Push(0xB2) + Bytes{0x03, 0x08}},
      {{G(0xA1), G(0xB2), G(0xC3)}, Push(0xA1) + Push(0xB2) + Push(0xC3) + Bytes{0x03, 0x03, 0x08}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Guids.size());
    EXPECT_EQ(depex::RequireAll(C.Guids), C.Expected);
  }
}

// The offsets in the messages follow from the 17 bytes of a PUSH: after one PUSH, END sits at 17
// and a stray opcode at 18.
TEST(Depex, DecodeRefusesMalformedExpressions) {
  struct Case {
    const char *What;
    Bytes Expression;
    // A fragment of the message, so the rest of the wording may change without breaking the row.
    const char *Message;
  };
  const Case Cases[] = {
      {"empty", {}, "empty expression"},
      {"no END", Push(0xA1), "no END"},
      {"opcode after END", Push(0xA1) + Bytes{0x08, 0x06}, "opcode after END at offset 18"},
      {"END twice", Push(0xA1) + Bytes{0x08, 0x08}, "opcode after END"},
      {"PUSH cut short", Bytes{0x02, 1, 2, 3}, "PUSH at offset 0 is cut short: 3 of 16"},
      {"PUSH with no GUID", Bytes{0x06, 0x02}, "PUSH at offset 1 is cut short: 0 of 16"},
      {"END with nothing", {0x08}, "leaves 0 values"},
      {"END with two values", Push(0xA1) + Push(0xB2) + Bytes{0x08}, "leaves 2 values"},
      {"AND with one operand", Push(0xA1) + Bytes{0x03, 0x08}, "AND at offset 17 needs two"},
      {"OR with none", Bytes{0x04, 0x08}, "OR at offset 0 needs two"},
      {"NOT with none", Bytes{0x05, 0x08}, "NOT at offset 0 has no operand"},
      {"BEFORE", Bytes{0x00} + Bytes(16, 1) + Bytes{0x08}, "BEFORE at offset 0 is not supported"},
      {"AFTER", Bytes{0x01} + Bytes(16, 1) + Bytes{0x08}, "AFTER at offset 0 is not supported"},
      {"SOR", Bytes{0x09} + Push(0xA1) + Bytes{0x08}, "SOR at offset 0 is not supported"},
      {"unknown opcode", Bytes{0x06, 0x0A, 0x08}, "unknown opcode 0x0A at offset 1"},
      {"opcode 0xFF", Bytes{0xFF}, "unknown opcode 0xFF"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<depex::Instruction> Program;
    std::string Error;
    EXPECT_FALSE(depex::Decode(C.Expression, Program, Error));
    EXPECT_NE(Error.find(C.Message), std::string::npos) << Error;
  }
}

TEST(Depex, EvaluatesAgainstTheInstalledProtocols) {
  struct Case {
    const char *What;
    Bytes Expression;
    std::set<std::uint8_t> Installed;  // tags of the installed GUIDs
    bool Satisfied;
    // Not checked in rows that are satisfied.
    int FirstMissing;  // tag, or -1 for none named
  };
  // Opcode 0x03 is AND and 0x04 is OR; both take the two values pushed before them.
  const Bytes Ab = Push(0xA1) + Push(0xB2) + Bytes{0x03, 0x08};
  const Bytes AOrB = Push(0xA1) + Push(0xB2) + Bytes{0x04, 0x08};
  const Case Cases[] = {
      {"TRUE", {0x06, 0x08}, {}, true, -1},
      {"FALSE", {0x07, 0x08}, {0xA1}, false, -1},
      {"NOT FALSE", {0x07, 0x05, 0x08}, {}, true, -1},
      {"one present", Push(0xA1) + Bytes{0x08}, {0xA1}, true, -1},
      {"one missing", Push(0xA1) + Bytes{0x08}, {0xB2}, false, 0xA1},
      {"A AND B, both", Ab, {0xA1, 0xB2}, true, -1},
      {"A AND B, A missing", Ab, {0xB2}, false, 0xA1},
      {"A AND B, B missing", Ab, {0xA1}, false, 0xB2},
      {"A AND B, none: the first is named", Ab, {}, false, 0xA1},
      {"A OR B, only A", AOrB, {0xA1}, true, -1},
      {"A OR B, only B", AOrB, {0xB2}, true, -1},
      {"A OR B, none", AOrB, {}, false, 0xA1},
      {"NOT A, A present", Push(0xA1) + Bytes{0x05, 0x08}, {0xA1}, false, -1},
      {"NOT A, A missing", Push(0xA1) + Bytes{0x05, 0x08}, {}, true, -1},
      {"TRUE AND A, A missing", Bytes{0x06} + Push(0xA1) + Bytes{0x03, 0x08}, {}, false, 0xA1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    std::vector<depex::Instruction> Program;
    std::string Error;
    ASSERT_TRUE(depex::Decode(C.Expression, Program, Error)) << Error;
    // The lookup compares only the last byte of the GUID, which is enough because G and Push
    // repeat the tag in every byte.
    const depex::Verdict V = depex::Evaluate(
        Program, [&](const EFI_GUID &Guid) { return C.Installed.count(Guid.Data4[7]) != 0; });
    EXPECT_EQ(V.Satisfied, C.Satisfied);
    if (C.FirstMissing < 0) {
      // A satisfied expression may still have met a missing GUID, as A OR B does with only B
      // installed, so FirstMissing is checked only for unsatisfied ones.
      if (!C.Satisfied) {
        EXPECT_FALSE(V.FirstMissing.has_value());
      }
    } else {
      // Stops here when no GUID is named, as the next line reads the optional's value.
      ASSERT_TRUE(V.FirstMissing.has_value());
      EXPECT_EQ(V.FirstMissing->Data4[7], C.FirstMissing);
    }
  }
}

// These programs are built by hand and break rules that Decode enforces: no instructions, AND
// without operands, two values left at END, no END, and a BEFORE opcode. Evaluate must answer "not
// satisfied" for each without relying on Decode having run.
TEST(Depex, EvaluateIsSafeOnAProgramNotFromDecode) {
  const std::vector<depex::Instruction> Programs[] = {
      {},
      {{0x03, {}}, {0x08, {}}},
      {{0x06, {}}, {0x06, {}}, {0x08, {}}},
      {{0x06, {}}},
      {{0x00, {}}, {0x08, {}}},
  };
  for (const auto &Program : Programs) {
    // Every protocol counts as installed, so only the shape of the program can make the verdict
    // false.
    EXPECT_FALSE(depex::Evaluate(Program, [](const EFI_GUID &) { return true; }).Satisfied);
  }
}

}  // namespace
