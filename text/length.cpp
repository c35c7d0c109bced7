// Bounded length scans: the format engine and the checked scanners use them to
// refuse texts above MaxTextLength without reading past the bound.
#include "text/format.h"
#include "text/scan.h"

namespace {

// Eight characters per bound check; every character is read only after all
// before it were found non-zero, so nothing past the NUL is ever read.
template <typename Char>
inline UINTN BoundedScan(const Char *Text, UINTN Bound) {
  UINTN Length = 0;
  while (Bound - Length >= 8) {
    const Char *P = Text + Length;
    if (P[0] == 0) return Length;
    if (P[1] == 0) return Length + 1;
    if (P[2] == 0) return Length + 2;
    if (P[3] == 0) return Length + 3;
    if (P[4] == 0) return Length + 4;
    if (P[5] == 0) return Length + 5;
    if (P[6] == 0) return Length + 6;
    if (P[7] == 0) return Length + 7;
    Length += 8;
  }
  while (Length < Bound && Text[Length] != 0) {
    Length++;
  }
  return Length;
}

}  // namespace

// Reads at most Bound characters; a text with no NUL among them gives Bound.
UINTN WideLengthBounded(const CHAR16 *Text, UINTN Bound) {
  if (Text == nullptr) {
    return 0;
  }
  return BoundedScan(Text, Bound);
}

// The bound is fixed one past MaxTextLength, so a result above MaxTextLength
// means the text is too long.
UINTN AsciiLengthBounded(const CHAR8 *Text) {
  if (Text == nullptr) {
    return 0;
  }
  return BoundedScan(Text, MaxTextLength + 1);
}
