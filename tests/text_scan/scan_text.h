// Texts for the scanner tests: exact-size heap copies, so that AddressSanitizer
// reports a read even one unit past the NUL.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "uefi/base.h"

class WideText {
 public:
  explicit WideText(std::u16string_view Text) : Units_(new CHAR16[Text.size() + 1]), Size_(Text.size()) {
    for (std::size_t Index = 0; Index < Text.size(); Index++) {
      Units_[Index] = Text[Index];
    }
    Units_[Text.size()] = 0;
  }
  // From ASCII (the differential tests' corpora are ASCII).
  static WideText FromAscii(std::string_view Text) {
    std::u16string Wide(Text.begin(), Text.end());
    return WideText(Wide);
  }
  // Count copies of Fill after Head.
  static WideText Padded(std::u16string_view Head, CHAR16 Fill, std::size_t Count) {
    std::u16string Wide(Head);
    Wide.append(Count, Fill);
    return WideText(Wide);
  }
  const CHAR16 *Get() const { return Units_.get(); }
  std::size_t Size() const { return Size_; }
  // Offset of a position inside the text.
  std::ptrdiff_t OffsetOf(const CHAR16 *Position) const { return Position - Units_.get(); }

 private:
  std::unique_ptr<CHAR16[]> Units_;
  std::size_t Size_;
};

// For SCOPED_TRACE of a CHAR16 text (non-ASCII units as \uXXXX).
inline std::string Printable(std::u16string_view Text) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  for (const char16_t Unit : Text) {
    if (Unit >= 0x20 && Unit < 0x7F) {
      Out += static_cast<char>(Unit);
    } else {
      Out += "\\u";
      for (int Shift = 12; Shift >= 0; Shift -= 4) {
        Out += Digits[(Unit >> Shift) & 0xF];
      }
    }
  }
  return Out;
}
