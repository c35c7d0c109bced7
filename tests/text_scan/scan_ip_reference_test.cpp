// The IPv4 and IPv6 scanners against a frozen copy of their earlier, simpler
// form, over generated texts: every status, every address byte, and the
// output left untouched on failure must agree. The copy is the reference only;
// the library never links it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/text_scan/scan_text.h"
#include "text/scan.h"
#include "text/scan_internal.h"

namespace {

// Four decimal octets separated by '.', each up to 255 with any number of
// leading zeros; then any number of '/' prefixes, each up to 32.
EFI_STATUS ReferenceIpv4(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const CHAR16 *Cursor = Text;
  UINT8 Octets[4];
  for (UINTN Index = 0; Index < 4; Index++) {
    if (Index != 0) {
      if (*Cursor != u'.') {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
    // Up to three digits straight; a longer number (leading zeros) goes on
    // digit by digit, stopping once it exceeds 255.
    UINT32 Number = DecimalDigitOf(Cursor[0]);
    if (Number >= 10) {
      return EFI_UNSUPPORTED;
    }
    UINT32 Digit = DecimalDigitOf(Cursor[1]);
    Cursor++;
    if (Digit < 10) {
      Number = Number * 10 + Digit;
      Digit = DecimalDigitOf(Cursor[1]);
      Cursor++;
      if (Digit < 10) {
        Number = Number * 10 + Digit;
        Cursor++;
        for (Digit = DecimalDigitOf(*Cursor); Digit < 10 && Number <= 255; Digit = DecimalDigitOf(*Cursor)) {
          Number = Number * 10 + Digit;
          Cursor++;
        }
        if (Number > 255) {
          return EFI_UNSUPPORTED;
        }
      }
    }
    Octets[Index] = static_cast<UINT8>(Number);
  }
  // Any number of '/' prefixes, each up to 32; they are not kept. A '/' not
  // followed by a digit ends the address.
  while (*Cursor == u'/') {
    Cursor++;
    UINT32 Digit = DecimalDigitOf(*Cursor);
    if (Digit >= 10) {
      break;
    }
    UINT32 Prefix = 0;
    for (; Digit < 10; Digit = DecimalDigitOf(*Cursor)) {
      Prefix = Prefix * 10 + Digit;
      if (Prefix > 32) {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
  }
  if (TextAboveLimit(Text, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  // Fixed-size result: the compiler moves it with plain stores, no call.
  __builtin_memcpy(Address->Addr, Octets, sizeof(Octets));
  return EFI_SUCCESS;
}

// Groups of hexadecimal digits separated by ':', at most one '::' standing for
// a run of zero groups, then optionally '/' and a decimal prefix up to 128.
//
// A group is what the hexadecimal reader consumes, and it may consume at most
// four characters: its leading zeros and an 'x' after them count, so '0x1' is
// the group 1 and '00001' is refused. Eight groups end the address; a ':' after
// the eighth is left unread. Bytes are in network order.
EFI_STATUS ReferenceIpv6(const CHAR16 *Text, EFI_IPv6_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The groups read, packed in order, the first in the most significant bits:
  // those before '::' move to Head when it is met, Tail takes the rest.
  unsigned __int128 Head = 0;
  unsigned __int128 Tail = 0;
  UINTN Index = 0;        // groups read
  UINTN CompressAt = 8;   // group index where '::' stands; 8 while there is none
  const CHAR16 *Cursor = Text;
  const CHAR16 *FirstNumber = nullptr;  // where the limit check starts
  for (;;) {
    UINT8 Digit = HexDigitOf(*Cursor);
    if (Digit == NotHexDigit) {
      // A single ':' between groups has already been skipped below, so a ':'
      // here is the second of a '::' (or the first, at the start).
      if (*Cursor != u':' || CompressAt != 8) {
        return EFI_UNSUPPORTED;
      }
      CompressAt = Index;
      Head = Tail;
      Tail = 0;
      Cursor++;
      if (Index == 0) {
        if (*Cursor != u':') {
          return EFI_UNSUPPORTED;
        }
        Cursor++;
      }
      Digit = HexDigitOf(*Cursor);
      if (Digit == NotHexDigit) {
        if (*Cursor != u'/') {
          break;
        }
        goto Prefix;  // '/' right after '::'
      }
    }
    {
      // A group: what the hexadecimal reader would consume, at most four
      // characters. Zeros add nothing to the value, so they are read as
      // digits; an 'x' is taken once, right after a run of zeros only.
      if (FirstNumber == nullptr) {
        FirstNumber = Cursor;
      }
      UINT32 Group = Digit;
      if (Digit != 0) {
        // The usual group: no leading zero, so no 'x' can follow; up to three
        // more digits, each read only once the one before it was a digit.
        Cursor++;
        if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
          Group = (Group << 4) | Digit;
          Cursor++;
          if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
            Group = (Group << 4) | Digit;
            Cursor++;
            if ((Digit = HexDigitOf(*Cursor)) != NotHexDigit) {
              Group = (Group << 4) | Digit;
              Cursor++;
              if (HexDigitOf(*Cursor) != NotHexDigit) {
                return EFI_UNSUPPORTED;
              }
            }
          }
        }
      } else {
        UINTN Used = 1;
        bool TookX = false;
        for (Cursor++;; Cursor++) {
          Digit = HexDigitOf(*Cursor);
          if (Digit != NotHexDigit) {
            Group = (Group << 4) | Digit;
          } else if (Group == 0 && !TookX && (*Cursor | 0x20) == u'x') {
            TookX = true;
          } else {
            break;
          }
          if (++Used > 4) {
            return EFI_UNSUPPORTED;
          }
        }
      }
      Tail = (Tail << 16) | Group;
      Index++;
    }
    if (*Cursor == u'.') {
      // A dotted IPv4 tail ("::ffff:1.2.3.4"): its first octet would be taken
      // as a group and the rest dropped, giving another address. Refused.
      return EFI_UNSUPPORTED;
    }
    if (*Cursor == u':') {
      if (Index == 8) {
        break;  // the ':' after eight groups is not read
      }
      Cursor++;
      continue;
    }
    if (*Cursor != u'/') {
      break;
    }
  Prefix : {
    // '/', then a decimal prefix length up to 128 that starts with a digit of
    // the hexadecimal class and consumes at least one character.
    Cursor++;
    if (HexDigitOf(*Cursor) == NotHexDigit) {
      return EFI_UNSUPPORTED;  // nothing, or a ':', after the '/'
    }
    if (FirstNumber == nullptr) {
      FirstNumber = Cursor;
    }
    const CHAR16 *Start = Cursor;
    while (*Cursor == u'0') {
      Cursor++;
    }
    UINT32 Length = 0;
    for (UINT32 Value = DecimalDigitOf(*Cursor); Value < 10; Value = DecimalDigitOf(*Cursor)) {
      Length = Length * 10 + Value;
      if (Length > 128) {
        return EFI_UNSUPPORTED;
      }
      Cursor++;
    }
    if (Cursor == Start) {
      return EFI_UNSUPPORTED;  // a hexadecimal letter where the prefix should be
    }
    break;
  }
  }
  if (CompressAt != 8 ? Index == 8 : Index < 8) {
    return EFI_UNSUPPORTED;
  }
  if (FirstNumber != nullptr && TextAboveLimit(FirstNumber, Cursor)) {
    return EFI_UNSUPPORTED;
  }
  // The groups after '::' end the address; the run between is zero.
  unsigned __int128 Value = Tail;
  if (CompressAt != 8 && CompressAt != 0) {
    Value |= Head << (16 * (8 - CompressAt));
  }
  // Network order: the most significant byte first. Each half is stored as
  // one word, so that the copy's word loads are served from those stores.
  const UINT64 High = __builtin_bswap64(static_cast<UINT64>(Value >> 64));
  const UINT64 Low = __builtin_bswap64(static_cast<UINT64>(Value));
  UINT8 Bytes[16];
  __builtin_memcpy(Bytes, &High, 8);
  __builtin_memcpy(Bytes + 8, &Low, 8);
  __builtin_memcpy(Address->Addr, Bytes, sizeof(Bytes));
  return EFI_SUCCESS;
}

// Code units the generator draws from: every character class the scanners
// tell apart, and units above 127 whose low byte is one of them.
constexpr char16_t Alphabet[] = u"0000111299aAfFgGxX::::..//  \u0130\u0131\u013A\u012E\u0178\u012F\u0141\u0166\u2F00";
constexpr std::size_t AlphabetSize = sizeof(Alphabet) / sizeof(Alphabet[0]) - 1;

class Generator {
 public:
  explicit Generator(std::uint32_t Seed) : Random_(Seed) {}

  std::size_t Below(std::size_t Bound) { return std::uniform_int_distribution<std::size_t>(0, Bound - 1)(Random_); }
  bool OneIn(std::size_t Bound) { return Below(Bound) == 0; }
  char16_t AnyUnit() { return Alphabet[Below(AlphabetSize)]; }

  std::u16string Decimal(std::size_t Bound) {
    std::u16string Out(Below(4) == 0 ? Below(4) : 0, u'0');
    const std::string Digits = std::to_string(Below(Bound));
    Out.append(Digits.begin(), Digits.end());
    return Out;
  }

  std::u16string Hex() {
    static const char16_t Digits[] = u"0123456789abcdefABCDEF";
    std::u16string Out;
    switch (Below(12)) {
      case 0: Out = Below(2) == 0 ? u"0x" : u"0X"; break;
      case 1: Out.append(1 + Below(3), u'0'); break;
      case 2: Out = u"00x"; break;
      default: break;
    }
    // Mostly within the four units a group may take, sometimes one over.
    const std::size_t Room = Out.size() < 4 ? 4 - Out.size() : 1;
    const std::size_t Count = OneIn(20) ? Room + 1 : 1 + Below(Room);
    for (std::size_t Index = 0; Index < Count; Index++) {
      Out += Digits[Below(22)];
    }
    return Out;
  }

  std::u16string Suffix(std::size_t PrefixBound) {
    switch (Below(8)) {
      case 0: case 1: case 2: return u"";
      case 3: return u"/" + Decimal(PrefixBound);
      case 4: return u"/" + Decimal(PrefixBound) + u"/" + Decimal(PrefixBound);
      case 5: return u"/" + std::u16string(1, AnyUnit());
      case 6: return std::u16string(1, AnyUnit()) + Decimal(300);
      default: return std::u16string(1 + Below(3), AnyUnit());
    }
  }

  std::u16string Ipv4() {
    std::u16string Out;
    const std::size_t Octets = Below(8) == 0 ? 2 + Below(4) : 4;
    for (std::size_t Index = 0; Index < Octets; Index++) {
      if (Index != 0) {
        Out += OneIn(20) ? AnyUnit() : u'.';
      }
      if (!OneIn(30)) {
        Out += Decimal(OneIn(10) ? 5000 : 270);
      }
    }
    return Out + Suffix(40);
  }

  std::u16string Ipv6() {
    std::u16string Out;
    const bool Compressed = Below(3) != 0;
    const std::size_t Groups = OneIn(8) ? Below(10) : Compressed ? Below(8) : 8;
    const std::size_t CompressAt = Compressed ? Below(Groups + 1) : 99;
    for (std::size_t Index = 0; Index <= Groups; Index++) {
      if (Index == CompressAt || OneIn(80)) {
        Out += u"::";
      } else if (Index != 0) {
        Out += OneIn(60) ? AnyUnit() : u':';
      }
      if (Index != Groups) {
        Out += Hex();
      }
    }
    if (OneIn(10)) {
      Out += u'.' + Decimal(300);
    }
    return Out + Suffix(140);
  }

  std::u16string Noise() {
    std::u16string Out(Below(24), u' ');
    for (char16_t &Unit : Out) {
      Unit = AnyUnit();
    }
    return Out;
  }

  // One unit replaced, inserted or removed.
  std::u16string Mutated(std::u16string Text) {
    const std::size_t At = Below(Text.size() + 1);
    switch (Below(3)) {
      case 0: if (At < Text.size()) Text[At] = AnyUnit(); break;
      case 1: Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(At), AnyUnit()); break;
      default: if (At < Text.size()) Text.erase(At, 1); break;
    }
    return Text;
  }

  std::u16string Any(bool Ipv6Shaped) {
    switch (Below(4)) {
      case 0: return Noise();
      case 1: return Mutated(Ipv6Shaped ? Ipv6() : Ipv4());
      default: return Ipv6Shaped ? Ipv6() : Ipv4();
    }
  }

 private:
  std::mt19937 Random_;
};

constexpr UINT8 Fill = 0x5A;

// Runs both scanners on Text (an exact-size copy, so that a read past the NUL
// is reported under AddressSanitizer) and checks that they agree.
template <class Address>
bool ExpectSame(EFI_STATUS (*Parse)(const CHAR16 *, Address *), EFI_STATUS (*Reference)(const CHAR16 *, Address *),
                const std::u16string &Text) {
  const WideText Wide(Text);
  Address Ours;
  Address Theirs;
  std::memset(&Ours, Fill, sizeof Ours);
  std::memset(&Theirs, Fill, sizeof Theirs);
  const EFI_STATUS OurStatus = Parse(Wide.Get(), &Ours);
  const EFI_STATUS TheirStatus = Reference(Wide.Get(), &Theirs);
  if (OurStatus != TheirStatus || std::memcmp(&Ours, &Theirs, sizeof Ours) != 0) {
    ADD_FAILURE() << "text \"" << (Text.size() > 80 ? Printable(Text.substr(0, 80)) + "..." : Printable(Text))
                  << "\" (" << Text.size() << " units): status " << OurStatus << ", reference " << TheirStatus;
  }
  return TheirStatus == EFI_SUCCESS;
}

// A corpus that the scanners mostly refuse would compare little but the
// first units; each must be accepted often enough to exercise every path.
constexpr std::size_t MinimumAcceptedShare = 5;  // at least one case in this many

constexpr std::size_t GeneratedCases = 300000;

TEST(ScanIpReference, Ipv4AgreesOnGeneratedTexts) {
  Generator Generate(4);
  std::size_t Accepted = 0;
  for (std::size_t Case = 0; Case < GeneratedCases && !HasFailure(); Case++) {
    Accepted += ExpectSame(ParseIpv4Text, ReferenceIpv4, Generate.Any(false)) ? 1 : 0;
  }
  EXPECT_GE(Accepted * MinimumAcceptedShare, GeneratedCases) << Accepted << " accepted";
}

TEST(ScanIpReference, Ipv6AgreesOnGeneratedTexts) {
  Generator Generate(6);
  std::size_t Accepted = 0;
  for (std::size_t Case = 0; Case < GeneratedCases && !HasFailure(); Case++) {
    Accepted += ExpectSame(ParseIpv6Text, ReferenceIpv6, Generate.Any(true)) ? 1 : 0;
  }
  EXPECT_GE(Accepted * MinimumAcceptedShare, GeneratedCases) << Accepted << " accepted";
}

// Texts around the length limit: where the counted part starts (the first
// number, or nothing after a bare '::') decides the outcome.
TEST(ScanIpReference, AgreeAroundTheLengthLimit) {
  const std::u16string Heads4[] = {u"1.2.3.4", u"001.2.3.4/24", u"1.2.3.4/"};
  const std::u16string Heads6[] = {u"1:2:3:4:5:6:7:8", u"::", u"::1", u"::/", u"::/64", u"fe80::1:2/64", u"1::", u"0x1::"};
  for (const std::size_t Extra : {std::size_t{0}, std::size_t{1}}) {
    for (const char16_t Pad : {u' ', u'0'}) {
      for (const std::u16string &Head : Heads4) {
        ExpectSame(ParseIpv4Text, ReferenceIpv4, Head + std::u16string(MaxTextLength - Head.size() + Extra, Pad));
      }
      for (const std::u16string &Head : Heads6) {
        ExpectSame(ParseIpv6Text, ReferenceIpv6, Head + std::u16string(MaxTextLength - Head.size() + Extra, Pad));
        ExpectSame(ParseIpv6Text, ReferenceIpv6, Head + std::u16string(MaxTextLength - Head.size() + Extra + 2, Pad));
      }
    }
  }
}

}  // namespace
