/*
 * Converts between bytes and hex digits and between UTF-8 and 16-bit text, with no state shared
 * between calls. The parsing functions are strict: they return nullopt at a fault and hand back no
 * partial result. Ucs2WithNul builds on Utf16FromUtf8 and adds the narrower rule that each
 * character must fit in one 16-bit unit. Utf8FromUtf16 has no failure result and replaces what it
 * cannot convert.
 */
#include "tools/devpath/text_codec.h"

namespace devpath_tool {

std::optional<std::vector<std::uint8_t>> ParseHex(const std::string &Text, std::string *Why) {
  std::vector<std::uint8_t> Out;
  // Holds the first digit of a pair, or -1 between pairs. White space leaves it alone, so "7 F"
  // gives the one byte 7 * 16 + 15 = 127. Empty text ends with -1 and succeeds with no bytes.
  int High = -1;
  for (std::size_t I = 0; I < Text.size(); I++) {
    unsigned char C = static_cast<unsigned char>(Text[I]);
    if (C == ' ' || C == '\t' || C == '\n' || C == '\r') {
      continue;
    }
    int V;
    if (C >= '0' && C <= '9') {
      V = C - '0';
    } else if (C >= 'a' && C <= 'f') {
      V = C - 'a' + 10;
    } else if (C >= 'A' && C <= 'F') {
      V = C - 'A' + 10;
    } else {
      *Why = "not a hex digit at character " + std::to_string(I + 1);
      return std::nullopt;
    }
    if (High < 0) {
      High = V;
    } else {
      Out.push_back(static_cast<std::uint8_t>(High * 16 + V));
      High = -1;
    }
  }
  if (High >= 0) {
    *Why = "odd number of hex digits";
    return std::nullopt;
  }
  return Out;
}

std::string FormatHex(const std::uint8_t *Data, std::size_t Size) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Size * 2);
  for (std::size_t I = 0; I < Size; I++) {
    Out += Digits[Data[I] >> 4];
    Out += Digits[Data[I] & 15];
  }
  return Out;
}

std::string Utf8FromUtf16(const char16_t *Text, std::size_t Length) {
  std::string Out;
  // The optional-data reader passes no surrogates; pairs and lone ones are
  // still converted right for any other text.
  for (std::size_t I = 0; I < Length; I++) {
    std::uint32_t C = Text[I];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra I++ skips the low
    // half. A high half at the very end fails the bounds test and becomes U+FFFD in the next
    // branch.
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Length && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      I++;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      C = 0xFFFD;
    }
    if (C < 0x80) {
      Out += static_cast<char>(C);
    } else if (C < 0x800) {
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out += static_cast<char>(0xE0 | (C >> 12));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (C >> 18));
      Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

std::optional<std::u16string> Utf16FromUtf8(const std::string &Text) {
  std::u16string Out;
  for (std::size_t I = 0; I < Text.size();) {
    unsigned char B = static_cast<unsigned char>(Text[I]);
    std::uint32_t C;
    std::size_t Extra;
    if (B < 0x80) {
      C = B;
      Extra = 0;
    } else if ((B & 0xE0) == 0xC0) {
      C = B & 0x1F;
      Extra = 1;
    } else if ((B & 0xF0) == 0xE0) {
      C = B & 0x0F;
      Extra = 2;
    } else if ((B & 0xF8) == 0xF0) {
      C = B & 0x07;
      Extra = 3;
    } else {
      return std::nullopt;
    }
    // Tested before the continuation bytes are read: C3 alone needs one byte more and is refused.
    if (I + Extra >= Text.size()) {
      return std::nullopt;
    }
    for (std::size_t K = 1; K <= Extra; K++) {
      unsigned char Next = static_cast<unsigned char>(Text[I + K]);
      if ((Next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      C = (C << 6) | (Next & 0x3F);
    }
    static const std::uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values written longer than needed, such as C0 80 for 0, and values that are no
    // character: ED A0 80 gives the surrogate D800, F4 90 80 80 gives 0x110000.
    if (C < Smallest[Extra] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
      return std::nullopt;
    }
    if (C >= 0x10000) {
      // 0x1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and lower ten DE00.
      C -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (C >> 10));
      Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Out += static_cast<char16_t>(C);
    }
    I += Extra + 1;
  }
  return Out;
}

// The messages in *Why start with a verb because the caller puts the option's name in front, as in
// "--args is not valid UTF-8".
std::optional<std::vector<std::uint8_t>> Ucs2WithNul(const std::string &Text, std::string *Why) {
  auto Wide = Utf16FromUtf8(Text);
  if (!Wide) {
    *Why = "is not valid UTF-8";
    return std::nullopt;
  }
  std::vector<std::uint8_t> Out;
  for (char16_t C : *Wide) {
    // A surrogate here is half of a character above U+FFFF, since Utf16FromUtf8 lets no lone one
    // through.
    if (C >= 0xD800 && C <= 0xDFFF) {
      *Why = "holds a character outside UCS-2";
      return std::nullopt;
    }
    // Low byte first: "A" comes out as 41 00, followed by the 00 00 of the NUL.
    Out.push_back(static_cast<std::uint8_t>(C));
    Out.push_back(static_cast<std::uint8_t>(C >> 8));
  }
  Out.push_back(0);
  Out.push_back(0);
  return Out;
}

}  // namespace devpath_tool
