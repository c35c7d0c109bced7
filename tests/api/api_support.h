// Small helpers for the C API's tests: hex in and out, and owners for the
// blocks the library returns.
#pragma once

#include <devpath/devpath.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace api_test {

using Bytes = std::vector<std::uint8_t>;

// Hex digits of either case; every other character is skipped.
inline Bytes FromHex(const char *Hex) {
  Bytes Out;
  int High = -1;
  for (const char *P = Hex; *P != 0; P++) {
    const char C = *P;
    const int V = (C >= '0' && C <= '9')   ? C - '0'
                  : (C >= 'A' && C <= 'F') ? C - 'A' + 10
                  : (C >= 'a' && C <= 'f') ? C - 'a' + 10
                                           : -1;
    if (V < 0) {
      continue;
    }
    if (High < 0) {
      High = V;
    } else {
      Out.push_back(static_cast<std::uint8_t>(High * 16 + V));
      High = -1;
    }
  }
  return Out;
}

inline std::string ToHex(const void *Data, std::size_t Size) {
  static const char Digits[] = "0123456789ABCDEF";
  const std::uint8_t *P = static_cast<const std::uint8_t *>(Data);
  std::string Out;
  for (std::size_t I = 0; I < Size; I++) {
    Out += Digits[P[I] >> 4];
    Out += Digits[P[I] & 15];
  }
  return Out;
}

struct BlockFree {
  void operator()(void *Block) const { devpath_free(Block); }
};
using Block = std::unique_ptr<void, BlockFree>;

// The outputs of one to-text call, the text owned.
struct TextResult {
  int Status;
  std::string Text;  // empty when the call failed
  bool TextNull;     // the text output was null after the call
  devpath_error Error;
};

// The outputs of one from-text call, the bytes owned.
struct BinaryResult {
  int Status;
  std::string Hex;
  bool BinaryNull;
  std::size_t Size;
  devpath_error Error;
};

inline TextResult ToText(const Bytes &Path, unsigned Flags, bool Node = false) {
  TextResult R{};
  char *Text = reinterpret_cast<char *>(1);  // a call must overwrite it
  R.Status = Node ? devpath_node_to_text(Path.data(), Path.size(), Flags, &Text, &R.Error)
                  : devpath_to_text(Path.data(), Path.size(), Flags, &Text, &R.Error);
  R.TextNull = Text == nullptr;
  if (Text != nullptr) {
    R.Text = Text;
    devpath_free(Text);
  }
  return R;
}

inline BinaryResult FromText(const std::string &Text, unsigned Flags, bool Node = false) {
  BinaryResult R{};
  void *Binary = reinterpret_cast<void *>(1);
  std::size_t Size = 99;
  R.Status = Node ? devpath_node_from_text(Text.c_str(), Flags, &Binary, &Size, &R.Error)
                  : devpath_from_text(Text.c_str(), Flags, &Binary, &Size, &R.Error);
  R.BinaryNull = Binary == nullptr;
  R.Size = Size;
  if (Binary != nullptr) {
    R.Hex = ToHex(Binary, Size);
    devpath_free(Binary);
  }
  return R;
}

}  // namespace api_test
