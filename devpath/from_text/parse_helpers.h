// Small helpers shared by the from-text parsers.
#pragma once

#include "devpath/node.h"
#include "notifier/pool.h"
#include "text/scan.h"

// Characters of Text counted up to a bound past which no node could hold
// them: every node whose Length grows with a parameter needs at least one
// byte per two characters, so a count of ParamLengthBound already means
// "longer than any node". Reads at most ParamLengthBound characters.
constexpr UINTN ParamLengthBound = 2 * MaxNodeLength + 2;
inline UINTN ParamLength(const CHAR16 *Text) { return WideLengthBounded(Text, ParamLengthBound); }

// Whole-string, case-sensitive comparison of a parameter with a word.
inline bool WordEquals(const CHAR16 *Text, const CHAR16 *Word) {
  UINTN I = 0;
  while (Text[I] != u'\0' && Text[I] == Word[I]) {
    I++;
  }
  return Text[I] == Word[I];
}

// Stores a GUID in its 16-byte little-endian mixed layout at any address.
// On these little-endian targets that layout is the structure's own bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a GUID's fields are stored as in memory");
static_assert(sizeof(EFI_GUID) == 16, "a GUID is 16 bytes");
inline void WriteGuid(VOID *Base, UINTN Offset, const EFI_GUID &Guid) {
  __builtin_memcpy(static_cast<UINT8 *>(Base) + Offset, &Guid, 16);
}

// Parses Text as a GUID into the 16 bytes at Offset; malformed text leaves them
// as they are (zero in a new node).
inline void ParseGuidInto(VOID *Node, UINTN Offset, const CHAR16 *Text) {
  EFI_GUID Guid;
  if (ParseGuidText(Text, &Guid) == EFI_SUCCESS) {
    WriteGuid(Node, Offset, Guid);
  }
}

// Stores Value most significant byte first, the digit order of its text.
inline void WriteU64BigEndian(VOID *Base, UINTN Offset, UINT64 Value) {
  for (UINTN I = 0; I < 8; I++) {
    WriteU8(Base, Offset + I, static_cast<UINT8>(Value >> (56 - 8 * I)));
  }
}
