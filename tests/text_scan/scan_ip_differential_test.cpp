// ParseIpv4Text and ParseIpv6Text against the system's inet_pton over a
// generated corpus. Every disagreement must fall into one of the documented
// differences, which the classifier checks rather than assumes:
//   IPv4: leading zeros in an octet; '/prefix' suffixes (each at most 32);
//         text after the fourth octet.
//   IPv6: '0x' inside a group; a '/prefix' suffix (at most 128); text after
//         the address (after eight groups even a ':'; after '::' a third ':');
//         a dotted IPv4 tail, which we refuse rather than misread.
#include <arpa/inet.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "tests/text_scan/differential.h"
#include "tests/text_scan/scan_text.h"
#include "text/scan.h"

namespace {

template <std::size_t N>
using Bytes = std::array<UINT8, N>;

std::optional<Bytes<4>> Ours4(const std::string &Text) {
  const WideText Wide = WideText::FromAscii(Text);
  EFI_IPv4_ADDRESS Address;
  if (ParseIpv4Text(Wide.Get(), &Address) != EFI_SUCCESS) {
    return std::nullopt;
  }
  Bytes<4> Out;
  std::memcpy(Out.data(), Address.Addr, 4);
  return Out;
}

std::optional<Bytes<16>> Ours6(const std::string &Text) {
  const WideText Wide = WideText::FromAscii(Text);
  EFI_IPv6_ADDRESS Address;
  if (ParseIpv6Text(Wide.Get(), &Address) != EFI_SUCCESS) {
    return std::nullopt;
  }
  Bytes<16> Out;
  std::memcpy(Out.data(), Address.Addr, 16);
  return Out;
}

template <std::size_t N>
std::optional<Bytes<N>> Peer(const std::string &Text) {
  Bytes<N> Out;
  if (inet_pton(N == 4 ? AF_INET : AF_INET6, Text.c_str(), Out.data()) != 1) {
    return std::nullopt;
  }
  return Out;
}

bool IsDigit(char Ch) { return Ch >= '0' && Ch <= '9'; }
bool IsHex(char Ch) { return IsDigit(Ch) || (Ch >= 'a' && Ch <= 'f') || (Ch >= 'A' && Ch <= 'F'); }

// The decimal number at Text[At...] after leading zeros, capped so that it
// cannot wrap; npos when there is no digit at all.
std::size_t DecimalAt(const std::string &Text, std::size_t At, std::size_t *Next) {
  if (At >= Text.size() || !IsDigit(Text[At])) {
    *Next = At;
    return std::string::npos;
  }
  std::size_t Value = 0;
  while (At < Text.size() && IsDigit(Text[At])) {
    Value = std::min<std::size_t>(Value * 10 + static_cast<std::size_t>(Text[At] - '0'), 1000000);
    At++;
  }
  *Next = At;
  return Value;
}

// The longest prefix of Text that the peer reads as Expected; npos if none.
template <std::size_t N>
std::size_t LongestPeerPrefix(const std::string &Text, const Bytes<N> &Expected) {
  for (std::size_t Length = Text.size(); Length > 0; Length--) {
    const auto Read = Peer<N>(Text.substr(0, Length));
    if (Read && *Read == Expected) {
      return Length;
    }
  }
  return std::string::npos;
}

// ---- IPv4 --------------------------------------------------------------------

// Strips the leading zeros of each octet, up to the first character that is
// neither a digit nor a '.'.
std::string StripLeadingZeros4(const std::string &Text) {
  std::string Out;
  std::size_t At = 0;
  while (At < Text.size() && (IsDigit(Text[At]) || Text[At] == '.')) {
    if (IsDigit(Text[At])) {
      std::size_t End = At;
      while (End < Text.size() && IsDigit(Text[End])) {
        End++;
      }
      std::size_t First = At;
      while (First + 1 < End && Text[First] == '0') {
        First++;
      }
      Out.append(Text, First, End - First);
      At = End;
    } else {
      Out += Text[At++];
    }
  }
  return Out + Text.substr(At);
}

// The class of a disagreement, or an empty string when none explains it.
std::string Classify4(const std::string &Text, const std::optional<Bytes<4>> &Ours) {
  if (!Ours) {
    return "";  // we never refuse what the peer accepts
  }
  const std::string Stripped = StripLeadingZeros4(Text);
  std::string Class = Stripped != Text ? "leading zeros" : "";
  const std::size_t Length = LongestPeerPrefix<4>(Stripped, *Ours);
  if (Length == std::string::npos) {
    return "";
  }
  const std::string Rest = Stripped.substr(Length);
  const auto Join = [&](const char *More) { return Class.empty() ? std::string(More) : Class + " + " + More; };
  if (Rest.empty()) {
    return Class;
  }
  if (Rest[0] == '/') {
    // Each '/' followed by digits is a prefix of at most 32; reading ends at
    // anything else, a second '/' in a row included.
    std::size_t At = 0;
    while (At < Rest.size() && Rest[At] == '/') {
      std::size_t Next;
      const std::size_t Prefix = DecimalAt(Rest, At + 1, &Next);
      if (Prefix == std::string::npos) {
        break;
      }
      if (Prefix > 32) {
        return "";
      }
      At = Next;
    }
    return Join("'/prefix' suffix");
  }
  if (IsDigit(Rest[0])) {
    return "";
  }
  return Join(Rest[0] == '.' ? "'.' after the fourth octet" : "text after the address");
}

TEST(ScanDifferential, Ipv4AgainstInetPton) {
  std::mt19937_64 Random(0x1B4F00D5ULL);
  const auto Pick = [&](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
  const std::string Alphabet = "0123456789./: x-a";
  const char *const Trailers[] = {" ", "x", ":80", ".5", ",", "abc", "%1", ")", ".", "/"};
  DifferentialTally Tally{"IPv4"};
  constexpr std::size_t CaseCount = 200000;
  for (std::size_t Case = 0; Case < CaseCount; Case++) {
    Bytes<4> Value;
    std::string Text;
    for (std::size_t Index = 0; Index < 4; Index++) {
      Value[Index] = static_cast<UINT8>(Pick(4) == 0 ? Pick(10) : Pick(256));
      if (Index != 0) {
        Text += '.';
      }
      Text += std::to_string(Value[Index]);
    }
    Expect Expected = Expect::BothAccept;
    switch (Case % 8) {
      case 0:
      case 1:
        break;
      case 2: {  // leading zeros
        const std::size_t Octet = Pick(4);
        std::string Zeroed;
        std::size_t Dots = 0;
        for (std::size_t At = 0; At <= Text.size(); At++) {
          if (At == 0 || Text[At - 1] == '.') {
            if (Dots++ == Octet) {
              Zeroed.append(1 + Pick(3), '0');
            }
          }
          if (At < Text.size()) {
            Zeroed += Text[At];
          }
        }
        Text = Zeroed;
        Expected = Expect::OursOnly;
        break;
      }
      case 3:  // prefix
        Text += '/';
        Text += std::to_string(Pick(33));
        Expected = Expect::OursOnly;
        break;
      case 4:  // trailing text
        Text += Trailers[Pick(std::size(Trailers))];
        Expected = Expect::OursOnly;
        break;
      case 5: {  // refused by both: an octet too large, too few octets, an empty octet
        const std::size_t How = Pick(3);
        if (How == 0) {
          Text = "1.2.3." + std::to_string(256 + Pick(1000));
        } else if (How == 1) {
          Text = Text.substr(0, Text.rfind('.'));
        } else {
          Text.insert(Text.find('.'), ".");
        }
        Expected = Expect::BothRefuse;
        break;
      }
      default:  // mutated
        for (std::size_t Count = 1 + Pick(3); Count > 0; Count--) {
          Mutate(Text, Random, Alphabet);
        }
        Expected = Expect::Unknown;
        break;
    }
    SCOPED_TRACE("text '" + Text + "'");
    const auto Ours = Ours4(Text);
    const auto Theirs = Peer<4>(Text);
    ASSERT_NO_FATAL_FAILURE(CheckCase(Tally, Expected, Ours, Theirs, Value,
                                      [&] { return Classify4(Text, Ours); }));
  }
  Tally.Print();
}

// ---- IPv6 --------------------------------------------------------------------

// Rewrites each group written with a '0x' (zeros, 'x', digits; at most four
// characters) as plain digits, up to the first character that cannot be part
// of a group or separator.
std::string DropHexPrefixes6(const std::string &Text) {
  std::string Out;
  std::size_t At = 0;
  const auto InGroup = [](char Ch) { return IsHex(Ch) || Ch == 'x' || Ch == 'X'; };
  while (At < Text.size() && (InGroup(Text[At]) || Text[At] == ':')) {
    if (Text[At] == ':') {
      Out += Text[At++];
      continue;
    }
    std::size_t End = At;
    while (End < Text.size() && InGroup(Text[End])) {
      End++;
    }
    const std::string Token = Text.substr(At, End - At);
    std::size_t Zeros = 0;
    while (Zeros < Token.size() && Token[Zeros] == '0') {
      Zeros++;
    }
    bool Prefixed = Zeros > 0 && Zeros < Token.size() && (Token[Zeros] == 'x' || Token[Zeros] == 'X') &&
                    Token.size() <= 4;
    for (std::size_t Index = Zeros + 1; Prefixed && Index < Token.size(); Index++) {
      Prefixed = IsHex(Token[Index]);
    }
    if (Prefixed) {
      Out += Token.size() == Zeros + 1 ? "0" : Token.substr(Zeros + 1);
    } else {
      Out += Token;
    }
    At = End;
  }
  return Out + Text.substr(At);
}

std::size_t GroupCount6(const std::string &Address) {
  std::size_t Groups = 0;
  for (std::size_t At = 0; At < Address.size(); At++) {
    if (IsHex(Address[At]) && (At == 0 || Address[At - 1] == ':')) {
      Groups++;
    }
  }
  return Groups;
}

std::string Classify6(const std::string &Text, const std::optional<Bytes<16>> &Ours,
                      const std::optional<Bytes<16>> &Theirs) {
  if (!Ours) {
    // The peer reads a dotted IPv4 tail; we refuse a '.' after a group.
    const std::size_t Dot = Text.find('.');
    if (Theirs && Dot != std::string::npos) {
      return "dotted IPv4 tail: refused by us";
    }
    return "";
  }
  const std::string Plain = DropHexPrefixes6(Text);
  const std::string Class = Plain != Text ? "'0x' in a group" : "";
  const auto Join = [&](const char *More) { return Class.empty() ? std::string(More) : Class + " + " + More; };
  const std::size_t Length = LongestPeerPrefix<16>(Plain, *Ours);
  if (Length == std::string::npos) {
    return "";
  }
  const std::string Address = Plain.substr(0, Length);
  const std::string Rest = Plain.substr(Length);
  if (Rest.empty()) {
    return Class;
  }
  switch (Rest[0]) {
    case '/': {
      std::size_t Next;
      const std::size_t Prefix = DecimalAt(Rest, 1, &Next);
      if (Prefix == std::string::npos || Prefix > 128) {
        return "";
      }
      return Join("'/prefix' suffix");
    }
    case ':':
      if (Address.size() >= 2 && Address.compare(Address.size() - 2, 2, "::") == 0) {
        return Join("third ':' after '::' ends the address");
      }
      if (Address.find("::") == std::string::npos && GroupCount6(Address) == 8) {
        return Join("':' after eight groups ends the address");
      }
      return "";
    case '.':
      return Join(Theirs ? "dotted IPv4 tail: read by us as a group" : "'.' ends the address");
    default:
      if (IsHex(Rest[0])) {
        return "";
      }
      return Join("text after the address");
  }
}

// Formats Groups, compressing the run [From, From + Count) when Count > 0;
// digits in random case, with random leading zeros. Group OverrideAt (when
// below 8) is written as Override instead.
std::string Format6(const std::array<UINT16, 8> &Groups, std::size_t From, std::size_t Count,
                    std::mt19937_64 &Random, std::size_t OverrideAt = 8, const std::string &Override = "") {
  static const char Lower[] = "0123456789abcdef";
  static const char Upper[] = "0123456789ABCDEF";
  std::string Out;
  for (std::size_t Index = 0; Index < 8; Index++) {
    if (Count > 0 && Index == From) {
      Out += "::";
      Index += Count - 1;
      continue;
    }
    if (!Out.empty() && Out.back() != ':') {
      Out += ':';
    }
    if (Index == OverrideAt) {
      Out += Override;
      continue;
    }
    std::string Digits;
    const char *Set = Random() % 2 ? Upper : Lower;
    for (UINT16 Value = Groups[Index]; Value != 0; Value >>= 4) {
      Digits.insert(Digits.begin(), Set[Value & 0xF]);
    }
    if (Digits.empty()) {
      Digits += '0';
    }
    Digits.insert(0, static_cast<std::size_t>(Random() % (5 - Digits.size())), '0');
    Out += Digits;
  }
  return Out;
}

TEST(ScanDifferential, Ipv6AgainstInetPton) {
  std::mt19937_64 Random(0x6F1E2D3CULL);
  const auto Pick = [&](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
  const std::string Alphabet = "0123456789abcdefABCDEFxX:./% g";
  // Not 'x': after a group of zeros it would be read as part of a '0x'.
  const char *const Trailers[] = {"%eth0", " ", ",TCP", ")", "g", "]", "-"};
  DifferentialTally Tally{"IPv6"};
  constexpr std::size_t CaseCount = 300000;
  for (std::size_t Case = 0; Case < CaseCount; Case++) {
    std::array<UINT16, 8> Groups;
    for (UINT16 &Group : Groups) {
      const std::size_t How = Pick(4);
      Group = static_cast<UINT16>(How == 0 ? 0 : How == 1 ? Pick(256) : Pick(65536));
    }
    // A '::' for a run of at least one group, zeroed, or none.
    std::size_t From = 0;
    std::size_t Count = 0;
    if (Pick(3) != 0) {
      From = Pick(8);
      Count = 1 + Pick(8 - From);
      for (std::size_t Index = From; Index < From + Count; Index++) {
        Groups[Index] = 0;
      }
    }
    Bytes<16> Value;
    for (std::size_t Index = 0; Index < 8; Index++) {
      Value[2 * Index] = static_cast<UINT8>(Groups[Index] >> 8);
      Value[2 * Index + 1] = static_cast<UINT8>(Groups[Index]);
    }
    std::string Text = Format6(Groups, From, Count, Random);
    Expect Expected = Expect::BothAccept;
    switch (Case % 10) {
      case 0:
      case 1:
      case 2:
        break;
      case 3:  // prefix
        Text += "/" + std::to_string(Pick(129));
        Expected = Expect::OursOnly;
        break;
      case 4: {  // one group that fits in a byte written with '0x'
        std::size_t Index = Pick(8);
        if (Count > 0 && Index >= From && Index < From + Count) {
          break;
        }
        Groups[Index] = static_cast<UINT16>(Pick(256));
        Value[2 * Index] = 0;
        Value[2 * Index + 1] = static_cast<UINT8>(Groups[Index]);
        char Hex[8];
        std::snprintf(Hex, sizeof(Hex), Pick(2) ? "0x%X" : "0X%x", Groups[Index]);
        Text = Format6(Groups, From, Count, Random, Index, Hex);
        Expected = Expect::OursOnly;
        break;
      }
      case 5:  // text after the address
        if (Count == 0 && Pick(2)) {
          Text += Pick(2) ? ":" : (Pick(2) ? "::" : ":9");
        } else {
          Text += Trailers[Pick(std::size(Trailers))];
        }
        Expected = Expect::OursOnly;
        break;
      case 6: {  // dotted IPv4 tails, which the peer reads and we do not
        const std::string Quad = std::to_string(Pick(256)) + "." + std::to_string(Pick(256)) + "." +
                                 std::to_string(Pick(256)) + "." + std::to_string(Pick(256));
        const char *const Heads[] = {"::ffff:", "::", "1:2:3:4:5:6:", "64:ff9b::", "1::2:"};
        Text = Heads[Pick(std::size(Heads))] + Quad;
        Expected = Expect::Unknown;
        break;
      }
      case 7: {  // refused by both: nine groups, two '::', five digits, a lone ':'
        const char *const Refused[] = {"1::2::3", "12345::", ":1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7",
                                       "1:2:3:4::5:6:7:8", "::1:2:3:4:5:6:7:8", "1:/64", "1:2:3:4:5:6:7:"};
        Text = Refused[Pick(std::size(Refused))];
        Expected = Expect::BothRefuse;
        break;
      }
      default:  // mutated
        for (std::size_t Mutations = 1 + Pick(3); Mutations > 0; Mutations--) {
          Mutate(Text, Random, Alphabet);
        }
        Expected = Expect::Unknown;
        break;
    }
    SCOPED_TRACE("text '" + Text + "'");
    const auto Ours = Ours6(Text);
    const auto Theirs = Peer<16>(Text);
    ASSERT_NO_FATAL_FAILURE(CheckCase(Tally, Expected, Ours, Theirs, Value,
                                      [&] { return Classify6(Text, Ours, Theirs); }));
  }
  Tally.Print();
}

}  // namespace
