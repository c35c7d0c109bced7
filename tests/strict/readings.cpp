/*
 * Gives the strict tests both readings of one text. Wide turns a UTF-8 literal into the UTF-16
 * that the walkers and CheckStrict take. LenientHex then yields the walker's bytes as hex, with a
 * null result mapped to nullopt, and Strict yields the finding; in both, the form picks between
 * path and single node.
 */
#include "tests/strict/readings.h"

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "walk/from_text_walker.h"

std::optional<std::string> LenientHex(const std::u16string &Text, TextForm Form) {
  HostPool Pool;
  UINTN Size = 0;
  UINT8 *Result = Form == TextForm::Path
                      ? DevicePathFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr)
                      : DeviceNodeFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr);
  if (Result == nullptr) {
    return std::nullopt;
  }
  std::string Hex = HexString(Bytes(Result, Result + Size));
  // Hex already holds its own copy of the bytes, so the buffer can go back to the pool here.
  PoolFree(Result);
  return Hex;
}

devpath_api::StrictFinding Strict(const std::u16string &Text, TextForm Form) {
  return devpath_api::CheckStrict(Text.data(), Text.size(), Form == TextForm::Path);
}

std::u16string Wide(const std::string &Utf8) {
  std::u16string Out;
  for (std::size_t Index = 0; Index < Utf8.size();) {
    unsigned char Lead = static_cast<unsigned char>(Utf8[Index]);
    std::uint32_t Code = Lead;
    std::size_t Extra = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
    if (Extra > 0) {
      // Keeps only the lead byte's payload bits: for U+0141, bytes C5 81, the mask is 0x1F, which
      // leaves 5, and (5 << 6) | 1 is 0x141.
      Code = Lead & (0x3F >> Extra);
    }
    for (std::size_t K = 1; K <= Extra && Index + K < Utf8.size(); K++) {
      Code = (Code << 6) | (static_cast<unsigned char>(Utf8[Index + K]) & 0x3F);
    }
    Index += Extra + 1;
    if (Code >= 0x10000) {
      // U+1F600 becomes 0xF600 here, which splits into D83D and DE00.
      Code -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (Code >> 10));
      Out += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
    } else {
      Out += static_cast<char16_t>(Code);
    }
  }
  return Out;
}
