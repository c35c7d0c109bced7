// ParseGuidText against the system's uuid_parse over a generated corpus.
// uuid_parse gives the 16 bytes in text order (big-endian numbers); our
// Data1, Data2 and Data3 are little-endian numbers, so the comparison is by
// value. The one documented difference: text after the 36th character, which
// we ignore and the peer refuses.
#include <uuid/uuid.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "tests/text_scan/differential.h"
#include "tests/text_scan/scan_text.h"
#include "text/scan.h"

namespace {

using Bytes = std::array<UINT8, 16>;  // in text order

// Reads Text with ParseGuidText and lays the fields out in text order, so the result compares
// directly with Peer's; a refusal becomes nullopt.
std::optional<Bytes> Ours(const std::string &Text) {
  const WideText Wide = WideText::FromAscii(Text);
  EFI_GUID Guid;
  if (ParseGuidText(Wide.Get(), &Guid) != EFI_SUCCESS) {
    return std::nullopt;
  }
  // Shifting takes the most significant byte first whatever the host's byte order: Data1
  // 0x00112233 gives 00 11 22 33. Data4 is already bytes and is copied as it stands.
  const Bytes Out = {static_cast<UINT8>(Guid.Data1 >> 24), static_cast<UINT8>(Guid.Data1 >> 16),
                     static_cast<UINT8>(Guid.Data1 >> 8),  static_cast<UINT8>(Guid.Data1),
                     static_cast<UINT8>(Guid.Data2 >> 8),  static_cast<UINT8>(Guid.Data2),
                     static_cast<UINT8>(Guid.Data3 >> 8),  static_cast<UINT8>(Guid.Data3),
                     Guid.Data4[0], Guid.Data4[1], Guid.Data4[2], Guid.Data4[3],
                     Guid.Data4[4], Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]};
  return Out;
}

std::optional<Bytes> Peer(const std::string &Text) {
  uuid_t Parsed;
  if (uuid_parse(Text.c_str(), Parsed) != 0) {
    return std::nullopt;
  }
  Bytes Out;
  std::memcpy(Out.data(), Parsed, 16);
  return Out;
}

// Names the documented difference, or returns an empty string when it does not apply. The peer
// rereads just the first 36 characters and must get the same bytes, so a wrong value from our side
// is not excused by trailing text.
std::string Classify(const std::string &Text, const std::optional<Bytes> &Mine) {
  if (Mine && Text.size() > 36 && Peer(Text.substr(0, 36)) == Mine) {
    return "text after the 36th character";
  }
  return "";
}

TEST(ScanDifferential, GuidAgainstUuidParse) {
  // The fixed seed repeats the same corpus on each run; adding or removing a draw changes the
  // cases after it.
  std::mt19937_64 Random(0x96D1E5A7ULL);
  const auto Pick = [&](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
  const std::string Alphabet = "0123456789abcdefABCDEFgG-{} x";
  static const char Lower[] = "0123456789abcdef";
  static const char Upper[] = "0123456789ABCDEF";
  DifferentialTally Tally{"GUID"};
  constexpr std::size_t CaseCount = 200000;
  for (std::size_t Case = 0; Case < CaseCount; Case++) {
    Bytes Value;
    std::string Text;
    const std::size_t Casing = Pick(3);  // lower, upper, mixed
    for (std::size_t Index = 0; Index < 16; Index++) {
      Value[Index] = static_cast<UINT8>(Random());
      // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23.
      if (Index == 4 || Index == 6 || Index == 8 || Index == 10) {
        Text += '-';
      }
      for (const std::size_t Half : {Value[Index] >> 4, Value[Index] & 0xF}) {
        const bool Up = Casing == 1 || (Casing == 2 && Pick(2));
        Text += (Up ? Upper : Lower)[Half];
      }
    }
    Expect Expected = Expect::BothAccept;
    switch (Case % 6) {
      case 0:
      case 1:
        break;
      case 2:  // text after the 36th character
        for (std::size_t Count = 1 + Pick(4); Count > 0; Count--) {
          Text += Alphabet[Pick(Alphabet.size())];
        }
        Expected = Expect::OursOnly;
        break;
      case 3: {  // refused by both: braces, cut short, a bad digit, a dash moved
        const std::size_t How = Pick(4);
        if (How == 0) {
          Text = "{" + Text + "}";
        } else if (How == 1) {
          // Pick(36) yields 0 to 35, so at least one character is lost and the text may become
          // empty.
          Text.resize(Pick(36));
        } else if (How == 2) {
          std::size_t At = Pick(36);
          // Steps from a dash to the digit after it, so that a digit is what gets spoiled; 23
          // becomes 24, still inside the text.
          if (At == 8 || At == 13 || At == 18 || At == 23) {
            At++;
          }
          Text[At] = "gG x+"[Pick(5)];
        } else {
          const std::size_t Dash = std::array<std::size_t, 4>{8, 13, 18, 23}[Pick(4)];
          // The length stays 36, so the dash's position alone makes the text invalid.
          std::swap(Text[Dash], Text[Dash + 1]);
        }
        Expected = Expect::BothRefuse;
        break;
      }
      default:  // mutated
        for (std::size_t Count = 1 + Pick(2); Count > 0; Count--) {
          Mutate(Text, Random, Alphabet);
        }
        // An edit may leave a valid GUID, perhaps with another value, so neither outcome can be
        // predicted.
        Expected = Expect::Unknown;
        break;
    }
    SCOPED_TRACE("text '" + Text + "'");
    const auto Mine = Ours(Text);
    const auto Theirs = Peer(Text);
    // A fatal failure inside CheckCase ends the test here, before the tally is printed.
    ASSERT_NO_FATAL_FAILURE(CheckCase(Tally, Expected, Mine, Theirs, Value,
                                      [&] { return Classify(Text, Mine); }));
  }
  Tally.Print();
}

}  // namespace
