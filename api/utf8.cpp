#include "api/utf8.h"

#include <cstdint>
#include <cstring>

#include "api/allocator.h"

namespace devpath_api {
namespace {

bool IsHighSurrogate(std::uint32_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// The code point at Text[*Index] and its length, or false when the sequence
// there is not well-formed UTF-8.
bool DecodeOne(const unsigned char *Text, std::size_t *Index, std::uint32_t *Point) {
  const unsigned char Lead = Text[*Index];
  std::uint32_t C;
  std::size_t Extra;
  std::uint32_t Smallest;
  if (Lead < 0x80) {
    *Point = Lead;
    *Index += 1;
    return true;
  } else if ((Lead & 0xE0) == 0xC0) {
    C = Lead & 0x1F;
    Extra = 1;
    Smallest = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    C = Lead & 0x0F;
    Extra = 2;
    Smallest = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    C = Lead & 0x07;
    Extra = 3;
    Smallest = 0x10000;
  } else {
    return false;
  }
  // The NUL terminator is not a continuation byte, so the loop stops at it.
  for (std::size_t K = 1; K <= Extra; K++) {
    const unsigned char Next = Text[*Index + K];
    if ((Next & 0xC0) != 0x80) {
      return false;
    }
    C = (C << 6) | (Next & 0x3F);
  }
  if (C < Smallest || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    return false;
  }
  *Point = C;
  *Index += Extra + 1;
  return true;
}

}  // namespace

TextStatus WideFromUtf8(const char *Text, CHAR16 **Wide, std::size_t *Units,
                        std::size_t *BadCharacter) {
  *Wide = nullptr;
  *Units = 0;
  *BadCharacter = 0;
  const unsigned char *Bytes = reinterpret_cast<const unsigned char *>(Text);
  const std::size_t Length = std::strlen(Text);
  // A UTF-8 sequence of n bytes is at most n/2 code units (4 bytes: a pair).
  CHAR16 *Out = static_cast<CHAR16 *>(Allocate((Length + 1) * sizeof(CHAR16)));
  if (Out == nullptr) {
    return TextStatus::NoMemory;
  }
  std::size_t Index = 0;
  std::size_t Written = 0;
  std::size_t Characters = 0;
  while (Index < Length) {
    if (Bytes[Index] < 0x80) {
      Out[Written++] = Bytes[Index++];
      Characters++;
      continue;
    }
    std::uint32_t Point;
    if (!DecodeOne(Bytes, &Index, &Point)) {
      Release(Out);
      *BadCharacter = Characters;
      return TextStatus::Invalid;
    }
    if (Point >= 0x10000) {
      Point -= 0x10000;
      Out[Written++] = static_cast<CHAR16>(0xD800 + (Point >> 10));
      Out[Written++] = static_cast<CHAR16>(0xDC00 + (Point & 0x3FF));
    } else {
      Out[Written++] = static_cast<CHAR16>(Point);
    }
    Characters++;
  }
  Out[Written] = 0;
  *Wide = Out;
  *Units = Written;
  return TextStatus::Ok;
}

TextStatus Utf8FromWide(const CHAR16 *Wide, std::size_t Units, char **Text, std::size_t *Bytes) {
  *Text = nullptr;
  std::size_t Size = 0;
  for (std::size_t I = 0; I < Units; I++) {
    const std::uint32_t C = Wide[I];
    if (C < 0x80) {
      Size += 1;
    } else if (C < 0x800) {
      Size += 2;
    } else if (IsHighSurrogate(C) && I + 1 < Units && IsLowSurrogate(Wide[I + 1])) {
      Size += 4;
      I++;
    } else {
      Size += 3;  // the BMP, U+FFFD for an unpaired surrogate included
    }
  }
  char *Out = static_cast<char *>(Allocate(Size + 1));
  if (Out == nullptr) {
    return TextStatus::NoMemory;
  }
  std::size_t At = 0;
  for (std::size_t I = 0; I < Units; I++) {
    std::uint32_t C = Wide[I];
    if (C < 0x80) {
      Out[At++] = static_cast<char>(C);
      continue;
    }
    if (IsHighSurrogate(C) && I + 1 < Units && IsLowSurrogate(Wide[I + 1])) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Wide[I + 1] - 0xDC00u);
      I++;
    } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
      C = 0xFFFD;
    }
    if (C < 0x800) {
      Out[At++] = static_cast<char>(0xC0 | (C >> 6));
      Out[At++] = static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Out[At++] = static_cast<char>(0xE0 | (C >> 12));
      Out[At++] = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out[At++] = static_cast<char>(0x80 | (C & 0x3F));
    } else {
      Out[At++] = static_cast<char>(0xF0 | (C >> 18));
      Out[At++] = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      Out[At++] = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      Out[At++] = static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  Out[At] = 0;
  *Text = Out;
  if (Bytes != nullptr) {
    *Bytes = At;
  }
  return TextStatus::Ok;
}

std::size_t CodePoints(const CHAR16 *Wide, std::size_t Units) {
  std::size_t Count = 0;
  for (std::size_t I = 0; I < Units; I++) {
    const bool Trailing = IsLowSurrogate(Wide[I]) && I > 0 && IsHighSurrogate(Wide[I - 1]);
    if (!Trailing) {
      Count++;
    }
  }
  return Count;
}

}  // namespace devpath_api
