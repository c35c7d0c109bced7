// The text walker on fuzzed text, whole paths and single nodes, with and
// without allocation failures.
//
// Input: byte 0 holds the mode bits, byte 1 the allocation to fail, the rest is
// the text.
//   bit 0  the text is UTF-16LE (two bytes a code unit); clear: one byte a code
//          unit, widened, so that ASCII inputs and the dictionary work directly
//   bit 1  a single node (DeviceNodeFromText); clear: a whole path
//   bit 2  the k-th pool allocation of the conversion fails (k = byte 1 + 1),
//          and every one after it
// The text stops at its first NUL and lives in a heap block of exactly its
// length plus the NUL, so AddressSanitizer reports any read past the end.
// Checked: a result is a well-formed chain ending in the end-of-path node (a
// single node: exactly one node of the reported size); a refusal says why and
// points inside the text; the to-text walker reads every result back; nothing
// stays allocated and nothing is freed twice.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "devpath/node.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "walk/from_text_walker.h"
#include "walk/to_text_walker.h"

namespace {

void Check(bool Condition) {
  if (!Condition) {
    std::abort();
  }
}

// Every node has a Length of at least 4 inside Size, and the chain ends with the
// end-of-path node exactly at Size.
void CheckPath(const UINT8 *Path, UINTN Size) {
  UINTN Offset = 0;
  for (;;) {
    Check(Size - Offset >= NodeHeaderSize);
    UINTN Length = NodeLength(Path + Offset);
    Check(Length >= NodeHeaderSize && Length <= Size - Offset);
    if (NodeType(Path + Offset) == EndDevicePath && NodeSubType(Path + Offset) == EndEntireSubType) {
      Check(Length == NodeHeaderSize && Offset + Length == Size);
      return;
    }
    Offset += Length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 2) {
    return 0;
  }
  const bool Wide = (Data[0] & 1) != 0;
  const bool SingleNode = (Data[0] & 2) != 0;
  const bool FailAllocation = (Data[0] & 4) != 0;
  const std::size_t FailAt = static_cast<std::size_t>(Data[1]) + 1;
  Data += 2;
  Size -= 2;

  std::size_t Units = Wide ? Size / 2 : Size;
  std::size_t Length = 0;
  while (Length < Units) {
    CHAR16 Unit = Wide ? static_cast<CHAR16>(Data[2 * Length] | (Data[2 * Length + 1] << 8))
                       : static_cast<CHAR16>(Data[Length]);
    if (Unit == 0) {
      break;
    }
    Length++;
  }
  std::unique_ptr<CHAR16[]> Text(new CHAR16[Length + 1]);
  for (std::size_t Index = 0; Index < Length; Index++) {
    Text[Index] = Wide ? static_cast<CHAR16>(Data[2 * Index] | (Data[2 * Index + 1] << 8))
                       : static_cast<CHAR16>(Data[Index]);
  }
  Text[Length] = 0;

  HostPool Pool;
  if (FailAllocation) {
    Pool.FailAllocationsFrom(FailAt);
  }
  UINTN ResultSize = 0;
  TextPathErrorInfo Info = {};
  UINT8 *Result = SingleNode ? DeviceNodeFromText(&HostFromTextTables, Text.get(), &ResultSize, &Info)
                             : DevicePathFromText(&HostFromTextTables, Text.get(), &ResultSize, &Info);
  if (Result == nullptr) {
    Check(Info.Error != TextPathOk);
    Check(Info.TextOffset <= Length);
    Check(TextPathErrorText(Info.Error) != nullptr);
    if (!FailAllocation) {
      Check(Info.Error != TextPathOutOfMemory);
    }
  } else {
    Check(Info.Error == TextPathOk);
    if (SingleNode) {
      Check(ResultSize >= NodeHeaderSize && NodeLength(Result) == ResultSize);
    } else {
      CheckPath(Result, ResultSize);
    }
    // Whatever the parsers built, the to-text side must read it back.
    Pool.FailAllocationsFrom(0);
    UINTN TextLength = 0;
    DevicePathErrorInfo ToTextInfo = {};
    CHAR16 *Back = SingleNode ? DeviceNodeToText(&HostToTextTables, Result, ResultSize, FALSE,
                                                 TRUE, &TextLength, &ToTextInfo)
                              : DevicePathToText(&HostToTextTables, Result, ResultSize, FALSE, TRUE,
                                                 &TextLength, &ToTextInfo);
    Check(Back != nullptr);
    PoolFree(Back);
    PoolFree(Result);
  }
  Check(Pool.LiveBlocks() == 0);
  Check(Pool.BadFrees() == 0);
  return 0;
}
