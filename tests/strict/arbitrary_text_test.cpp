// The strict reading on arbitrary text: it never crashes, points inside the
// text, and never accepts a text that the lenient reading refuses (so its
// cutting into nodes and parameters is the walker's). Random texts from the
// pieces device path texts are made of, and random edits of the realistic
// paths.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/strict/readings.h"
#include "tests/support/node_bytes.h"
#include "tests/walk/realistic_paths.h"

namespace {

const char *const Pieces[] = {
    "PciRoot", "Pci",  "HD",   "GPT",  "MBR",   "Uart", "IPv4", "IPv6", "Dns",    "AcpiAdr",
    "SAS",     "MAC",  "VenHw", "Path", "Acpi", "AcpiExp", "NVMe", "Wi-Fi", "BBS", "Sata",
    "(",       ")",    ",",    "/",    "\\",    ".",    ":",    "::",   "-",      " ",
    "\t",      "0x",   "0",    "1",    "FF",    "1FF",  "x",    "DEFAULT", "NoTopology",
    "8BE4DF61-93CA-11D2-AA0D-00E098032B8C", "192.168.0.1", "fe80::1", "001122AABBCC",
};

std::u16string RandomText(std::mt19937_64 &Random) {
  std::u16string Text;
  std::size_t Count = Random() % 24;
  for (std::size_t Index = 0; Index < Count; Index++) {
    std::uint64_t Pick = Random() % 100;
    if (Pick < 90) {
      Text += Wide(Pieces[Random() % (sizeof(Pieces) / sizeof(Pieces[0]))]);
    } else {
      Text += static_cast<char16_t>(Random() % 0x10000);  // NULs and lone surrogates too
    }
  }
  return Text;
}

std::u16string Edited(std::u16string Text, std::mt19937_64 &Random) {
  std::size_t Edits = 1 + Random() % 3;
  const std::u16string Alphabet = u"(),/\\.:-x0F9 \tZ";
  for (std::size_t Edit = 0; Edit < Edits && !Text.empty(); Edit++) {
    std::size_t At = Random() % Text.size();
    switch (Random() % 3) {
      case 0: Text.erase(At, 1); break;
      case 1: Text.insert(At, 1, Alphabet[Random() % Alphabet.size()]); break;
      default: Text[At] = Alphabet[Random() % Alphabet.size()]; break;
    }
  }
  return Text;
}

void ExpectSound(const std::u16string &Text) {
  for (TextForm Form : {TextForm::Path, TextForm::Node}) {
    const devpath_api::StrictFinding Finding = Strict(Text, Form);
    if (Finding.Refused) {
      ASSERT_LE(Finding.TextOffset, Text.size()) << Narrow(Text);
      ASSERT_FALSE(Finding.Message.empty());
      ASSERT_LE(Finding.NodeIndex, Text.size());
    } else {
      ASSERT_TRUE(LenientHex(Text, Form).has_value())
          << "accepted what the lenient reading refuses: " << Narrow(Text);
    }
  }
}

TEST(StrictReading, RandomTextsAreJudgedSoundly) {
  std::mt19937_64 Random(0x5791C7);
  for (int Iteration = 0; Iteration < 50000; Iteration++) {
    ExpectSound(RandomText(Random));
  }
}

TEST(StrictReading, EditedRealisticPathsAreJudgedSoundly) {
  std::mt19937_64 Random(0xED17);
  for (const RealisticPath &Path : RealisticPaths) {
    const std::u16string Text = Wide(Path.Text);
    for (int Iteration = 0; Iteration < 5000; Iteration++) {
      ExpectSound(Edited(Text, Random));
    }
  }
}

TEST(StrictReading, NullAndEmptyTexts) {
  EXPECT_FALSE(devpath_api::CheckStrict(nullptr, 0, true).Refused);
  EXPECT_FALSE(devpath_api::CheckStrict(u"", 0, true).Refused);  // the empty path
  EXPECT_TRUE(devpath_api::CheckStrict(u"", 0, false).Refused);  // an empty file path node
  // The text ends at its first NUL, as the walkers read it.
  const std::u16string Cut(u"Pci(0x1,0x2)\0garbage", 20);
  EXPECT_FALSE(devpath_api::CheckStrict(Cut.data(), Cut.size(), true).Refused);
}

}  // namespace
