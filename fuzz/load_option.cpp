// The devpath tool's load option decoder and file path list splitter on
// arbitrary bytes.
//
// Input: the bytes of a load option variable, with or without the 4-byte
// efivarfs attribute prefix. Checked: every refusal says why; a prefix-less
// reading that is accepted encodes back to exactly the input; the prefixed
// reading is the prefix-less reading of the bytes after the prefix; the
// automatic reading is the prefix-less one when that is accepted, else the
// prefixed one; every accepted file path list splits into whole paths that
// put together give the list again, each made of nodes of Length >= 4 and
// ending with (only) its end-of-path node.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/devpath/load_option.h"

namespace {

using devpath_tool::DecodeLoadOption;
using devpath_tool::EncodeLoadOption;
using devpath_tool::LoadOption;
using devpath_tool::SplitFilePathList;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Fail(const char *What) {
  std::fprintf(stderr, "load_option: %s\n", What);
  std::abort();
}

void Check(bool Condition, const char *What) {
  if (!Condition) {
    Fail(What);
  }
}

bool SameOption(const std::optional<LoadOption> &A, const std::optional<LoadOption> &B) {
  if (A.has_value() != B.has_value()) {
    return false;
  }
  return !A.has_value() ||
         (A->Attributes == B->Attributes && A->Description == B->Description &&
          A->FilePathList == B->FilePathList && A->OptionalData == B->OptionalData);
}

// A split of List: empty, or whole paths that concatenate to List.
void CheckSplit(const Bytes &List) {
  const std::vector<Bytes> Paths = SplitFilePathList(List);
  if (Paths.empty()) {
    return;
  }
  Bytes Joined;
  for (const Bytes &Path : Paths) {
    std::size_t Offset = 0;
    bool Ended = false;
    while (Offset < Path.size()) {
      Check(!Ended, "path continues after its end-of-path node");
      Check(Path.size() - Offset >= 4, "path ends inside a node header");
      const std::size_t Length = Path[Offset + 2] | (Path[Offset + 3] << 8);
      Check(Length >= 4 && Length <= Path.size() - Offset, "node Length out of range");
      Ended = Path[Offset] == 0x7F && Path[Offset + 1] == 0xFF;
      Offset += Length;
    }
    Check(Ended, "path does not end with an end-of-path node");
    Joined.insert(Joined.end(), Path.begin(), Path.end());
  }
  Check(Joined == List, "paths do not put together the list");
}

std::optional<LoadOption> Decode(const Bytes &Data, std::optional<bool> Prefix) {
  std::string Why;
  std::optional<LoadOption> Option = DecodeLoadOption(Data, Prefix, &Why);
  Check(Option.has_value() || !Why.empty(), "refusal without a reason");
  if (Option.has_value()) {
    Check(!SplitFilePathList(Option->FilePathList).empty(), "accepted path list does not split");
    CheckSplit(Option->FilePathList);
  }
  return Option;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const Bytes Input(Data, Data + Size);
  CheckSplit(Input);

  const std::optional<LoadOption> Plain = Decode(Input, false);
  if (Plain.has_value()) {
    Check(EncodeLoadOption(*Plain) == Input, "encode(decode(x)) differs from x");
  }

  const std::optional<LoadOption> Prefixed = Decode(Input, true);
  if (Size >= 4) {
    const Bytes Rest(Input.begin() + 4, Input.end());
    std::string Why;
    Check(SameOption(Prefixed, DecodeLoadOption(Rest, false, &Why)),
          "prefixed reading differs from the reading after the prefix");
    if (Prefixed.has_value()) {
      Check(EncodeLoadOption(*Prefixed) == Rest, "encode(decode(x)) differs from x after the prefix");
    }
  } else {
    Check(!Prefixed.has_value(), "prefixed reading of fewer than 4 bytes accepted");
  }

  const std::optional<LoadOption> Auto = Decode(Input, std::nullopt);
  Check(SameOption(Auto, Plain.has_value() ? Plain : Prefixed),
        "automatic reading is neither the plain nor the prefixed one");
  return 0;
}
