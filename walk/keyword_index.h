// A compile-time index of the keywords of NodeFromTextTable, so that the text
// walker finds a keyword's row with one probe instead of comparing it with up
// to 86 rows.
//
// The index holds the row number of each keyword, in a slot computed from the
// keyword's length and its first and last two characters; no two keywords
// share a slot. A probe gives a candidate row that the caller still compares
// with the text: any other text may land on a keyword's slot.
#pragma once

#include "devpath/from_text/parsers.h"

constexpr UINTN KeywordSlotCount = 512;

struct KeywordIndex {
  UINT8 RowPlusOne[KeywordSlotCount];  // 0: no keyword has this slot
};

// The index of NodeFromTextTable's keywords.
extern const KeywordIndex NodeFromTextIndex;

// The slot of the keyword Text[0, Length); Length is at least 2.
constexpr UINTN KeywordSlot(const CHAR16 *Text, UINTN Length) {
  return (2 * static_cast<UINTN>(Text[0]) + 8 * static_cast<UINTN>(Text[Length - 2]) +
          16 * static_cast<UINTN>(Text[Length - 1]) + Length) %
         KeywordSlotCount;
}

// The row of Rows (the table the index was built for) that the index names for
// Text[0, Length), or null. The row's keyword is not compared.
inline const NodeFromTextEntry *IndexedRow(const KeywordIndex *Index,
                                           const NodeFromTextEntry *Rows, const CHAR16 *Text,
                                           UINTN Length) {
  if (Length < 2) {
    return nullptr;
  }
  UINT8 RowPlusOne = Index->RowPlusOne[KeywordSlot(Text, Length)];
  return RowPlusOne == 0 ? nullptr : &Rows[RowPlusOne - 1];
}
