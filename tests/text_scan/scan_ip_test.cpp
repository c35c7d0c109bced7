// IPv4 and IPv6 address texts: accepted forms, refused forms, prefixes
// checked and dropped, trailing text ignored, results untouched on failure.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/text_scan/scan_text.h"
#include "text/format.h"
#include "text/scan.h"

namespace {

constexpr UINT8 Fill = 0x5A;

struct Ipv4Case {
  std::u16string_view Text;
  EFI_STATUS Status;
  std::array<UINT8, 4> Address;  // on success
};

constexpr EFI_STATUS Ok = EFI_SUCCESS;
constexpr EFI_STATUS Bad = EFI_UNSUPPORTED;

const Ipv4Case Ipv4Cases[] = {
    {u"192.168.0.1", Ok, {0xC0, 0xA8, 0x00, 0x01}},
    {u"192.168.000.001", Ok, {0xC0, 0xA8, 0x00, 0x01}},
    {u"0.0.0.0", Ok, {0, 0, 0, 0}},
    {u"255.255.255.255", Ok, {255, 255, 255, 255}},
    {u"1.2.3.0000000000000000000000255", Ok, {1, 2, 3, 255}},
    {u"1.2.3.4/24", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4/0", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4/32", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4/0032", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4/", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4//", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4//99", Ok, {1, 2, 3, 4}},  // a '/' without digits ends the address
    {u"1.2.3.4/8/16", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4/x", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4xyz", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4.5", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4 ", Ok, {1, 2, 3, 4}},
    {u"1.2.3.4:80", Ok, {1, 2, 3, 4}},
    {u"1.2.3", Bad, {}},             // three octets
    {u"1.2.3.", Bad, {}},            // nothing after the last dot
    {u"1.2.3.256", Bad, {}},         // octet above 255
    {u"256.0.0.0", Bad, {}},
    {u"1.2.3.4294967297", Bad, {}},  // would wrap in 32 bits
    {u"99999999999999999999999.1.1.1", Bad, {}},  // beyond 64 bits
    {u"1.2.3.4/33", Bad, {}},        // prefix above 32
    {u"1.2.3.4/8/33", Bad, {}},      // a later prefix above 32
    {u"1..2.3", Bad, {}},            // empty octet
    {u".1.2.3.4", Bad, {}},
    {u" 1.2.3.4", Bad, {}},          // leading blank
    {u"1. 2.3.4", Bad, {}},          // blank after a dot
    {u"1,2,3,4", Bad, {}},
    {u"1.2.3\u012E4", Bad, {}},      // low byte is '.'
    {u"\u0131.2.3.4", Bad, {}},      // low byte is '1'
    {u"", Bad, {}},
    {u"a.b.c.d", Bad, {}},
};

TEST(ParseIpv4Text, Table) {
  for (const Ipv4Case &Case : Ipv4Cases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    EFI_IPv4_ADDRESS Address;
    std::memset(&Address, Fill, sizeof(Address));
    EXPECT_EQ(ParseIpv4Text(Text.Get(), &Address), Case.Status);
    const std::array<UINT8, 4> Untouched = {Fill, Fill, Fill, Fill};
    std::array<UINT8, 4> Got;
    std::memcpy(Got.data(), Address.Addr, 4);
    EXPECT_EQ(Got, Case.Status == Ok ? Case.Address : Untouched);
  }
}

struct Ipv6Case {
  std::u16string_view Text;
  EFI_STATUS Status;
  std::array<UINT8, 16> Address;  // on success
};

using A16 = std::array<UINT8, 16>;
const A16 Zero16 = {};
const A16 Loopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const A16 OneZeros = {0, 1};
const A16 OneToEight = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};

const Ipv6Case Ipv6Cases[] = {
    {u"::", Ok, Zero16},
    {u"::1", Ok, Loopback},
    {u"1::", Ok, OneZeros},
    {u"fe80::1:2", Ok, {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}},
    {u"FE80::1:2", Ok, {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}},
    {u"1:2:3:4:5:6:7:8", Ok, OneToEight},
    {u"0001:0002:0003:0004:0005:0006:0007:0008", Ok, OneToEight},
    {u"1:2:3:4:5:6:7::", Ok, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}},
    {u"::2:3:4:5:6:7:8", Ok, {0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
    {u"1::2:3:4:5:6:7", Ok, {0, 1, 0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7}},
    {u"ffff:ABCD::", Ok, {0xFF, 0xFF, 0xAB, 0xCD}},
    {u"::/64", Ok, Zero16},
    {u"1::/64", Ok, OneZeros},
    {u"1::/128", Ok, OneZeros},
    {u"1::/0", Ok, OneZeros},
    {u"1::/064", Ok, OneZeros},
    {u"::1/128", Ok, Loopback},
    {u"1:2:3:4:5:6:7:8/64", Ok, OneToEight},
    {u"1::/64/8", Ok, OneZeros},     // text after the prefix is ignored
    {u"1::/0x40", Ok, OneZeros},     // the prefix is decimal: 0, then 'x' ends it
    // groups read as hexadecimal numbers of at most four characters
    {u"0x1::", Ok, OneZeros},
    {u"0X1::", Ok, OneZeros},
    {u"00x1::", Ok, OneZeros},
    {u"0xFF::", Ok, {0x00, 0xFF}},
    {u"0x::", Ok, Zero16},
    {u"0000::", Ok, Zero16},
    // text after the address is ignored
    {u"1:2:3:4:5:6:7:8:", Ok, OneToEight},
    {u"1:2:3:4:5:6:7:8::", Ok, OneToEight},
    {u"1:2:3:4:5:6:7:8:9", Ok, OneToEight},
    {u"fe80::1%eth0", Ok, {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {u"::1 ", Ok, Loopback},
    {u":::", Ok, Zero16},            // a third ':' ends the address
    {u"1:::2", Ok, OneZeros},
    {u"::ffff:1.2.3.4", Bad, {}},  // dotted IPv4 tail: refused, not misread as ::ffff:0.0.0.1
    {u"1::2.0", Bad, {}},          // a '.' right after a group
    // refused
    {u"1/64", Bad, {}},              // no '::' and not eight groups
    {u"1:/64", Bad, {}},             // '/' after a single ':'
    {u":1", Bad, {}},                // a single leading ':'
    {u"1::2::3", Bad, {}},           // two '::'
    {u"::1:2:3:4:5:6:7:8", Bad, {}}, // eight groups and a '::'
    {u"1:2:3:4::5:6:7:8", Bad, {}},  // '::' standing for no group
    {u"1:2:3:4:5:6:7", Bad, {}},     // seven groups
    {u"1:2:3:4:5:6:7:8/", Bad, {}},  // '/' without a prefix
    {u"12345::", Bad, {}},           // five digits
    {u"00001::", Bad, {}},           // five characters
    {u"0000x1::", Bad, {}},          // five characters
    {u"0x100::", Bad, {}},           // five characters
    {u"1::/129", Bad, {}},           // prefix above 128
    {u"1::/99999999999999999999999", Bad, {}},
    {u"::/", Bad, {}},               // '/' without a prefix
    {u"::/a", Bad, {}},              // prefix is not decimal
    {u"::/:", Bad, {}},
    {u"/64", Bad, {}},
    {u"", Bad, {}},
    {u"1", Bad, {}},
    {u"g::", Bad, {}},
    {u"x::", Bad, {}},
    {u"1x::", Bad, {}},              // 'x' after a non-zero digit ends the group
    {u" ::1", Bad, {}},              // leading blank
    {u"1:2:3:4:5:6:1.2.3.4", Bad, {}},  // dotted tail not read: seven groups
    {u"\u0131::", Bad, {}},          // low byte is '1'
    {u":\u013A", Bad, {}},           // low byte is ':'
};

TEST(ParseIpv6Text, Table) {
  for (const Ipv6Case &Case : Ipv6Cases) {
    SCOPED_TRACE("text '" + Printable(Case.Text) + "'");
    const WideText Text(Case.Text);
    EFI_IPv6_ADDRESS Address;
    std::memset(&Address, Fill, sizeof(Address));
    EXPECT_EQ(ParseIpv6Text(Text.Get(), &Address), Case.Status);
    A16 Untouched;
    Untouched.fill(Fill);
    A16 Got;
    std::memcpy(Got.data(), Address.Addr, 16);
    EXPECT_EQ(Got, Case.Status == Ok ? Case.Address : Untouched);
  }
}

TEST(ParseIpText, NullPointers) {
  const WideText Text(u"1.2.3.4");
  EFI_IPv4_ADDRESS Address4;
  EFI_IPv6_ADDRESS Address6;
  std::memset(&Address4, Fill, sizeof(Address4));
  std::memset(&Address6, Fill, sizeof(Address6));
  EXPECT_EQ(ParseIpv4Text(nullptr, &Address4), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseIpv4Text(Text.Get(), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseIpv6Text(nullptr, &Address6), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ParseIpv6Text(Text.Get(), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Address4.Addr[0], Fill);
  EXPECT_EQ(Address6.Addr[0], Fill);
}

// The length limit is checked by the number readers, from where the first
// number starts; an IPv6 text that reads no number ('::' alone) is not limited.
struct IpLimitCase {
  const char *What;
  std::u16string_view Head;
  std::size_t Length;  // of the whole text, padded with 'z'
  bool Ipv6;
  EFI_STATUS Status;
};

const IpLimitCase IpLimitCases[] = {
    {"IPv4 at the limit", u"1.2.3.4", MaxTextLength, false, Ok},
    {"IPv4 one over", u"1.2.3.4", MaxTextLength + 1, false, Bad},
    {"IPv4 with prefix, one over", u"1.2.3.4/24", MaxTextLength + 1, false, Bad},
    {"IPv6 at the limit", u"1::", MaxTextLength, true, Ok},
    {"IPv6 one over", u"1::", MaxTextLength + 1, true, Bad},
    {"IPv6 first number at 2, limit from there", u"::1", MaxTextLength + 2, true, Ok},
    {"IPv6 first number at 2, one over", u"::1", MaxTextLength + 3, true, Bad},
    {"IPv6 prefix is the first number", u"::/64", MaxTextLength + 3, true, Ok},
    {"IPv6 prefix is the first number, one over", u"::/64", MaxTextLength + 4, true, Bad},
    {"IPv6 without a number", u"::", MaxTextLength + 1000, true, Ok},
};

TEST(ParseIpText, TextLimit) {
  for (const IpLimitCase &Case : IpLimitCases) {
    SCOPED_TRACE(Case.What);
    const WideText Text = WideText::Padded(Case.Head, u'z', Case.Length - Case.Head.size());
    if (Case.Ipv6) {
      EFI_IPv6_ADDRESS Address;
      EXPECT_EQ(ParseIpv6Text(Text.Get(), &Address), Case.Status);
    } else {
      EFI_IPv4_ADDRESS Address;
      EXPECT_EQ(ParseIpv4Text(Text.Get(), &Address), Case.Status);
    }
  }
}

}  // namespace
