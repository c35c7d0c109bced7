// Every row of NodeFromTextTable driven directly with fuzzed parameter text.
//
// Input: the first byte picks the row (low 7 bits, modulo the row count) and
// the encoding of the rest (bit 7): clear, one byte per code unit (so ASCII
// inputs and the dictionary work directly); set, two bytes per code unit,
// little-endian. The text stops at the first NUL and lives in a heap block of
// exactly its length plus the NUL, so AddressSanitizer reports any read past
// the end.
//
// Checked: the parser returns null or a node of Length >= 4 that is exactly
// one live pool block of Length bytes (every byte of it is read, so a Length
// beyond the block is reported), and after PoolFree nothing is live and no
// free was bad. Then the same text runs again with the k-th allocation
// failing, for the first three and the last allocation the first run made:
// the parser must still give null or a sound node and leak nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "devpath/from_text/parsers.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"

namespace {

[[noreturn]] void Fail(const char *What, std::size_t Row) {
  char Keyword[64] = {};
  const CHAR16 *Wide = NodeFromTextTable[Row].Keyword;
  for (std::size_t I = 0; I + 1 < sizeof(Keyword) && Wide[I] != 0; I++) {
    Keyword[I] = static_cast<char>(Wide[I]);
  }
  std::fprintf(stderr, "from_text_parsers: row %zu (%s): %s\n", Row, Keyword, What);
  std::abort();
}

std::size_t RowCount() {
  static const std::size_t Count = [] {
    std::size_t N = 0;
    while (NodeFromTextTable[N].Keyword != nullptr) {
      N++;
    }
    return N;
  }();
  return Count;
}

// Runs the row's parser on a fresh exact-size copy of Units; FailFrom as for
// HostPool::FailAllocationsFrom. Returns the number of allocations made.
std::size_t RunParser(std::size_t Row, const std::vector<CHAR16> &Units, std::size_t FailFrom) {
  const std::size_t Length = Units.size();
  std::unique_ptr<CHAR16[]> Text(new CHAR16[Length + 1]);
  std::copy(Units.begin(), Units.end(), Text.get());
  Text[Length] = 0;

  HostPool Pool;
  Pool.FailAllocationsFrom(FailFrom);
  EFI_DEVICE_PATH_PROTOCOL *Node = NodeFromTextTable[Row].Parser(Text.get());
  if (Node != nullptr) {
    const UINT16 NodeSize = NodeLength(Node);
    if (NodeSize < NodeHeaderSize) {
      Fail("node Length below 4", Row);
    }
    if (Pool.LiveBlocks() != 1) {
      Fail("node is not the only live pool block", Row);
    }
    if (Pool.LiveBytes() != NodeSize) {
      Fail("node Length differs from its pool block", Row);
    }
    // Reading every byte lets AddressSanitizer check the block really is
    // Length bytes long; the sum keeps the reads from being optimised away.
    const volatile UINT8 *Bytes = reinterpret_cast<const UINT8 *>(Node);
    unsigned Sum = 0;
    for (UINT16 I = 0; I < NodeSize; I++) {
      Sum += Bytes[I];
    }
    (void)Sum;
    PoolFree(Node);
  } else if (Pool.LiveBlocks() != 0) {
    Fail("null result leaves pool blocks live", Row);
  }
  if (Pool.LiveBlocks() != 0) {
    Fail("pool blocks live after PoolFree of the node", Row);
  }
  if (Pool.BadFrees() != 0) {
    Fail("bad PoolFree (foreign, double or null)", Row);
  }
  return Pool.Allocations();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size == 0) {
    return 0;
  }
  const std::size_t Row = (Data[0] & 0x7F) % RowCount();
  const bool Wide = (Data[0] & 0x80) != 0;
  std::vector<CHAR16> Units;
  for (std::size_t At = 1; At < Size; At += Wide ? 2 : 1) {
    CHAR16 Unit = Data[At];
    if (Wide) {
      Unit = At + 1 < Size ? static_cast<CHAR16>(Data[At] | (Data[At + 1] << 8)) : 0;
    }
    if (Unit == 0) {
      break;
    }
    Units.push_back(Unit);
  }

  // Failing the first few allocations and the last covers every parser's
  // failure paths (only AcpiAdr allocates more than twice, once per address)
  // without a cost that grows with the square of its address count.
  const std::size_t Allocations = RunParser(Row, Units, 0);
  for (std::size_t K = 1; K <= Allocations; K++) {
    if (K <= 3 || K == Allocations) {
      RunParser(Row, Units, K);
    }
  }
  return 0;
}
