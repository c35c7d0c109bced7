// The to-text walker on fuzzed binary paths and single nodes, with and without
// allocation failures.
//
// Input: byte 0 holds the mode, the rest is the path or node.
//   bit 0     a single node (DeviceNodeToText); clear: a whole path
//   bit 1     DisplayOnly
//   bit 2     AllowShortcuts
//   bits 4-7  k: the k-th pool allocation of the conversion fails, and every
//             one after it; 0: none fails
// The bytes live in a heap block of exactly their size, so AddressSanitizer
// reports any read past the end. Checked: a result is a NUL-terminated text of
// the reported length with no NUL inside; a refusal is the one an independent
// walk of the chain predicts (error, node index, byte offset), or out of
// memory when an allocation was made to fail; nothing stays allocated and
// nothing is freed twice.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "devpath/node.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "walk/to_text_walker.h"

namespace {

void Check(bool Condition) {
  if (!Condition) {
    std::abort();
  }
}

// What the walker must answer for the input's structure alone.
DevicePathErrorInfo ExpectedOutcome(const std::uint8_t *Input, std::size_t Size, bool SingleNode) {
  std::size_t Offset = 0;
  std::size_t Index = 0;
  for (;;) {
    if (!SingleNode && Offset == Size) {
      return {DevicePathNoEnd, Index, Offset};
    }
    if (Size - Offset < 4) {
      return {DevicePathHeaderPastEnd, Index, Offset};
    }
    const std::size_t Length = Input[Offset + 2] | (Input[Offset + 3] << 8);
    if (Length < 4) {
      return {DevicePathLengthTooShort, Index, Offset};
    }
    if (Length > Size - Offset) {
      return {DevicePathLengthPastEnd, Index, Offset};
    }
    if (SingleNode) {
      return {DevicePathOk, 0, 0};
    }
    if (Input[Offset] == 0x7F && Input[Offset + 1] == 0xFF) {
      return {DevicePathOk, Index, Offset};
    }
    Offset += Length;
    Index++;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 1) {
    return 0;
  }
  const bool SingleNode = (Data[0] & 1) != 0;
  const BOOLEAN DisplayOnly = (Data[0] & 2) != 0 ? TRUE : FALSE;
  const BOOLEAN AllowShortcuts = (Data[0] & 4) != 0 ? TRUE : FALSE;
  const std::size_t FailAt = Data[0] >> 4;
  Data++;
  Size--;

  // An exact-size block; a zero-size input still gets a distinct pointer.
  std::unique_ptr<std::uint8_t[]> Input(new std::uint8_t[Size]);
  if (Size != 0) {
    std::memcpy(Input.get(), Data, Size);
  }

  HostPool Pool;
  if (FailAt != 0) {
    Pool.FailAllocationsFrom(FailAt);
  }
  UINTN TextLength = ~static_cast<UINTN>(0);
  DevicePathErrorInfo Info = {};
  CHAR16 *Text = SingleNode ? DeviceNodeToText(&HostToTextTables, Input.get(), Size, DisplayOnly,
                                               AllowShortcuts, &TextLength, &Info)
                            : DevicePathToText(&HostToTextTables, Input.get(), Size, DisplayOnly,
                                               AllowShortcuts, &TextLength, &Info);
  const DevicePathErrorInfo Expected = ExpectedOutcome(Input.get(), Size, SingleNode);
  if (Text == nullptr) {
    Check(Info.Error != DevicePathOk);
    Check(DevicePathErrorText(Info.Error) != nullptr);
    if (Info.Error == DevicePathOutOfMemory) {
      Check(FailAt != 0 && Expected.Error == DevicePathOk);
      Check(Info.ByteOffset <= Size);
    } else {
      Check(Info.Error == Expected.Error);
      Check(Info.NodeIndex == Expected.NodeIndex);
      Check(Info.ByteOffset == Expected.ByteOffset);
    }
  } else {
    Check(Expected.Error == DevicePathOk);
    Check(Info.Error == DevicePathOk);
    Check(TextLength != ~static_cast<UINTN>(0));
    for (UINTN Index = 0; Index < TextLength; Index++) {
      Check(Text[Index] != 0);
    }
    Check(Text[TextLength] == 0);
    PoolFree(Text);
  }
  Check(Pool.LiveBlocks() == 0);
  Check(Pool.BadFrees() == 0);
  return 0;
}
