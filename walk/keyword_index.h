// A compile-time index of the keywords of NodeFromTextTable, so that the text
// walker finds a keyword's row with one probe instead of comparing it with up
// to 86 rows. Every keyword of the index is made of keyword characters.
//
// The index holds the row number of each keyword, in a slot computed from the
// keyword's length and its first and last two characters; no two keywords
// share a slot. A probe compares the text with the one keyword of its slot.
#pragma once

#include "devpath/from_text/parsers.h"

// The characters a keyword is made of: letters, digits, '-' and '_'.
constexpr BOOLEAN IsKeywordCharacter(CHAR16 Ch) {
  constexpr UINT64 Low = 0x03FF200000000000;   // '-', '0' to '9'
  constexpr UINT64 High = 0x07FFFFFE87FFFFFE;  // 'A' to 'Z', '_', 'a' to 'z'
  return Ch < 128 && (((Ch < 64 ? Low : High) >> (Ch % 64)) & 1) != 0;
}

constexpr UINTN KeywordSlotCount = 512;

// The rows of NodeFromTextTable, its closing row not counted.
constexpr UINTN KeywordRowCount = 86;

struct KeywordIndex {
  UINT8 RowPlusOne[KeywordSlotCount];  // 0: no keyword has this slot
  UINT8 Length[KeywordSlotCount];      // the length of that keyword
  // By row: one more than the FixedFormId of the row's keyword, 0 when it
  // has no fixed form (devpath/from_text/parsers.h).
  UINT8 FixedFormPlusOne[KeywordRowCount];
};

// The index of NodeFromTextTable's keywords.
extern const KeywordIndex NodeFromTextIndex;

// The slot of the keyword Text[0, Length); Length is at least 2.
constexpr UINTN KeywordSlot(const CHAR16 *Text, UINTN Length) {
  return (2 * static_cast<UINTN>(Text[0]) + 8 * static_cast<UINTN>(Text[Length - 2]) +
          16 * static_cast<UINTN>(Text[Length - 1]) + Length) %
         KeywordSlotCount;
}

// TRUE when the first Length characters of A and B are equal; both hold at
// least that many and Length is at least 2. Compares whole words of four
// characters, the last one ending at the last character (overlapping the one
// before), or for two or three characters the first two and the last two.
inline BOOLEAN SameCharacters(const CHAR16 *A, const CHAR16 *B, UINTN Length) {
  if (Length < 4) {
    UINT32 FirstA, FirstB, LastA, LastB;
    __builtin_memcpy(&FirstA, A, 4);
    __builtin_memcpy(&FirstB, B, 4);
    __builtin_memcpy(&LastA, A + Length - 2, 4);
    __builtin_memcpy(&LastB, B + Length - 2, 4);
    return ((FirstA ^ FirstB) | (LastA ^ LastB)) == 0;
  }
  for (UINTN Index = 0; Index + 4 < Length; Index += 4) {
    UINT64 WordA, WordB;
    __builtin_memcpy(&WordA, A + Index, 8);
    __builtin_memcpy(&WordB, B + Index, 8);
    if (WordA != WordB) {
      return FALSE;
    }
  }
  UINT64 LastA, LastB;
  __builtin_memcpy(&LastA, A + Length - 4, 8);
  __builtin_memcpy(&LastB, B + Length - 4, 8);
  return LastA == LastB;
}

// The row of Rows (the table the index was built for) whose keyword is
// Text[0, Length), or null.
inline const NodeFromTextEntry *IndexedRow(const KeywordIndex *Index,
                                           const NodeFromTextEntry *Rows, const CHAR16 *Text,
                                           UINTN Length) {
  if (Length < 2) {
    return nullptr;
  }
  UINTN Slot = KeywordSlot(Text, Length);
  if (Index->RowPlusOne[Slot] == 0 || Index->Length[Slot] != Length) {
    return nullptr;
  }
  const NodeFromTextEntry *Row = &Rows[Index->RowPlusOne[Slot] - 1];
  return SameCharacters(Row->Keyword, Text, Length) ? Row : nullptr;
}

// The fixed form of Row, a row of NodeFromTextTable found by IndexedRow; null
// when its keyword has none.
inline const FixedNodeForm *IndexedFixedForm(const KeywordIndex *Index,
                                             const NodeFromTextEntry *Rows,
                                             const NodeFromTextEntry *Row) {
  UINT8 FormPlusOne = Index->FixedFormPlusOne[Row - Rows];
  return FormPlusOne == 0 ? nullptr : &FixedNodeForms[FormPlusOne - 1];
}
