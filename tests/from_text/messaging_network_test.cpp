/*
 * Checks the bytes built from the text of terminal, UART, MAC, IP, iSCSI, VLAN, DNS, URI,
 * Bluetooth and Wi-Fi nodes. Most checks are tables of keyword, parameter text and expected node
 * in hex, run here by ExpectNodes and passed on by the collector at the end to the image test.
 * What the tables don't cover, such as characters beyond ASCII, failing allocations and nodes near
 * 65,535 bytes, is tested through ParseExact and ExpectLength. A recurring rule is that a
 * malformed field becomes zero while the rest of the node is still built.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/from_text/cases.h"

namespace {

// Vendor GUIDs as stored (u32, u16, u16 little-endian, then eight bytes).
#define PC_ANSI_GUID "5347C1E0 BEF9 D211 9A0C0090273FC14D"
#define VT100_GUID "6560A6DF 19B4 D311 9A2D0090273FC14D"
#define VT100_PLUS_GUID "0BC7AE7B E057 764C 8E872F9E28088343"
#define VT_UTF8_GUID "D6A015AD EC8B CF4A A073D01DE77E2D88"
#define DEBUG_PORT_GUID "D2E8A4EB 5838 EC41 A2812647BA9660D0"
// Unlike the five GUIDs above, this one is followed by four bytes of data, so its nodes are 0x18
// bytes long instead of 0x14.
#define FLOW_CONTROL_GUID "9D9A4937 2F54 894C A02635DA142094E4"

// The number in these names counts bytes, not hex digits.
#define ZERO4 "00000000"
#define ZERO16 ZERO4 ZERO4 ZERO4 ZERO4
// 16 + 4 + 4 + 2 bytes: the rest of the 32-byte MAC address field after a six-byte address.
#define ZERO26 ZERO16 ZERO4 ZERO4 "0000"
#define ZERO32 ZERO16 ZERO16

// Length 0x14 is the 4-byte header plus the 16-byte GUID. The row with "01,02" shows that
// parameters are not appended as vendor data.
const FromTextCase TerminalNodesFromTextCarryTheirGuidAndNoData[] = {
    {"VenPcAnsi", "", "03 0A 1400" PC_ANSI_GUID},
    {"VenVt100", "", "03 0A 1400" VT100_GUID},
    {"VenVt100Plus", "", "03 0A 1400" VT100_PLUS_GUID},
    {"VenUtf8", "", "03 0A 1400" VT_UTF8_GUID},
    {"DebugPort", "", "03 0A 1400" DEBUG_PORT_GUID},
    {"VenVt100", "01,02", "03 0A 1400" VT100_GUID},  // parameters are not read
};

TEST(TerminalNodesFromText, CarryTheirGuidAndNoData) {
  ExpectNodes(TerminalNodesFromTextCarryTheirGuidAndNoData);
}

// Only the first parameter counts, and it must match a word exactly. Other text gives 0 and not a
// refusal: even "2", the value stored for XonXoff, is not taken as a number.
const FromTextCase UartFlowCtrlNodeFromTextKnowsTwoWordsAndNoNumbers[] = {
    {"UartFlowCtrl", "XonXoff", "03 0A 1800" FLOW_CONTROL_GUID "02000000"},
    {"UartFlowCtrl", "Hardware", "03 0A 1800" FLOW_CONTROL_GUID "01000000"},
    {"UartFlowCtrl", "Hardware,XonXoff", "03 0A 1800" FLOW_CONTROL_GUID "01000000"},
    {"UartFlowCtrl", "None", "03 0A 1800" FLOW_CONTROL_GUID "00000000"},
    {"UartFlowCtrl", "", "03 0A 1800" FLOW_CONTROL_GUID "00000000"},
    {"UartFlowCtrl", "2", "03 0A 1800" FLOW_CONTROL_GUID "00000000"},         // no numeric form
    {"UartFlowCtrl", "xonxoff", "03 0A 1800" FLOW_CONTROL_GUID "00000000"},   // wrong case
    {"UartFlowCtrl", "Hardware ", "03 0A 1800" FLOW_CONTROL_GUID "00000000"}, // trailing blank
};

TEST(UartFlowCtrlNodeFromText, KnowsTwoWordsAndNoNumbers) {
  ExpectNodes(UartFlowCtrlNodeFromTextKnowsTwoWordsAndNoNumbers);
}

// Reserved, baud rate (u64), data bits, parity, stop bits.
const FromTextCase UartNodeFromTextReadsWordsAndNumbers[] = {
    {"Uart", "115200,8,N,1", "03 0E 1300 00000000 00C2010000000000 08 01 01"},
    {"Uart", "DEFAULT,DEFAULT,D,D", "03 0E 1300 00000000 00C2010000000000 08 00 00"},
    {"Uart", "9600,7,E,1.5", "03 0E 1300 00000000 8025000000000000 07 02 02"},
    {"Uart", "0x1C200,0x8,O,2", "03 0E 1300 00000000 00C2010000000000 08 03 03"},
    {"Uart", "0,0,M,3", "03 0E 1300 00000000 0000000000000000 00 04 03"},  // "3" by number
    {"Uart", "300,5,S,0", "03 0E 1300 00000000 2C01000000000000 05 05 00"},
    {"Uart", "18446744073709551615,0x108,1,1", "03 0E 1300 00000000 FFFFFFFFFFFFFFFF 08 01 01"},
    {"Uart", "", "03 0E 1300 00000000 0000000000000000 00 00 00"},
};

// DEFAULT stands for 115200 baud (0x1C200, stored 00C201) and for 8 data bits, but empty text
// gives 0 for both. The parity letters D, N, E, O, M, S store 0 to 5. The stop bit words D, 1,
// 1.5, 2 store 0 to 3, so the word "2" is stored as 3, and so is "3", which is no word and is read
// as a number. Data bits keep the low byte: 0x108 gives 8.
TEST(UartNodeFromText, ReadsWordsAndNumbers) {
  ExpectNodes(UartNodeFromTextReadsWordsAndNumbers);
}

// Parity looks at one character, so "Nonsense" counts as N. Stop bits compare the whole word and
// otherwise fall back to a number: " 2" is not the word "2" and gives the number 2 instead of 3,
// and "1.50" gives 1 instead of the 2 that "1.5" stands for.
const FromTextCase UartNodeFromTextParityIsItsFirstCharacterStopBitsTheWholeWord[] = {
    {"Uart", "0,0,Even,0", "03 0E 1300 00000000 0000000000000000 00 02 00"},  // rest ignored
    {"Uart", "0,0,Nonsense,0", "03 0E 1300 00000000 0000000000000000 00 01 00"},
    {"Uart", "0,0,even,0", "03 0E 1300 00000000 0000000000000000 00 00 00"},  // lower case
    {"Uart", "0,0,3,0", "03 0E 1300 00000000 0000000000000000 00 03 00"},     // a number
    {"Uart", "0,0,0x5,0", "03 0E 1300 00000000 0000000000000000 00 05 00"},
    {"Uart", "0,0,D, 2", "03 0E 1300 00000000 0000000000000000 00 00 02"},    // not "2": by number
    {"Uart", "0,0,D,1.50", "03 0E 1300 00000000 0000000000000000 00 00 01"},  // not "1.5"
    {"Uart", "0,0,D,d", "03 0E 1300 00000000 0000000000000000 00 00 00"},
    {"Uart", "default,Default,N,1", "03 0E 1300 00000000 0000000000000000 00 01 01"},  // case
};

TEST(UartNodeFromText, ParityIsItsFirstCharacterStopBitsTheWholeWord) {
  ExpectNodes(UartNodeFromTextParityIsItsFirstCharacterStopBitsTheWholeWord);
}

// Address (32 bytes), interface type.
const FromTextCase MacNodeFromTextAddressLengthFollowsTheInterfaceType[] = {
    {"MAC", "001122334455,1", "03 0B 2500 001122334455" ZERO26 "01"},
    {"MAC", "AAbbCCddEEff,0", "03 0B 2500 AABBCCDDEEFF" ZERO26 "00"},
    {"MAC", "001122334455", "03 0B 2500 001122334455" ZERO26 "00"},
    {"MAC", "00112233445566,1", "03 0B 2500 001122334455" ZERO26 "01"},  // extra digits ignored
    {"MAC", "001122334455,0x101", "03 0B 2500 001122334455" ZERO26 "01"},  // stored byte is 1
    {"MAC",
     "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F,6",
     "03 0B 2500 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F 06"},
    {"MAC", "", "03 0B 2500" ZERO32 "00"},
};

// Types 0 and 1 take six address bytes from twelve digits; the other types tried here, 2 and 6,
// want all 32 bytes from 64 digits. The choice follows the type as stored: 0x101 becomes 01, so
// its twelve digits are enough. Length is 4 + 32 + 1 = 0x25 whatever the address.
TEST(MacNodeFromText, AddressLengthFollowsTheInterfaceType) {
  ExpectNodes(MacNodeFromTextAddressLengthFollowsTheInterfaceType);
}

// The address is converted whole or not at all. "0011223344" holds five good bytes, yet none is
// stored, and "00112233445G" fails on its last digit alone. The interface type is still written.
const FromTextCase MacNodeFromTextMalformedAddressesStayZero[] = {
    {"MAC", "001122334455,2", "03 0B 2500" ZERO32 "02"},          // type 2 needs 64 digits
    {"MAC", "0011223344,1", "03 0B 2500" ZERO32 "01"},            // too few digits
    {"MAC", "00112233445G,1", "03 0B 2500" ZERO32 "01"},          // G is not a digit
    {"MAC", "00-11-22-33-44-55,1", "03 0B 2500" ZERO32 "01"},     // separators
    {"MAC", "0x001122334455,1", "03 0B 2500" ZERO32 "01"},        // 0x prefix
};

TEST(MacNodeFromText, MalformedAddressesStayZero) {
  ExpectNodes(MacNodeFromTextMalformedAddressesStayZero);
}

// Local, remote, local port, remote port, protocol, static, gateway, mask.
const FromTextCase Ipv4NodeFromTextBuildsTheFullNode[] = {
    {"IPv4", "192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0",
     "03 0C 1B00 C0A80002 C0A80001 0000 0000 0600 01 C0A800FE FFFFFF00"},
    {"IPv4", "10.0.0.1,UDP,DHCP", "03 0C 1B00 00000000 0A000001 0000 0000 1100 00 00000000 00000000"},
    {"IPv4", "10.0.0.1/24,0x11,Static,010.000.000.002",
     "03 0C 1B00 0A000002 0A000001 0000 0000 1100 01 00000000 00000000"},
    {"IPv4", "1.2.3.4,0x10006,static", "03 0C 1B00 00000000 01020304 0000 0000 0600 00 00000000 00000000"},
    {"IPv4", "1.2.3.4,udp", "03 0C 1B00 00000000 01020304 0000 0000 0000 00 00000000 00000000"},
    {"IPv4", "", "03 0C 1B00 00000000 00000000 0000 0000 0000 00 00000000 00000000"},
};

TEST(Ipv4NodeFromText, BuildsTheFullNode) {
  ExpectNodes(Ipv4NodeFromTextBuildsTheFullNode);
}

const FromTextCase Ipv4NodeFromTextGatewayAndMaskNeedEachOther[] = {
    {"IPv4", "1.2.3.4,6,Static,1.2.3.5,1.2.3.1",  // mask missing
     "03 0C 1B00 01020305 01020304 0000 0000 0600 01 00000000 00000000"},
    {"IPv4", "1.2.3.4,6,Static,1.2.3.5,,255.0.0.0",  // gateway empty
     "03 0C 1B00 01020305 01020304 0000 0000 0600 01 00000000 00000000"},
    {"IPv4", "1.2.3.4,6,Static,1.2.3.5,1.2.3.1,255.255",  // both given, mask malformed
     "03 0C 1B00 01020305 01020304 0000 0000 0600 01 01020301 00000000"},
};

TEST(Ipv4NodeFromText, GatewayAndMaskNeedEachOther) {
  ExpectNodes(Ipv4NodeFromTextGatewayAndMaskNeedEachOther);
}

// Three octets, an octet above 255 or a prefix above 32 spoil the whole address, so the good
// octets before the error are not stored. The protocol 6 still is.
const FromTextCase Ipv4NodeFromTextMalformedAddressesStayZero[] = {
    {"IPv4", "1.2.3,6", "03 0C 1B00 00000000 00000000 0000 0000 0600 00 00000000 00000000"},
    {"IPv4", "1.2.3.256,6", "03 0C 1B00 00000000 00000000 0000 0000 0600 00 00000000 00000000"},
    {"IPv4", "1.2.3.4/33,6", "03 0C 1B00 00000000 00000000 0000 0000 0600 00 00000000 00000000"},
    {"IPv4", "0,6,DHCP,x.1.2.3", "03 0C 1B00 00000000 00000000 0000 0000 0600 00 00000000 00000000"},
};

TEST(Ipv4NodeFromText, MalformedAddressesStayZero) {
  ExpectNodes(Ipv4NodeFromTextMalformedAddressesStayZero);
}

// These are the full sixteen bytes in text order, most significant first, for the shortened texts
// fe80::1, fe80::2, fe80::fffe and ::1.
#define FE80_1 "FE80 0000 0000 0000 0000 0000 0000 0001"
#define FE80_2 "FE80 0000 0000 0000 0000 0000 0000 0002"
#define FE80_FFFE "FE80 0000 0000 0000 0000 0000 0000 FFFE"
#define LOOPBACK "0000 0000 0000 0000 0000 0000 0000 0001"

// Local, remote, local port, remote port, protocol, origin, prefix, gateway.
const FromTextCase Ipv6NodeFromTextBuildsTheFullNode[] = {
    {"IPv6", "fe80::1,TCP,Static,fe80::2,fe80::fffe,64",
     "03 0D 3C00" FE80_2 FE80_1 "0000 0000 0600 00 40" FE80_FFFE},
    {"IPv6", "::1,UDP,StatelessAutoConfigure",
     "03 0D 3C00" ZERO16 LOOPBACK "0000 0000 1100 01 00" ZERO16},
    {"IPv6", "::1,6,StatefulAutoConfigure", "03 0D 3C00" ZERO16 LOOPBACK "0000 0000 0600 02 00" ZERO16},
    {"IPv6", "::1,6,", "03 0D 3C00" ZERO16 LOOPBACK "0000 0000 0600 02 00" ZERO16},
    {"IPv6", "::1,6,static", "03 0D 3C00" ZERO16 LOOPBACK "0000 0000 0600 02 00" ZERO16},
    {"IPv6", "fe80::1/64,6,Static,::1,fe80::fffe,0x140",  // prefix keeps its low byte
     "03 0D 3C00" LOOPBACK FE80_1 "0000 0000 0600 00 40" FE80_FFFE},
    {"IPv6", "", "03 0D 3C00" ZERO16 ZERO16 "0000 0000 0000 02 00" ZERO16},
};

// Length is 0x3C: header 4, two addresses of 16, ports and protocol 6, origin 1, prefix 1, gateway
// 16. Static stores origin 0 and StatelessAutoConfigure 1, and everything else, even missing text,
// stores 2. This is unlike IPv4, where an unknown word gives 0. As there, the remote address comes
// first in the text but second in the node. The prefix keeps its low byte, so 0x140 becomes 0x40.
TEST(Ipv6NodeFromText, BuildsTheFullNode) {
  ExpectNodes(Ipv6NodeFromTextBuildsTheFullNode);
}

// The same presence rule as for the IPv4 gateway and mask: a lone gateway or a lone prefix is
// dropped, but when both are given a malformed gateway stays zero and the prefix 64 is still
// stored as 0x40.
const FromTextCase Ipv6NodeFromTextGatewayAndPrefixNeedEachOther[] = {
    {"IPv6", "::1,6,Static,::1,fe80::fffe",  // prefix missing
     "03 0D 3C00" LOOPBACK LOOPBACK "0000 0000 0600 00 00" ZERO16},
    {"IPv6", "::1,6,Static,::1,,64",  // gateway empty
     "03 0D 3C00" LOOPBACK LOOPBACK "0000 0000 0600 00 00" ZERO16},
    {"IPv6", "::1,6,Static,::1,1::2::3,64",  // both given, gateway malformed
     "03 0D 3C00" LOOPBACK LOOPBACK "0000 0000 0600 00 40" ZERO16},
};

TEST(Ipv6NodeFromText, GatewayAndPrefixNeedEachOther) {
  ExpectNodes(Ipv6NodeFromTextGatewayAndPrefixNeedEachOther);
}

// Without "::" an address needs all eight groups, so "1:2:3" is refused. Dotted IPv4 text is not
// converted into an IPv6 address either. Each row keeps protocol 6 and the fallback origin 2.
const FromTextCase Ipv6NodeFromTextMalformedAddressesStayZero[] = {
    {"IPv6", "1::2::3,6", "03 0D 3C00" ZERO16 ZERO16 "0000 0000 0600 02 00" ZERO16},  // two ::
    {"IPv6", "12345::,6", "03 0D 3C00" ZERO16 ZERO16 "0000 0000 0600 02 00" ZERO16},  // 5 digits
    {"IPv6", "1:2:3,6", "03 0D 3C00" ZERO16 ZERO16 "0000 0000 0600 02 00" ZERO16},    // 3 groups
    {"IPv6", "1.2.3.4,6", "03 0D 3C00" ZERO16 ZERO16 "0000 0000 0600 02 00" ZERO16},  // IPv4
};

TEST(Ipv6NodeFromText, MalformedAddressesStayZero) {
  ExpectNodes(Ipv6NodeFromTextMalformedAddressesStayZero);
}

// NetworkProtocol, LoginOption, LUN (most significant byte first), portal
// group tag, target name and its NUL.
const FromTextCase IscsiNodeFromTextBuildsTheNode[] = {
    {"iSCSI", "iqn.x,1,0x0102030405060708,CRC32C,CRC32C,None,TCP",
     "03 13 1800 0000 0A08 0102030405060708 0100 69716E2E78 00"},
    {"iSCSI", "t,0,0,None,None,CHAP_BI,", "03 13 1400 0000 0000 0000000000000000 0000 74 00"},
    {"iSCSI", "t,0,0,CRC32C,None,CHAP_UNI,reserved", "03 13 1400 0100 0210 0000000000000000 0000 74 00"},
    {"iSCSI", "t,0,0,None,CRC32C,None,TCP", "03 13 1400 0000 0808 0000000000000000 0000 74 00"},
    {"iSCSI", "t,0x10001,1234", "03 13 1400 0000 0000 00000000000004D2 0100 74 00"},
    {"iSCSI", "t,0,0,crc32c,crc32c,none,tcp", "03 13 1400 0100 0000 0000000000000000 0000 74 00"},
    {"iSCSI", "t,0,18446744073709551616", "03 13 1400 0000 0000 FFFFFFFFFFFFFFFF 0000 74 00"},
    {"iSCSI", "", "03 13 1300 0000 0000 0000000000000000 0000 00"},  // empty name: just the NUL
};

// LoginOption adds up bits: header digest CRC32C is 0x0002, data digest CRC32C 0x0008,
// authentication None 0x0800 and CHAP_UNI 0x1000; CHAP_BI adds nothing. The first row gives
// 0x080A, stored 0A08. NetworkProtocol is 0 for "TCP" and for empty or missing text, and 1 for
// other text, including "tcp".
TEST(IscsiNodeFromText, BuildsTheNode) {
  // The text order is name, portal group tag, LUN, while the node holds the LUN before the tag and
  // the name last. A LUN too big for 64 bits, such as 18446744073709551616, becomes all ones
  // instead of wrapping to 0. The tag keeps its low 16 bits.
  ExpectNodes(IscsiNodeFromTextBuildsTheNode);
}

const FromTextCase VlanNodeFromTextKeepsTheLow16Bits[] = {
    {"Vlan", "100", "03 14 0600 6400"},
    {"Vlan", "0x0FFF", "03 14 0600 FF0F"},
    {"Vlan", "0x12345", "03 14 0600 4523"},
    {"Vlan", "", "03 14 0600 0000"},
    {"Vlan", "abc", "03 14 0600 0000"},
};

// 0x12345 loses only its top digit and is stored as 0x2345, bytes 45 23. The value is not cut down
// to a 12-bit VLAN number. Text that is no number gives 0.
TEST(VlanNodeFromText, KeepsTheLow16Bits) {
  ExpectNodes(VlanNodeFromTextKeepsTheLow16Bits);
}

// IsIpv6, then 16-byte server slots.
const FromTextCase DnsNodeFromTextOneSlotPerParameter[] = {
    {"Dns", "192.168.0.1,8.8.8.8",
     "03 1F 2500 00 C0A80001 000000000000000000000000 08080808 000000000000000000000000"},
    {"Dns", "::1", "03 1F 1500 01" LOOPBACK},
    {"Dns", "fe80::1/64,::1", "03 1F 2500 01" FE80_1 LOOPBACK},
    {"Dns", "1.2.3.4,", "03 1F 1500 00 01020304 000000000000000000000000"},  // trailing comma
    {"Dns", ",1.2.3.4", "03 1F 2500 00" ZERO16 "01020304 000000000000000000000000"},
    {"Dns", "1.2.3.4,,5.6.7.8",
     "03 1F 3500 00 01020304 000000000000000000000000" ZERO16 "05060708 000000000000000000000000"},
    {"Dns", ",,", "03 1F 2500 00" ZERO16 ZERO16},
};

TEST(DnsNodeFromText, OneSlotPerParameter) {
  ExpectNodes(DnsNodeFromTextOneSlotPerParameter);
}

// The first '.' or ':' of the whole text decides the family of every slot.
const FromTextCase DnsNodeFromTextTheFirstSeparatorDecidesTheFamily[] = {
    {"Dns", "fe80::1,1.2.3.4", "03 1F 2500 01" FE80_1 ZERO16},    // 1.2.3.4 is no IPv6
    {"Dns", "1.2.3.4,::1", "03 1F 2500 00 01020304 000000000000000000000000" ZERO16},
    {"Dns", "abc", "03 1F 1500 00" ZERO16},                       // neither: IPv4, malformed
    {"Dns", "x,::1", "03 1F 2500 01" ZERO16 LOOPBACK},            // the ':' is in a later slot
};

// The node has a single family flag, so an address of the other family cannot be stored. It still
// takes its slot, left zero, which keeps the later servers in place.
TEST(DnsNodeFromText, TheFirstSeparatorDecidesTheFamily) {
  ExpectNodes(DnsNodeFromTextTheFirstSeparatorDecidesTheFamily);
}

// Dns is the one keyword in this file that refuses empty text; the others build a node from their
// defaults. The block counts matter because a refusal must not leave memory behind.
TEST(DnsNodeFromText, EmptyTextGivesNone) {
  ParseOutcome Out = ParseExact(u"Dns", u"");
  EXPECT_FALSE(Out.Node.has_value());
  EXPECT_EQ(Out.LeakedBlocks, 0u);
  EXPECT_EQ(Out.BadFrees, 0u);
}

// The first allocation is the private copy, the second the node; neither
// failure leaks the other block.
TEST(DnsNodeFromText, ReleasesItsCopyOnEveryFailure) {
  // 1 makes the copy fail before a node exists, and 2 makes the node fail while the copy is still
  // held and has to be released.
  for (std::size_t FailFrom : {1u, 2u}) {
    SCOPED_TRACE("allocation " + std::to_string(FailFrom) + " fails");
    ParseOutcome Out = ParseExact(u"Dns", u"1.2.3.4,5.6.7.8", FailFrom);
    EXPECT_FALSE(Out.Node.has_value());
    EXPECT_EQ(Out.LeakedBlocks, 0u);
    EXPECT_EQ(Out.BadFrees, 0u);
  }
  // Setting the failure at the third allocation must change nothing. This pins the count at two,
  // so a parser that came to allocate more would fail here and the loop above would need another
  // step.
  ParseOutcome Out = ParseExact(u"Dns", u"1.2.3.4,5.6.7.8", 3);
  ASSERT_TRUE(Out.Node.has_value());
  EXPECT_EQ(Out.LeakedBlocks, 0u);
}

const FromTextCase UriNodeFromTextStoresTheTextUpToTheFirstComma[] = {
    {"Uri", "http://a/b", "03 18 0E00 687474703A2F2F612F62"},
    {"Uri", "http://a,b", "03 18 0C00 687474703A2F2F61"},
    {"Uri", "", "03 18 0400"},
    {"Uri", " x ", "03 18 0700 207820"},  // blanks are part of it
};

TEST(UriNodeFromText, StoresTheTextUpToTheFirstComma) {
  ExpectNodes(UriNodeFromTextStoresTheTextUpToTheFirstComma);
}

const FromTextCase BluetoothNodesFromTextTwelveDigitsInStoredOrder[] = {
    {"Bluetooth", "001122334455", "03 1B 0A00 001122334455"},
    {"Bluetooth", "aabbccddeeff", "03 1B 0A00 AABBCCDDEEFF"},
    {"Bluetooth", "00112233445566", "03 1B 0A00 001122334455"},  // extra digits ignored
    {"Bluetooth", "", "03 1B 0A00 000000000000"},
    {"BluetoothLE", "001122334455,1", "03 1E 0B00 001122334455 01"},
    {"BluetoothLE", "001122334455", "03 1E 0B00 001122334455 00"},
    {"BluetoothLE", ",0x101", "03 1E 0B00 000000000000 01"},
};

// The first two digits become the first stored byte, with no reversal. BluetoothLE adds one byte
// for the address type, taken from the low byte of the second parameter, so 0x101 gives 01 even
// when the address is empty.
TEST(BluetoothNodesFromText, TwelveDigitsInStoredOrder) {
  ExpectNodes(BluetoothNodesFromTextTwelveDigitsInStoredOrder);
}

// "0x0011223344" has twelve characters, but the x is no digit, so the prefix is not skipped and
// the address fails as a whole. The LE address type is stored all the same.
const FromTextCase BluetoothNodesFromTextMalformedAddressesStayZero[] = {
    {"Bluetooth", "0011223344", "03 1B 0A00 000000000000"},         // ten digits
    {"Bluetooth", "00:11:22:33:44:55", "03 1B 0A00 000000000000"},  // separators
    {"Bluetooth", "0x0011223344", "03 1B 0A00 000000000000"},       // 0x prefix
    {"BluetoothLE", "00112233445Z,2", "03 1E 0B00 000000000000 02"},
};

TEST(BluetoothNodesFromText, MalformedAddressesStayZero) {
  ExpectNodes(BluetoothNodesFromTextMalformedAddressesStayZero);
}

const FromTextCase WifiNodeFromTextStoresAtMost32Characters[] = {
    {"Wi-Fi", "HomeNet", "03 1C 2400 486F6D654E6574 00000000000000000000000000000000000000000000000000"},
    {"Wi-Fi", "0123456789ABCDEF0123456789ABCDEF",  // exactly 32: no terminator
     "03 1C 2400 3031323334353637383941424344454630313233343536373839414243444546"},
    {"Wi-Fi", "0123456789ABCDEF0123456789ABCDEFGHIJKLMN",  // 40: the first 32
     "03 1C 2400 3031323334353637383941424344454630313233343536373839414243444546"},
    {"Wi-Fi", "a,b", "03 1C 2400 61 00000000000000000000000000000000000000000000000000000000000000"},
    {"Wi-Fi", "", "03 1C 2400" ZERO32},
};

// The name field is fixed at 32 bytes, so Length is 4 + 32 = 0x24 for every name. Longer names are
// cut, unlike those of iSCSI or Uri, which have no fixed width and are refused once the node would
// be too long. A name of exactly 32 characters leaves no room for a NUL.
TEST(WifiNodeFromText, StoresAtMost32Characters) {
  ExpectNodes(WifiNodeFromTextStoresAtMost32Characters);
}

// Characters beyond ASCII keep their low byte.
TEST(NetworkNodesFromText, AsciiFieldsTakeTheLowByteOfEachCharacter) {
  // Characters are cut to a byte, not encoded again: U+20AC becomes AC and U+0141 becomes 41. Each
  // one therefore takes a single byte, and the two-character Uri is 4 + 2 = 6 bytes long.
  const struct {
    const char16_t *Keyword;
    const char16_t *Params;
    const char *Expected;
  } Cases[] = {
      {u"Wi-Fi", u"\u00E9t\u0130", "03 1C 2400 E97430 0000000000000000000000000000000000000000000000000000000000"},
      {u"Uri", u"\u0141\u20AC", "03 18 0600 41AC"},
      {u"iSCSI", u"\u0174", "03 13 1400 0000 0000 0000000000000000 0000 74 00"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Narrow(Case.Keyword));
    ParseOutcome Out = ParseExact(Case.Keyword, std::u16string(Case.Params));
    ASSERT_TRUE(Out.Node.has_value());
    EXPECT_EQ(HexString(*Out.Node), HexString(HexBytes(Case.Expected)));
  }
}

// Texts that would make a node longer than 65,535 bytes give none rather than
// a shortened node.
TEST(NetworkNodesFromText, LengthLimits) {
  const std::u16string Address = u"1.2.3.4";
  // Joins Count addresses with commas and leaves no comma at the end, so the number of slots
  // equals Count.
  auto Servers = [&](std::size_t Count) {
    std::u16string Text;
    for (std::size_t I = 0; I < Count; I++) {
      Text += (I == 0 ? u"" : u",") + Address;
    }
    return Text;
  };
  // The edges come from the fixed parts: iSCSI 18 + 65516 + 1 = 65535, Uri 4 + 65531 = 65535, Dns
  // 5 + 16 * 4095 = 65525. One server more needs 65541 bytes, which would wrap to 5 in a 16-bit
  // Length. The 4096 commas make 4096 empty slots, since the last comma opens none. The much
  // longer texts lie far past the edge.
  const struct {
    const char *What;
    const char16_t *Keyword;
    std::u16string Text;
    std::size_t Length;  // 0: no node
  } Cases[] = {
      {"iSCSI name of 65,516", u"iSCSI", std::u16string(65516, u'n') + u",1,2", 65535},
      {"iSCSI name of 65,517", u"iSCSI", std::u16string(65517, u'n') + u",1,2", 0},
      {"iSCSI name of 3,000,000", u"iSCSI", std::u16string(3000000, u'n'), 0},
      {"Dns 4,095 servers", u"Dns", Servers(4095), 65525},
      {"Dns 4,096 servers", u"Dns", Servers(4096), 0},
      {"Dns 4,096 empty servers", u"Dns", std::u16string(4096, u','), 0},
      {"Uri of 65,531", u"Uri", std::u16string(65531, u'u'), 65535},
      {"Uri of 65,532", u"Uri", std::u16string(65532, u'u'), 0},
      {"Uri of 1,000,001", u"Uri", std::u16string(1000001, u'u'), 0},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ExpectLength(Case.Keyword, Case.Text, Case.Length);
  }
}

// A correct Length alone would not show that the data got there, so this looks at both ends of the
// largest nodes.
TEST(NetworkNodesFromText, TheLongestNodesKeepTheirData) {
  // The tag 7 follows the long name in the text but comes before it in the node, at bytes 16 and
  // 17, so it proves that reading went on past the name.
  ParseOutcome Iscsi = ParseExact(u"iSCSI", std::u16string(65516, u'n') + u",7");
  ASSERT_TRUE(Iscsi.Node.has_value());
  ASSERT_EQ(Iscsi.Node->size(), 65535u);
  EXPECT_EQ(HexString(Bytes(Iscsi.Node->begin() + 16, Iscsi.Node->begin() + 18)), "0700");
  EXPECT_EQ(Bytes(Iscsi.Node->begin() + 18, Iscsi.Node->end() - 1), Bytes(65516, 'n'));
  EXPECT_EQ(Iscsi.Node->back(), 0);

  std::u16string Servers;
  // The last of the 4095 servers, index 4094, differs from the rest, so the check below can tell
  // the final slot from a repeated earlier one.
  for (int I = 0; I < 4095; I++) {
    Servers += I == 0 ? u"0.0.0.1" : (I == 4094 ? u",9.8.7.6" : u",0.0.0.1");
  }
  ParseOutcome Dns = ParseExact(u"Dns", Servers);
  ASSERT_TRUE(Dns.Node.has_value());
  ASSERT_EQ(Dns.Node->size(), 65525u);
  EXPECT_EQ(HexString(Bytes(Dns.Node->begin() + 5, Dns.Node->begin() + 9)), "00000001");
  // The last slot starts 16 bytes before the end; its first four bytes hold the IPv4 address.
  EXPECT_EQ(HexString(Bytes(Dns.Node->end() - 16, Dns.Node->end() - 12)), "09080706");

  // The ",v" makes the text longer than the node can hold, yet the node is built, because only the
  // part before the comma counts towards the limit.
  ParseOutcome Uri = ParseExact(u"Uri", std::u16string(65531, u'u') + u",v");
  ASSERT_TRUE(Uri.Node.has_value());
  EXPECT_EQ(Bytes(Uri.Node->begin() + 4, Uri.Node->end()), Bytes(65531, 'u'));
}

// Each keyword of the tables above appears once with text that would otherwise give a node, so the
// pool is the only reason for none. For Dns this means the text must not be empty, as empty text
// gives none anyway.
TEST(NetworkNodesFromText, GiveNoneWhenThePoolIsExhausted) {
  const FromTextCase Cases[] = {
      {"VenPcAnsi", "", ""},       {"VenVt100", "", ""},       {"VenVt100Plus", "", ""},
      {"VenUtf8", "", ""},         {"DebugPort", "", ""},      {"UartFlowCtrl", "XonXoff", ""},
      {"Uart", "115200,8,N,1", ""}, {"MAC", "001122334455,1", ""}, {"IPv4", "1.2.3.4", ""},
      {"IPv6", "::1", ""},         {"iSCSI", "t,1,2", ""},     {"Vlan", "1", ""},
      {"Dns", "1.2.3.4", ""},      {"Uri", "http://a", ""},    {"Bluetooth", "001122334455", ""},
      {"Wi-Fi", "net", ""},        {"BluetoothLE", "001122334455,1", ""},
  };
  ExpectNoNodeWithoutPool(Cases);
}

}  // namespace

// Sits outside the unnamed namespace so that the image test can call it; the tables cannot be
// reached from other files. A table left out here is still checked against the host build but
// never against the image. The tests that build their own inputs, such as the length limits, are
// not part of the list.
std::vector<FromTextCase> MessagingNetworkFromTextCases() {
  std::vector<FromTextCase> All;
  AppendCases(All, TerminalNodesFromTextCarryTheirGuidAndNoData);
  AppendCases(All, UartFlowCtrlNodeFromTextKnowsTwoWordsAndNoNumbers);
  AppendCases(All, UartNodeFromTextReadsWordsAndNumbers);
  AppendCases(All, UartNodeFromTextParityIsItsFirstCharacterStopBitsTheWholeWord);
  AppendCases(All, MacNodeFromTextAddressLengthFollowsTheInterfaceType);
  AppendCases(All, MacNodeFromTextMalformedAddressesStayZero);
  AppendCases(All, Ipv4NodeFromTextBuildsTheFullNode);
  AppendCases(All, Ipv4NodeFromTextGatewayAndMaskNeedEachOther);
  AppendCases(All, Ipv4NodeFromTextMalformedAddressesStayZero);
  AppendCases(All, Ipv6NodeFromTextBuildsTheFullNode);
  AppendCases(All, Ipv6NodeFromTextGatewayAndPrefixNeedEachOther);
  AppendCases(All, Ipv6NodeFromTextMalformedAddressesStayZero);
  AppendCases(All, IscsiNodeFromTextBuildsTheNode);
  AppendCases(All, VlanNodeFromTextKeepsTheLow16Bits);
  AppendCases(All, DnsNodeFromTextOneSlotPerParameter);
  AppendCases(All, DnsNodeFromTextTheFirstSeparatorDecidesTheFamily);
  AppendCases(All, UriNodeFromTextStoresTheTextUpToTheFirstComma);
  AppendCases(All, BluetoothNodesFromTextTwelveDigitsInStoredOrder);
  AppendCases(All, BluetoothNodesFromTextMalformedAddressesStayZero);
  AppendCases(All, WifiNodeFromTextStoresAtMost32Characters);
  return All;
}
