// The FFS file reader and the dependency expression reader and evaluator on
// arbitrary bytes.
//
// Input: the bytes of an FFS file, also taken as a bare dependency
// expression. Checked: every refusal says why; an accepted file's sections lie
// inside it, on 4-byte boundaries, in ascending order and without overlap;
// every SMM_DEPEX section and the bare input go through the expression reader,
// and every expression it accepts ends in END with exactly one value, and
// evaluates without fault, naming as missing only a GUID that it pushes and
// the database lacks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "firmware/depex_evaluator.h"
#include "firmware/depex_opcodes.h"
#include "firmware/depex_reader.h"
#include "firmware/ffs_layout.h"
#include "firmware/ffs_reader.h"

namespace {

[[noreturn]] void Fail(const char *What) {
  std::fprintf(stderr, "ffs: %s\n", What);
  std::abort();
}

void Check(bool Condition, const char *What) {
  if (!Condition) Fail(What);
}

// A database that holds the GUIDs whose first byte is odd.
bool Present(const EFI_GUID &Guid) { return (Guid.Data1 & 1) != 0; }

void CheckExpression(std::span<const std::uint8_t> Bytes) {
  std::vector<depex::Instruction> Program;
  std::string Error;
  if (!depex::Decode(Bytes, Program, Error)) {
    Check(!Error.empty(), "expression refused without a message");
    return;
  }
  Check(!Program.empty() && Program.back().Opcode == depex::OpEnd, "accepted without END");
  int Depth = 0;
  for (const depex::Instruction &I : Program) {
    switch (I.Opcode) {
      case depex::OpPush:
      case depex::OpTrue:
      case depex::OpFalse: Depth++; break;
      case depex::OpAnd:
      case depex::OpOr: Depth--; break;
      case depex::OpNot:
      case depex::OpEnd: break;
      default: Fail("accepted an unsupported opcode");
    }
    Check(Depth >= 1 || I.Opcode == depex::OpEnd, "operand stack ran dry");
  }
  Check(Depth == 1, "END with other than one value");
  const depex::Verdict V = depex::Evaluate(Program, Present);
  if (V.FirstMissing) {
    Check(!V.Satisfied, "a satisfied expression names a missing protocol");
    Check(!Present(*V.FirstMissing), "named a protocol the database holds");
    bool Pushed = false;
    for (const depex::Instruction &I : Program) {
      Pushed |= I.Opcode == depex::OpPush && std::memcmp(&I.Guid, &*V.FirstMissing, 16) == 0;
    }
    Check(Pushed, "named a protocol the expression does not push");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  const std::span<const std::uint8_t> Bytes(Data, Size);
  CheckExpression(Bytes);

  ffs_file::FileView File;
  std::string Error;
  if (!ffs_file::ReadFile(Bytes, File, Error)) {
    Check(!Error.empty(), "file refused without a message");
    return 0;
  }
  std::size_t End = ffs_file::FileHeaderSize;
  for (const ffs_file::SectionView &S : File.Sections) {
    Check(S.Offset % ffs_file::SectionAlignment == 0, "section off its 4-byte boundary");
    Check(S.Offset >= End, "sections overlap or go backwards");
    Check(S.Body.data() >= Data + S.Offset + ffs_file::SectionHeaderSize, "body inside its header");
    Check(S.Body.data() + S.Body.size() <= Data + Size, "section past the file");
    End = static_cast<std::size_t>(S.Body.data() + S.Body.size() - Data);
    if (S.Type == ffs_file::SectionSmmDepex) CheckExpression(S.Body);
  }
  for (std::uint8_t Type : {ffs_file::SectionPe32, ffs_file::SectionSmmDepex}) {
    const ffs_file::SectionView *Found = nullptr;
    if (ffs_file::FindSection(File, Type, Found, Error)) {
      if (Found != nullptr) Check(Found->Type == Type, "found a section of another type");
    } else {
      Check(!Error.empty(), "two sections refused without a message");
    }
  }
  return 0;
}
