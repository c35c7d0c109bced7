// The keyword index of the host build's table: every keyword finds its own
// row, and no other text finds one.
#include <gtest/gtest.h>

#include <string>

#include "devpath/from_text/parsers.h"
#include "tests/support/node_bytes.h"
#include "walk/keyword_index.h"

namespace {

const NodeFromTextEntry *Probe(const std::u16string &Text) {
  return IndexedRow(&NodeFromTextIndex, NodeFromTextTable, Text.data(), Text.size());
}

TEST(KeywordIndex, FindsEveryRowOfTheTableAtItsPlace) {
  std::size_t Rows = 0;
  for (const NodeFromTextEntry *Row = NodeFromTextTable; Row->Keyword != nullptr; Row++, Rows++) {
    const std::u16string Keyword = Row->Keyword;
    SCOPED_TRACE(Narrow(Row->Keyword));
    EXPECT_EQ(Probe(Keyword), Row);
    for (CHAR16 Ch : Keyword) EXPECT_TRUE(IsKeywordCharacter(Ch));
  }
  EXPECT_EQ(Rows, 86u);
}

TEST(KeywordIndex, FindsNoOtherText) {
  const char *const Cases[] = {
      "",  "P", "H",                       // shorter than any keyword
      "Pcie", "AcpiE", "Fibr", "UartFlow",  // the start of a keyword
      "PciRoot0", "FvFiles", "SataX",       // a keyword and more
      "pci", "PCI", "sata", "hd", "Hd",     // another case
      "Pxi", "Sbta", "Uzi", "Wi_Fi",        // one character different
      "Foo", "file", "EFI", "BOOTX64",
      // A last character 32 codes away lands in the keyword's slot.
      "PcI", "USb", "HardwarePatH",
  };
  for (const char *Text : Cases) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(Probe(Utf16(Text)), nullptr);
  }
}

// Texts of a keyword's length that land on its slot but differ from it: the
// probe compares every character, at even and odd positions.
TEST(KeywordIndex, ComparesTheWholeKeywordInItsSlot) {
  for (const NodeFromTextEntry *Row = NodeFromTextTable; Row->Keyword != nullptr; Row++) {
    const std::u16string Keyword = Row->Keyword;
    // The slot reads the first and last two characters; change one between.
    for (std::size_t At = 1; At + 2 < Keyword.size(); At++) {
      std::u16string Other = Keyword;
      Other[At] = Other[At] == u'Q' ? u'R' : u'Q';
      SCOPED_TRACE(Narrow(Other.c_str()));
      ASSERT_EQ(KeywordSlot(Other.data(), Other.size()), KeywordSlot(Keyword.data(), Keyword.size()));
      EXPECT_EQ(Probe(Other), nullptr);
    }
  }
}

// The same for every position, the ones the slot reads included: a character
// moved by 32, 64, 128 or 256 codes can keep the slot, and at every position
// of every keyword one of these does. Covers the two- and three-character
// keywords, whose comparison reads the first and the last two characters.
TEST(KeywordIndex, ComparesEveryPositionOfEveryLength) {
  for (const NodeFromTextEntry *Row = NodeFromTextTable; Row->Keyword != nullptr; Row++) {
    const std::u16string Keyword = Row->Keyword;
    const UINTN Slot = KeywordSlot(Keyword.data(), Keyword.size());
    for (std::size_t At = 0; At < Keyword.size(); At++) {
      bool SameSlot = false;
      for (CHAR16 Delta : {32, 64, 128, 256}) {
        std::u16string Other = Keyword;
        Other[At] = static_cast<CHAR16>(Other[At] + Delta);
        if (KeywordSlot(Other.data(), Other.size()) != Slot) {
          continue;
        }
        SameSlot = true;
        SCOPED_TRACE(Narrow(Row->Keyword) + " changed at " + std::to_string(At));
        EXPECT_EQ(Probe(Other), nullptr);
      }
      EXPECT_TRUE(SameSlot) << Narrow(Row->Keyword) << " at " << At;
    }
  }
}

TEST(KeywordIndex, KeywordCharacters) {
  const struct {
    CHAR16 Ch;
    bool Expected;
  } Cases[] = {
      {u'A', true},  {u'Z', true},  {u'a', true},  {u'z', true},  {u'0', true}, {u'9', true},
      {u'-', true},  {u'_', true},
      {u'@', false}, {u'[', false}, {u'`', false}, {u'{', false}, {u'/', false}, {u':', false},
      {u'(', false}, {u',', false}, {u'.', false}, {u' ', false}, {0, false},
      {u'\u00C0', false}, {u'\u0141', false},  // letters outside ASCII
      {static_cast<CHAR16>(u'A' + 128), false}, {static_cast<CHAR16>(u'a' + 0x100), false},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(static_cast<unsigned>(Case.Ch));
    EXPECT_EQ(IsKeywordCharacter(Case.Ch) != 0, Case.Expected);
  }
}

}  // namespace
