// The flag contract of the to-text handlers, one sample node per table row:
// only AcpiEx, Ata, IPv4, IPv6, CDROM and BBS read DisplayOnly, only the
// messaging vendor node reads AllowShortcuts, and any non-zero flag byte counts
// as TRUE.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devpath/to_text/handlers.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/flag_text_case.h"

namespace {

// The handler's text for Node with the two flag bytes passed exactly as given.
std::optional<std::string> TextWithFlagBytes(const Bytes &Node, BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts) {
  // Taking BOOLEAN rather than bool keeps a byte such as 0x80 as it is; a bool parameter would
  // turn it into 1 before the handler saw it.
  return RunHandler(Node, DisplayOnly, AllowShortcuts).Text;
}

// BodyHex holds only what follows the node header. In the table, adjacent string literals are
// joined before any + is applied, so the gaps inside a body just mark field boundaries and add no
// bytes.
Bytes N(std::uint8_t Type, std::uint8_t SubType, const std::string &BodyHex) {
  return MakeNode(Type, SubType, HexBytes(BodyHex));
}

// Count is in bytes, each written as two hex digits: Zeros(8) gives sixteen '0' characters.
std::string Zeros(std::size_t Count) { return std::string(2 * Count, '0'); }

// No terminator is added, so a row whose string needs a NUL appends "00" itself, as the "BootDisk"
// row does.
std::string AsciiHex(const std::string &Text) { return HexString(Bytes(Text.begin(), Text.end())); }

// Shared by the hardware, messaging and media vendor rows. With the same GUID in all three, only
// the messaging text may change with AllowShortcuts.
const std::string Vt100 = GuidHex("DFA66065-B419-11D3-9A2D-0090273FC14D");
const std::string Sample = GuidHex("8BE4DF61-93CA-11D2-AA0D-00E098032B8C");
const std::string VirtualDisk = GuidHex("77AB535A-45FC-624B-5560-F7B281D1F96E");

// A sample node and the flags its handler is expected to read. No row sets both flags, and the
// expected text in the flag test relies on that.
struct FlagContractCase {
  Bytes Node;
  bool ReadsDisplayOnly;
  bool ReadsAllowShortcuts;
};

// One node for each of the 49 rows. Nodes of handlers that read a flag are
// chosen so that the flag changes their text.
const std::vector<FlagContractCase> &Cases() {
  // Built on the first call, from inside a running test, when the GUID strings above are already
  // initialized.
  static const std::vector<FlagContractCase> Table = {
      {N(0x01, 0x01, "021F"), false, false},
      {N(0x01, 0x02, "05"), false, false},
      {N(0x01, 0x03, "0B000000" "0010000000000000" "FFFFFFFFFFFFFFFF"), false, false},
      {N(0x01, 0x04, Vt100 + "0AFF"), false, false},  // hardware vendor: never a shortcut
      {N(0x01, 0x05, "01000000"), false, false},
      {N(0x01, 0x06, "01" "A20C000000000000"), false, false},
      {N(0x02, 0x01, "D041030A" "01000000"), false, false},
      {N(0x02, 0x02, "D041030A" "01000000" "00000000" "000000"), true, false},
      {N(0x02, 0x03, "00010180"), false, false},
      {N(0x03, 0x01, "01" "00" "0000"), true, false},
      {N(0x03, 0x02, "0100" "0200"), false, false},
      {N(0x03, 0x03, "00000000" "0807060504030201" "0100000000000000"), false, false},
      {N(0x03, 0x15, "00000000" "1020304050607A8B" + Zeros(8)), false, false},
      {N(0x03, 0x16, "1122334455667788" + Zeros(8) + "5203" "0100"), false, false},
      {N(0x03, 0x17, "01000000" "0102030405060708"), false, false},
      {N(0x03, 0x19, "0102"), false, false},
      {N(0x03, 0x1A, "05"), false, false},
      {N(0x03, 0x1D, "05"), false, false},
      {N(0x03, 0x04, "00000000" "CDAB341200000000"), false, false},
      {N(0x03, 0x05, "0102"), false, false},
      {N(0x03, 0x10, "0000" "3412" "7856" "41004200"), false, false},
      {N(0x03, 0x11, "05"), false, false},
      {N(0x03, 0x0F, "3412" "7856" "030102"), false, false},
      {N(0x03, 0x12, "0000" "FFFF" "0000"), false, false},
      {N(0x03, 0x06, "78563412"), false, false},
      {N(0x03, 0x0B, "001122AABBCC" + Zeros(26) + "01"), false, false},
      {N(0x03, 0x0C, "C0A8000A" "C0A80001" "00000000" "0600" "01" "C0A800FE" "FFFFFF00"), true, false},
      {N(0x03, 0x0D, Zeros(16) + Zeros(16) + "00000000" "1100" "01" "40" + Zeros(16)), true, false},
      {N(0x03, 0x09, "01000000" + Sample + "8877665544332211" + Zeros(8) + Zeros(8)), false, false},
      {N(0x03, 0x0E, "00000000" "00C2010000000000" "080101"), false, false},
      {N(0x03, 0x0A, Vt100), false, true},
      {N(0x03, 0x13, "0000" "0A00" + Zeros(8) + "0100" + AsciiHex("t") + "00"), false, false},
      {N(0x03, 0x14, "6400"), false, false},
      {N(0x03, 0x1F, "00" "0A000001" + Zeros(12)), false, false},
      {N(0x03, 0x18, AsciiHex("http://a/b")), false, false},
      {N(0x03, 0x1B, "010203040506"), false, false},
      {N(0x03, 0x1C, AsciiHex("HomeNet") + Zeros(25)), false, false},
      {N(0x03, 0x1E, "010203040506" "01"), false, false},
      {N(0x04, 0x01, "01000000" "0008000000000000" "0000100000000000" "78563412" + Zeros(12) + "0101"), false, false},
      {N(0x04, 0x02, "01000000" "2000000000000000" "0004000000000000"), true, false},
      {N(0x04, 0x03, Vt100 + "0AFF"), false, false},  // media vendor: never a shortcut
      {N(0x04, 0x05, Sample), false, false},
      {N(0x04, 0x04, "5C00450046004900" "0000"), false, false},
      {N(0x04, 0x07, Sample), false, false},
      {N(0x04, 0x06, Sample), false, false},
      {N(0x04, 0x08, Zeros(4) + Zeros(8) + "FF01000000000000"), false, false},
      {N(0x04, 0x09, "0000001000000000" "FFFFFF1000000000" + VirtualDisk + "0000"), false, false},
      {N(0x05, 0x01, "0200" "0000" + AsciiHex("BootDisk") + "00"), true, false},
      {N(0x7F, 0x01, ""), false, false},
  };
  return Table;
}

TEST(NodeToTextFlags, CoverEveryRowOfTheTable) {
  // The set drops duplicates, so a size of 49 means 49 different type and subtype pairs, not just
  // 49 samples. The loop then requires a sample for each handler row, up to the entry with a null
  // Handler. A new handler row therefore needs a sample here and a higher count.
  std::set<std::pair<int, int>> Rows;
  for (const FlagContractCase &Case : Cases()) {
    Rows.insert({Case.Node[0], Case.Node[1]});
  }
  EXPECT_EQ(Rows.size(), 49u);
  for (const NodeToTextEntry *Row = NodeToTextTable; Row->Handler != nullptr; Row++) {
    EXPECT_EQ(Rows.count({Row->Type, Row->SubType}), 1u) << int(Row->Type) << "," << int(Row->SubType);
  }
}

// A flag that a handler does not read leaves its text unchanged; a flag that it
// reads changes the sample's text. Any non-zero byte gives the TRUE text.
TEST(NodeToTextFlags, OnlyTheListedHandlersReadAFlagAndAnyNonZeroByteIsTrue) {
  // 0x02 and 0x80 have bit 0 clear, and 0xFF is not equal to TRUE, so a handler that tests one bit
  // or compares with TRUE gives the wrong text for at least one of them.
  const BOOLEAN TrueBytes[] = {1, 0x02, 0x80, 0xFF};
  for (const FlagContractCase &Case : Cases()) {
    SCOPED_TRACE(HexString(Case.Node));
    const std::optional<std::string> Plain = TextWithFlagBytes(Case.Node, FALSE, FALSE);
    const std::optional<std::string> Display = TextWithFlagBytes(Case.Node, TRUE, FALSE);
    const std::optional<std::string> Shortcuts = TextWithFlagBytes(Case.Node, FALSE, TRUE);
    // The texts are dereferenced from here on, so a missing one ends the whole test.
    ASSERT_TRUE(Plain && Display && Shortcuts);
    // Checked in both directions: a row marked false must keep its text, and a row marked true
    // must change it, which keeps the sample meaningful.
    EXPECT_EQ(*Display != *Plain, Case.ReadsDisplayOnly) << *Plain << " / " << *Display;
    EXPECT_EQ(*Shortcuts != *Plain, Case.ReadsAllowShortcuts) << *Plain << " / " << *Shortcuts;
    // The cast gives the list a single element type, which its deduction requires. Five values for
    // each flag make 25 pairs per node.
    for (BOOLEAN D : {static_cast<BOOLEAN>(FALSE), TrueBytes[0], TrueBytes[1], TrueBytes[2], TrueBytes[3]}) {
      for (BOOLEAN S : {static_cast<BOOLEAN>(FALSE), TrueBytes[0], TrueBytes[1], TrueBytes[2], TrueBytes[3]}) {
        SCOPED_TRACE("flag bytes " + std::to_string(D) + "," + std::to_string(S));
        // For the messaging vendor node with D = 0x80 and S = 0x02, ReadsDisplayOnly is false, so
        // the choice falls through to S and gives the shortcut text. With S = 0 it would be the
        // plain text.
        const std::string &Expected =
            D != 0 && Case.ReadsDisplayOnly ? *Display : S != 0 && Case.ReadsAllowShortcuts ? *Shortcuts : *Plain;
        // An empty optional never equals a string, so a run without text fails here without being
        // dereferenced.
        EXPECT_EQ(TextWithFlagBytes(Case.Node, D, S), Expected);
      }
    }
  }
}

}  // namespace
