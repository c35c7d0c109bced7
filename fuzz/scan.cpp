// Every text scanner on fuzzed CHAR16 text.
//
// Input: the first byte picks the encoding of the rest: even, one byte per
// code unit (so ASCII inputs and the dictionary work directly); odd, two bytes
// per code unit, little-endian. The text stops at the first NUL and lives in a
// heap block of exactly its length plus the NUL, so AddressSanitizer reports
// any read past the end. Checked: End stays within the text, results are
// untouched on failure, and the unchecked wrappers agree with the checked
// readers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "text/scan.h"

namespace {

constexpr UINT8 Fill = 0xA5;
constexpr UINT64 AllOnes = ~0ULL;

[[noreturn]] void Fail() { std::abort(); }

void Check(bool Condition) {
  if (!Condition) {
    Fail();
  }
}

bool IsFilled(const void *Bytes, std::size_t Size) {
  const UINT8 *Byte = static_cast<const UINT8 *>(Bytes);
  for (std::size_t Index = 0; Index < Size; Index++) {
    if (Byte[Index] != Fill) {
      return false;
    }
  }
  return true;
}

void CheckReader(EFI_STATUS (*Parse)(const CHAR16 *, const CHAR16 **, UINT64 *), const CHAR16 *Text,
                 std::size_t Length) {
  const CHAR16 *End = nullptr;
  UINT64 Value = 0x5A5A5A5A5A5A5A5AULL;
  const EFI_STATUS Status = Parse(Text, &End, &Value);
  Check(Status == EFI_SUCCESS || Status == EFI_UNSUPPORTED);  // fuzz texts are below the limit
  Check(End != nullptr && End >= Text && End <= Text + Length);
  if (Status == EFI_UNSUPPORTED) {
    Check(Value == AllOnes && End < Text + Length);  // End at the digit that overflowed
  }
  UINT64 Again = 0;
  Check(Parse(Text, nullptr, &Again) == Status && Again == Value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size == 0) {
    return 0;
  }
  const bool Wide = (Data[0] & 1) != 0;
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
  const std::size_t Length = Units.size();
  std::unique_ptr<CHAR16[]> Block(new CHAR16[Length + 1]);
  std::copy(Units.begin(), Units.end(), Block.get());
  Block[Length] = 0;
  const CHAR16 *Text = Block.get();

  CheckReader(ParseDecimalChecked, Text, Length);
  CheckReader(ParseHexChecked, Text, Length);
  UINT64 Hex = 0;
  ParseHexChecked(Text, nullptr, &Hex);
  Check(ParseHexValue(Text) == Hex);
  UINT64 Number = 0;
  ParseNumber64(Text, &Number);
  Check(ParseNumber(Text) == Number);
  // The rule in terms of the checked readers: hexadecimal when an 'x' follows
  // the leading spaces and zeros, decimal otherwise, 0 where they refuse.
  const CHAR16 *Cursor = Text;
  while (*Cursor == u' ') {
    Cursor++;
  }
  while (*Cursor == u'0') {
    Cursor++;
  }
  UINT64 ByRule = 0;
  if ((*Cursor | 0x20) == u'x') {
    ParseHexChecked(Text, nullptr, &ByRule);
  } else {
    ParseDecimalChecked(Text, nullptr, &ByRule);
  }
  Check(Number == ByRule);

  // Hexadecimal bytes: the whole text (even part), and lengths reaching past the NUL.
  for (const std::size_t Count : {Length & ~static_cast<std::size_t>(1), (Length + 2) & ~static_cast<std::size_t>(1),
                                   static_cast<std::size_t>(64)}) {
    std::vector<UINT8> Bytes(Count / 2 + 1, Fill);
    const EFI_STATUS Status = ParseHexBytes(Text, Count, Bytes.data(), Count / 2);
    if (Status != EFI_SUCCESS) {
      Check(IsFilled(Bytes.data(), Bytes.size()));
    } else {
      Check(Count <= Length && Bytes[Count / 2] == Fill);
    }
  }

  EFI_GUID Guid;
  std::memset(&Guid, Fill, sizeof(Guid));
  if (ParseGuidText(Text, &Guid) != EFI_SUCCESS) {
    Check(IsFilled(&Guid, sizeof(Guid)));
  } else {
    Check(Length >= 36);
  }

  EFI_IPv4_ADDRESS Address4;
  std::memset(&Address4, Fill, sizeof(Address4));
  if (ParseIpv4Text(Text, &Address4) != EFI_SUCCESS) {
    Check(IsFilled(&Address4, sizeof(Address4)));
  } else {
    Check(Length >= 7);
  }

  EFI_IPv6_ADDRESS Address6;
  std::memset(&Address6, Fill, sizeof(Address6));
  if (ParseIpv6Text(Text, &Address6) != EFI_SUCCESS) {
    Check(IsFilled(&Address6, sizeof(Address6)));
  } else {
    Check(Length >= 2);
  }
  return 0;
}
