#include "api/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "api/allocator.h"

namespace devpath_api {
namespace {

bool IsHighSurrogate(std::uint32_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Widens the ASCII bytes at the front of Text[0, Length) into Out; returns how
// many there were. Device path texts are nearly all ASCII, so this does most
// of the work 16 bytes at a time.
std::size_t WidenAscii(const unsigned char *Text, std::size_t Length, CHAR16 *Out) {
  std::size_t I = 0;
#if defined(__SSE2__)
  const __m128i Zero = _mm_setzero_si128();
  for (; I + 16 <= Length; I += 16) {
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Text + I));
    if (_mm_movemask_epi8(Bytes) != 0) {
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I), _mm_unpacklo_epi8(Bytes, Zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I + 8), _mm_unpackhi_epi8(Bytes, Zero));
  }
#endif
  for (; I < Length && Text[I] < 0x80; I++) {
    Out[I] = Text[I];
  }
  return I;
}

// Narrows the ASCII code units at the front of Wide[0, Units) into Out and
// returns how many there were. Out may be Wide itself: each group of units is
// loaded before its bytes are stored, and byte I never lies past unit I.
std::size_t NarrowAscii(const CHAR16 *Wide, std::size_t Units, char *Out) {
  std::size_t I = 0;
#if defined(__SSE2__)
  const __m128i High = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i Zero = _mm_setzero_si128();
  for (; I + 16 <= Units; I += 16) {
    const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Wide + I));
    const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Wide + I + 8));
    const __m128i NonAscii = _mm_and_si128(_mm_or_si128(A, B), High);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(NonAscii, Zero)) != 0xFFFF) {
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I), _mm_packus_epi16(A, B));
  }
#endif
  for (; I < Units && Wide[I] < 0x80; I++) {
    Out[I] = static_cast<char>(Wide[I]);
  }
  return I;
}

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

// The UTF-8 length of Wide[0, Units); *Grows is true when some character takes
// more bytes in UTF-8 than in UTF-16.
std::size_t Utf8Size(const CHAR16 *Wide, std::size_t Units, bool *Grows) {
  std::size_t Size = 0;
  bool Longer = false;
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
      Size += 3;  // the rest of the BMP, U+FFFD for an unpaired surrogate included
      Longer = true;
    }
  }
  *Grows = Longer;
  return Size;
}

// Writes the UTF-8 form of Wide[0, Units) and a NUL at Out. Out may be Wide
// itself when no character grows: each character's code units are read before
// its bytes are written, and the bytes never pass the units read.
void EncodeUtf8(const CHAR16 *Wide, std::size_t Units, char *Out) {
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
}

}  // namespace

TextStatus WideFromUtf8(const char *Text, CHAR16 **Wide, std::size_t *Units,
                        std::size_t *BadCharacter) {
  *Wide = nullptr;
  *Units = 0;
  *BadCharacter = 0;
  const unsigned char *Bytes = reinterpret_cast<const unsigned char *>(Text);
  const std::size_t Length = std::strlen(Text);
  // Every byte gives at most one code unit (four bytes give a surrogate pair).
  CHAR16 *Out = static_cast<CHAR16 *>(Allocate((Length + 1) * sizeof(CHAR16)));
  if (Out == nullptr) {
    return TextStatus::NoMemory;
  }
  std::size_t Index = WidenAscii(Bytes, Length, Out);
  std::size_t Written = Index;
  std::size_t Characters = Index;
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
  bool Grows = false;
  const std::size_t Size = Utf8Size(Wide, Units, &Grows);
  char *Out = static_cast<char *>(Allocate(Size + 1));
  if (Out == nullptr) {
    return TextStatus::NoMemory;
  }
  EncodeUtf8(Wide, Units, Out);
  *Text = Out;
  if (Bytes != nullptr) {
    *Bytes = Size;
  }
  return TextStatus::Ok;
}

TextStatus Utf8FromWideBlock(CHAR16 *Wide, std::size_t Units, char **Text, bool *Reused) {
  *Text = nullptr;
  *Reused = false;
  char *Narrow = reinterpret_cast<char *>(Wide);
  // The ASCII front is narrowed in place at once: it is the front of the text
  // whichever block ends up holding it, and the units after it are untouched.
  const std::size_t Front = NarrowAscii(Wide, Units, Narrow);
  bool Grows = false;
  const std::size_t RestSize = Utf8Size(Wide + Front, Units - Front, &Grows);
  if (!Grows) {
    EncodeUtf8(Wide + Front, Units - Front, Narrow + Front);
    *Text = Narrow;
    *Reused = true;
    return TextStatus::Ok;
  }
  char *Out = static_cast<char *>(Allocate(Front + RestSize + 1));
  if (Out == nullptr) {
    return TextStatus::NoMemory;
  }
  std::memcpy(Out, Narrow, Front);
  EncodeUtf8(Wide + Front, Units - Front, Out + Front);
  *Text = Out;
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
