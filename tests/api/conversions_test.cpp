// The C API's conversions both ways, on whole paths and single nodes, with
// each to-text flag and with text beyond ASCII.
#include <gtest/gtest.h>

#include "tests/api/api_support.h"
#include "tests/walk/realistic_paths.h"

namespace {

using namespace api_test;

TEST(DevpathApi, RealisticPathsConvertBothWays) {
  for (const RealisticPath &Path : RealisticPaths) {
    SCOPED_TRACE(Path.Name);
    const Bytes Binary = FromHex(Path.Hex);
    const BinaryResult Read = FromText(Path.Text, 0);
    ASSERT_EQ(Read.Status, DEVPATH_OK) << Read.Error.message;
    EXPECT_EQ(Read.Hex, ToHex(Binary.data(), Binary.size()));
    EXPECT_EQ(Read.Size, Binary.size());
    EXPECT_EQ(Read.Error.status, DEVPATH_OK);
    EXPECT_STREQ(Read.Error.message, "");
    const TextResult Written = ToText(Binary, DEVPATH_SHORTCUTS);
    ASSERT_EQ(Written.Status, DEVPATH_OK) << Written.Error.message;
    EXPECT_EQ(Written.Text, Path.Text);
  }
}

TEST(DevpathApi, FlagsChooseTheForms) {
  const struct {
    const char *Hex;
    unsigned Flags;
    bool Node;
    const char *Text;
  } Cases[] = {
      {"030A1400 6560A6DF19B4D3119A2D0090273FC14D 7FFF0400", 0, false,
       "VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14D)"},
      {"030A1400 6560A6DF19B4D3119A2D0090273FC14D 7FFF0400", DEVPATH_SHORTCUTS, false, "VenVt100()"},
      {"030A1400 6560A6DF19B4D3119A2D0090273FC14D", DEVPATH_DISPLAY_ONLY, true,
       "VenMsg(DFA66065-B419-11D3-9A2D-0090273FC14D)"},
      {"04021800 01000000 1000000000000000 2000000000000000", 0, true, "CDROM(0x1,0x10,0x20)"},
      {"04021800 01000000 1000000000000000 2000000000000000", DEVPATH_DISPLAY_ONLY, true, "CDROM(0x1)"},
      {"04021800 01000000 1000000000000000 2000000000000000 7FFF0400",
       DEVPATH_DISPLAY_ONLY | DEVPATH_SHORTCUTS, false, "CDROM(0x1)"},
      {"030C1B00 C0A80002 C0A80001 0000 0000 0600 01 00000000 FFFFFF00", DEVPATH_DISPLAY_ONLY, true,
       "IPv4(192.168.0.1)"},
      // The node call ignores what follows the node's Length.
      {"01010600 001F 7FFF0400", 0, true, "Pci(0x1F,0x0)"},
      {"01010600 001F 01", 0, true, "Pci(0x1F,0x0)"},
      {"7F010400", 0, true, ","},
      {"02010C00 D041030A 00000000 7F010400 01010600 0001 7FFF0400", 0, false,
       "PciRoot(0x0),Pci(0x1,0x0)"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const TextResult R = ToText(FromHex(Case.Hex), Case.Flags, Case.Node);
    ASSERT_EQ(R.Status, DEVPATH_OK) << R.Error.message;
    EXPECT_EQ(R.Text, Case.Text);
  }
}

TEST(DevpathApi, NodeTextsGiveOneNode) {
  const struct {
    const char *Text;
    const char *Hex;
  } Cases[] = {
      {"Pci(0x1F,0x2)", "01010600021F"},
      {",", "7F010400"},
      {"CDROM(0x1,0x10,0x20)", "040218000100000010000000000000002000000000000000"},
      // No separators are looked for in one node's text: this is a file path.
      {"a/b", "0404 0C00 61002F0062000000"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const BinaryResult R = FromText(Case.Text, 0, true);
    ASSERT_EQ(R.Status, DEVPATH_OK) << R.Error.message;
    const Bytes Expected = FromHex(Case.Hex);
    EXPECT_EQ(R.Hex, ToHex(Expected.data(), Expected.size()));
  }
}

// UTF-8 of two, three and four bytes becomes UTF-16 (a surrogate pair for the
// last) in a file path node, and comes back the same.
TEST(DevpathApi, TextBeyondAsciiRoundTrips) {
  const struct {
    const char *Text;
    const char *Hex;
  } Cases[] = {
      {"\\é", "0404 0A00 5C00 E900 0000 7FFF0400"},
      {"\\€", "0404 0A00 5C00 AC20 0000 7FFF0400"},
      {"\\😀", "0404 0C00 5C00 3DD8 00DE 0000 7FFF0400"},
      {"Pci(0x1,0x0)/\\EFI\\Ω😀x.efi",
       "01010600 0001 0404 2000 5C00 4500 4600 4900 5C00 A903 3DD8 00DE 7800 2E00 6500 6600 6900 0000"
       " 7FFF0400"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const BinaryResult Read = FromText(Case.Text, 0);
    ASSERT_EQ(Read.Status, DEVPATH_OK) << Read.Error.message;
    const Bytes Expected = FromHex(Case.Hex);
    EXPECT_EQ(Read.Hex, ToHex(Expected.data(), Expected.size()));
    const TextResult Written = ToText(Expected, 0);
    ASSERT_EQ(Written.Status, DEVPATH_OK) << Written.Error.message;
    EXPECT_EQ(Written.Text, Case.Text);
  }
}

// The text is converted 16 characters at a time while it is ASCII: a
// character beyond it at, just before or just after a group's edge, after a
// long ASCII front, comes out right both ways.
TEST(DevpathApi, CharactersBeyondAsciiAtEveryPlace) {
  const char *const Tails[] = {"", "é", "€", "😀", "é€😀x", "ééé", "€€"};
  for (const std::size_t Front : {0, 1, 14, 15, 16, 17, 30, 31, 32, 33, 47, 48, 100}) {
    for (const char *Tail : Tails) {
      std::string Text(1, '\\');
      Text.append(Front, 'a').append(Tail).append(20, 'b');
      SCOPED_TRACE(Text);
      const BinaryResult Read = FromText(Text, 0);
      ASSERT_EQ(Read.Status, DEVPATH_OK) << Read.Error.message;
      const TextResult Written = ToText(FromHex(Read.Hex.c_str()), 0);
      ASSERT_EQ(Written.Status, DEVPATH_OK) << Written.Error.message;
      EXPECT_EQ(Written.Text, Text);
    }
  }
}

// A file path node may hold any code units; one that UTF-8 cannot carry (an
// unpaired surrogate) is written as U+FFFD, so the text is always UTF-8.
TEST(DevpathApi, UnpairedSurrogatesBecomeReplacementCharacters) {
  const struct {
    const char *What;
    const char *Hex;
    const char *Text;
  } Cases[] = {
      {"lone high", "0404 0A00 4100 3DD8 0000 7FFF0400", "A\xEF\xBF\xBD"},
      {"lone low", "0404 0A00 00DE 4100 0000 7FFF0400", "\xEF\xBF\xBD" "A"},
      {"high high low", "0404 0C00 3DD8 3DD8 00DE 0000 7FFF0400", "\xEF\xBF\xBD😀"},
      {"low high", "0404 0A00 00DE 3DD8 0000 7FFF0400", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TextResult R = ToText(FromHex(Case.Hex), 0);
    ASSERT_EQ(R.Status, DEVPATH_OK) << R.Error.message;
    EXPECT_EQ(R.Text, Case.Text);
  }
}

// The same after an ASCII front longer than a group of 16.
TEST(DevpathApi, UnpairedSurrogateAfterALongAsciiFront) {
  Bytes Node = {0x04, 0x04, 0, 0};
  std::string Expected;
  for (int I = 0; I < 40; I++) {
    Node.push_back('a');
    Node.push_back(0);
    Expected += 'a';
  }
  for (const std::uint8_t Byte : {0x3D, 0xD8, 0x42, 0x00, 0x00, 0x00}) {
    Node.push_back(Byte);
  }
  Expected += "\xEF\xBF\xBD" "B";
  Node[2] = static_cast<std::uint8_t>(Node.size());
  const TextResult R = ToText(Node, 0, true);
  ASSERT_EQ(R.Status, DEVPATH_OK) << R.Error.message;
  EXPECT_EQ(R.Text, Expected);
}

TEST(DevpathApi, VersionIsTheProjectVersion) {
  EXPECT_STREQ(devpath_version(), NOTIFIER_VERSION);
  EXPECT_EQ(devpath_version(), devpath_version());
}

}  // namespace
