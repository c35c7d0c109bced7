// Network, serial and wireless messaging nodes to text, from hand-built nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "tests/to_text/flag_text_case.h"
#include "tests/to_text/node_text_case.h"

namespace {

constexpr std::uint8_t Msg = 0x03;

Bytes Node(std::uint8_t SubType, const std::string &BodyHex) {
  return MakeNode(Msg, SubType, HexBytes(BodyHex));
}

std::string Zeros(std::size_t Count) { return std::string(2 * Count, '0'); }

std::string AsciiHex(const std::string &Text) { return HexString(Bytes(Text.begin(), Text.end())); }

const std::string Ipv6Zero = "0000:0000:0000:0000:0000:0000:0000:0000";

TO_TEXT_CASES_TEST(MacNodeToText, ShowsSixBytesForEthernetTypesAndAllThirtyTwoOtherwise) {
  const std::string Address = "001122AABBCC" + Zeros(26);
  const std::string Counting = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
  ExpectNodeTexts({
      {Node(0x0B, Address + "01"), false, "MAC(001122AABBCC,0x1)"},
      {Node(0x0B, Address + "00"), false, "MAC(001122AABBCC,0x0)"},
      {Node(0x0B, Counting + "06"), false, "MAC(" + Counting + ",0x6)"},
      {Node(0x0B, Counting + "02"), false, "MAC(" + Counting + ",0x2)"},  // first full-width type
      {Node(0x0B, Counting + "FF"), true, "MAC(" + Counting + ",0xFF)"},  // flag ignored
  });
}

// Body: local, remote, local port, remote port, protocol, static flag, then
// the optional gateway and mask. The ports are set to show they never appear.
Bytes Ipv4(const std::string &Protocol, const std::string &Static, const std::string &Tail) {
  return Node(0x0C, "C0A8000A" "C0A80001" "D2042E16" + Protocol + Static + Tail);
}

TO_TEXT_CASES_TEST(Ipv4NodeToText, ShowsGatewayAndMaskOnlyAtTheFullLength) {
  const std::string Full = "C0A800FE" "FFFFFF00";
  ExpectNodeTexts({
      {Ipv4("0600", "01", Full), false, "IPv4(192.168.0.1,TCP,Static,192.168.0.10,192.168.0.254,255.255.255.0)"},
      {Ipv4("0600", "01", Full), true, "IPv4(192.168.0.1)"},
      {Ipv4("1100", "00", Full), false, "IPv4(192.168.0.1,UDP,DHCP,192.168.0.10,192.168.0.254,255.255.255.0)"},
      {Ipv4("0100", "00", Full), false, "IPv4(192.168.0.1,0x1,DHCP,192.168.0.10,192.168.0.254,255.255.255.0)"},
      {Ipv4("0601", "02", Full), false, "IPv4(192.168.0.1,0x106,Static,192.168.0.10,192.168.0.254,255.255.255.0)"},
      // Shorter node (Length 19): no gateway or mask bytes exist to be read.
      {Ipv4("0600", "01", ""), false, "IPv4(192.168.0.1,TCP,Static,192.168.0.10)"},
      {Ipv4("0600", "01", ""), true, "IPv4(192.168.0.1)"},
      // Longer node (Length 28): the extra byte is not a gateway/mask layout.
      {Ipv4("0600", "01", Full + "00"), false, "IPv4(192.168.0.1,TCP,Static,192.168.0.10)"},
  });
}

// Body: local, remote, ports, protocol, origin, then the optional prefix
// length and gateway.
Bytes Ipv6(const std::string &Local, const std::string &Remote, const std::string &Protocol,
           const std::string &Origin, const std::string &Tail) {
  return Node(0x0D, Local + Remote + "D2042E16" + Protocol + Origin + Tail);
}

TO_TEXT_CASES_TEST(Ipv6NodeToText, ShowsPrefixAndGatewayOnlyAtTheFullLength) {
  const std::string Z = Zeros(16);
  const std::string LinkLocal = "FE80" + Zeros(13) + "01";
  const std::string Counting = "000102030405060708090A0B0C0D0E0F";
  const std::string Gateway = "20010DB8" + Zeros(11) + "FE";
  ExpectNodeTexts({
      {Ipv6(Z, Z, "1100", "01", "40" + Z), false,
       "IPv6(" + Ipv6Zero + ",UDP,StatelessAutoConfigure," + Ipv6Zero + ",0x40," + Ipv6Zero + ")"},
      {Ipv6(Counting, LinkLocal, "0600", "00", "80" + Gateway), false,
       "IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,TCP,Static,"
       "0001:0203:0405:0607:0809:0A0B:0C0D:0E0F,0x80,2001:0DB8:0000:0000:0000:0000:0000:00FE)"},
      {Ipv6(Z, LinkLocal, "0600", "00", "40" + Z), true, "IPv6(FE80:0000:0000:0000:0000:0000:0000:0001)"},
      {Ipv6(Z, Z, "0600", "02", "40" + Z), false,
       "IPv6(" + Ipv6Zero + ",TCP,StatefulAutoConfigure," + Ipv6Zero + ",0x40," + Ipv6Zero + ")"},
      {Ipv6(Z, Z, "0600", "07", "40" + Z), false,
       "IPv6(" + Ipv6Zero + ",TCP,StatefulAutoConfigure," + Ipv6Zero + ",0x40," + Ipv6Zero + ")"},
      {Ipv6(Z, Z, "3A00", "00", "00" + Z), false,
       "IPv6(" + Ipv6Zero + ",0x3A,Static," + Ipv6Zero + ",0x0," + Ipv6Zero + ")"},
      // Shorter node (Length 43): no prefix length or gateway bytes exist.
      {Ipv6(Z, LinkLocal, "0600", "01", ""), false,
       "IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,TCP,StatelessAutoConfigure," + Ipv6Zero + ")"},
      // Longer node (Length 61): not the layout with a prefix and gateway.
      {Ipv6(Z, Z, "0600", "00", "40" + Z + "00"), false, "IPv6(" + Ipv6Zero + ",TCP,Static," + Ipv6Zero + ")"},
  });
}

TO_TEXT_CASES_TEST(InfinibandNodeToText, ShowsThePortGidAsAGuid) {
  ExpectNodeTexts({
      {Node(0x09, "01000000" "61DFE48BCA93D211AA0D00E098032B8C" "8877665544332211" + Zeros(8) +
                      "FFFFFFFFFFFFFFFF"),
       false, "Infiniband(0x1,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x1122334455667788,0x0,0xFFFFFFFFFFFFFFFF)"},
      {Node(0x09, "FFFFFFFF" + Zeros(16) + "01" + Zeros(7) + "0200000000000000" "0300000000000080"), false,
       "Infiniband(0xFFFFFFFF,00000000-0000-0000-0000-000000000000,0x1,0x2,0x8000000000000003)"},
  });
}

// Body: reserved, baud rate, data bits, parity, stop bits.
Bytes Uart(const std::string &Baud, const std::string &DataParityStop) {
  return Node(0x0E, "00000000" + Baud + DataParityStop);
}

TO_TEXT_CASES_TEST(UartNodeToText, ShowsDefaultsAndEveryParityAndStopBitsWord) {
  const std::string B115200 = "00C2010000000000";
  ExpectNodeTexts({
      {Uart(B115200, "080101"), false, "Uart(115200,8,N,1)"},
      {Uart(Zeros(8), "000000"), false, "Uart(DEFAULT,DEFAULT,D,D)"},
      {Uart(B115200, "080202"), false, "Uart(115200,8,E,1.5)"},
      {Uart(B115200, "070303"), false, "Uart(115200,7,O,2)"},
      {Uart(B115200, "080401"), false, "Uart(115200,8,M,1)"},
      {Uart(B115200, "080501"), false, "Uart(115200,8,S,1)"},
      {Uart(B115200, "080604"), false, "Uart(115200,8,x,x)"},  // first values past the words
      {Uart(B115200, "0809FF"), false, "Uart(115200,8,x,x)"},
      {Uart("0000000001000000", "FF0101"), false, "Uart(4294967296,255,N,1)"},  // 64-bit baud
  });
}

// Body: network protocol, login options, LUN (most significant first), target
// portal group tag, target name and its NUL.
Bytes Iscsi(const std::string &Protocol, const std::string &Login, const std::string &Lun,
            const std::string &Tag, const std::string &Name, const std::string &After = "") {
  return Node(0x13, Protocol + Login + Lun + Tag + AsciiHex(Name) + "00" + After);
}

TO_TEXT_CASES_TEST(IscsiNodeToText, ShowsDigestsAuthenticationAndProtocol) {
  const std::string Lun0 = Zeros(8);
  const std::string Name = "iqn.2024-01.org.example:disk";
  const std::string Head = "iSCSI(" + Name + ",0x1,0x0000000000000000,";
  ExpectNodeTexts({
      {Iscsi("0000", "0A00", Lun0, "0100", Name), false, Head + "CRC32C,CRC32C,CHAP_BI,TCP)"},
      {Iscsi("0000", "0200", Lun0, "0100", Name), false, Head + "CRC32C,None,CHAP_BI,TCP)"},
      {Iscsi("0000", "0800", Lun0, "0100", Name), false, Head + "None,CRC32C,CHAP_BI,TCP)"},
      {Iscsi("0000", "0010", Lun0, "0100", Name), false, Head + "None,None,CHAP_UNI,TCP)"},
      {Iscsi("0000", "0008", Lun0, "0100", Name), false, Head + "None,None,None,TCP)"},
      {Iscsi("0000", "0018", Lun0, "0100", Name), false, Head + "None,None,None,TCP)"},  // no-auth wins
      {Iscsi("0100", "0000", Lun0, "0100", Name), false, Head + "None,None,CHAP_BI,reserved)"},
      {Iscsi("0000", "0000", "0123456789ABCDEF", "FFFF", "t"), false,
       "iSCSI(t,0xFFFF,0x0123456789ABCDEF,None,None,CHAP_BI,TCP)"},
      {Iscsi("0000", "0000", Lun0, "0000", ""), false, "iSCSI(,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
      // Bytes after the name's NUL are not part of the name.
      {Iscsi("0000", "0000", Lun0, "0000", "ab", "6364"), false,
       "iSCSI(ab,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
  });
}

TO_TEXT_CASES_TEST(VlanNodeToText, ShowsTheIdInDecimal) {
  ExpectNodeTexts({
      {Node(0x14, "6400"), false, "Vlan(100)"},
      {Node(0x14, "0000"), false, "Vlan(0)"},
      {Node(0x14, "FFFF"), false, "Vlan(65535)"},  // unsigned 16-bit, never negative
  });
}

TO_TEXT_CASES_TEST(DnsNodeToText, ShowsEveryWholeServerSlot) {
  // Bytes after the four of an IPv4 address are part of its slot, not shown.
  const std::string First = "0A000001" + std::string(24, 'E');
  const std::string Second = "0A000002" + Zeros(12);
  const std::string LinkLocal = "FE80" + Zeros(13) + "01";
  const std::string Counting = "000102030405060708090A0B0C0D0E0F";
  ExpectNodeTexts({
      {Node(0x1F, "00" + First + Second), false, "Dns(10.0.0.1,10.0.0.2)"},
      {Node(0x1F, "00" + First), false, "Dns(10.0.0.1)"},
      {Node(0x1F, "00"), false, "Dns()"},                       // Length 5: no server
      {Node(0x1F, "01"), false, "Dns()"},
      {Node(0x1F, "00" + First + Zeros(15)), false, "Dns(10.0.0.1)"},  // partial second slot dropped
      {Node(0x1F, "01" + LinkLocal), false, "Dns(FE80:0000:0000:0000:0000:0000:0000:0001)"},
      {Node(0x1F, "02" + LinkLocal + Counting), false,
       "Dns(FE80:0000:0000:0000:0000:0000:0000:0001,0001:0203:0405:0607:0809:0A0B:0C0D:0E0F)"},
  });
}

TO_TEXT_CASES_TEST(UriNodeToText, ShowsExactlyTheBytesOfTheNode) {
  ExpectNodeTexts({
      {Node(0x18, ""), false, "Uri()"},
      {Node(0x18, AsciiHex("http://192.168.0.1/boot.efi")), false, "Uri(http://192.168.0.1/boot.efi)"},
      {Node(0x18, AsciiHex("a%d%s")), false, "Uri(a%d%s)"},  // a value, never a format
      {Node(0x18, AsciiHex("ab") + "00" + AsciiHex("cd")), false, "Uri(ab)"},  // stops at a zero byte
  });
}

TEST(UriNodeToText, NeedsNoMemoryBeyondTheText) {
  HostPool Pool;
  Bytes Uri = Node(0x18, AsciiHex("tftp://server/file"));
  // The first allocation is the text block; a temporary copy would be a second.
  Pool.FailAllocationsFrom(2);
  TextBuffer Buffer = {};
  UriNodeToText(&Buffer, reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Uri.data()), FALSE, FALSE);
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_EQ(Narrow(std::u16string(Buffer.Text, Buffer.Length)), "Uri(tftp://server/file)");
  PoolFree(Buffer.Text);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

TO_TEXT_CASES_TEST(BluetoothNodeToText, ShowsTheAddressInStoredOrder) {
  ExpectNodeTexts({
      {Node(0x1B, "010203040506"), false, "Bluetooth(010203040506)"},
      {Node(0x1B, "ABCDEF000A0B"), false, "Bluetooth(ABCDEF000A0B)"},
      {Node(0x1E, "010203040506" "01"), false, "BluetoothLE(010203040506,0x01)"},
      {Node(0x1E, "ABCDEF000A0B" "FF"), false, "BluetoothLE(ABCDEF000A0B,0xFF)"},
  });
}

TO_TEXT_CASES_TEST(WifiNodeToText, ShowsTheNameUpToItsFirstZeroOrAllThirtyTwoBytes) {
  const std::string Full = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  ExpectNodeTexts({
      {Node(0x1C, AsciiHex("HomeNet") + Zeros(25)), false, "Wi-Fi(HomeNet)"},
      {Node(0x1C, AsciiHex(Full)), false, "Wi-Fi(" + Full + ")"},  // no terminator in the node
      {Node(0x1C, Zeros(32)), false, "Wi-Fi()"},
      {Node(0x1C, AsciiHex("ab") + "00" + AsciiHex("junk") + Zeros(25)), false, "Wi-Fi(ab)"},
      {Node(0x1C, AsciiHex("50%s") + Zeros(28)), false, "Wi-Fi(50%s)"},
  });
}

// Nodes as the parsers build them (ports zero, full lengths, zero-filled
// fields) read back from their own texts.
TEST(NetworkNodeToText, TextsReadBackIntoTheSameNode) {
  const std::string LinkLocal = "FE80" + Zeros(13) + "01";
  ExpectTextsReadBack({
      {Node(0x0B, "001122AABBCC" + Zeros(26) + "01"), false},
      {Node(0x0B, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F" "06"), false},
      {Node(0x0C, "C0A8000A" "C0A80001" "00000000" "0600" "01" "C0A800FE" "FFFFFF00"), false},
      {Node(0x0C, "C0A8000A" "C0A80001" "00000000" "1100" "00" + Zeros(8)), false},
      {Node(0x0D, Zeros(16) + LinkLocal + "00000000" "0600" "00" + Zeros(17)), false},  // prefix and gateway zero
      {Node(0x09, "01000000" "61DFE48BCA93D211AA0D00E098032B8C" "8877665544332211" + Zeros(8) +
                      "FFFFFFFFFFFFFFFF"), false},
      {Uart("00C2010000000000", "080101"), false},
      {Uart("80250000" + Zeros(4), "070303"), false},
      {Iscsi("0000", "0A00", "0123456789ABCDEF", "0100", "iqn.2024-01.org.example:disk"), false},
      {Iscsi("0000", "0010", Zeros(8), "0000", "t"), false},
      {Node(0x14, "6400"), false},
      {Node(0x1F, "00" "0A000001" + Zeros(12) + "0A000002" + Zeros(12)), false},
      {Node(0x1F, "01" + LinkLocal), false},
      {Node(0x18, AsciiHex("http://192.168.0.1/boot.efi")), false},
      {Node(0x18, ""), false},
      {Node(0x1B, "010203040506"), false},
      {Node(0x1E, "010203040506" "01"), false},
      {Node(0x1C, AsciiHex("HomeNet") + Zeros(25)), false},
  });
}

// Two texts do not read back into their node: the "Uart" parser takes DEFAULT
// as 115200 baud and 8 data bits, and a full-length IPv6 node shows its prefix
// length before its gateway while the parser reads the gateway first.
TEST(NetworkNodeToText, DefaultUartAndFullIpv6DoNotReadBackUnchanged) {
  const Bytes DefaultUart = Uart(Zeros(8), "000000");
  const std::optional<std::string> UartText = NodeToText(DefaultUart);
  ASSERT_EQ(UartText, "Uart(DEFAULT,DEFAULT,D,D)");
  EXPECT_EQ(NodeFromText(u"Uart", u"DEFAULT,DEFAULT,D,D"), Uart("00C2010000000000", "080000"));

  const std::string Gateway = "20010DB8" + Zeros(11) + "FE";
  const Bytes FullIpv6 = Node(0x0D, Zeros(16) + Zeros(16) + "00000000" "0600" "00" "40" + Gateway);
  const std::optional<std::string> Text = NodeToText(FullIpv6);
  ASSERT_EQ(Text, "IPv6(" + Ipv6Zero + ",TCP,Static," + Ipv6Zero + ",0x40,2001:0DB8:0000:0000:0000:0000:0000:00FE)");
  const std::optional<Bytes> Back = NodeFromText(u"IPv6", Utf16(Text->substr(5, Text->size() - 6)));
  ASSERT_TRUE(Back.has_value());
  EXPECT_NE(HexString(*Back), HexString(FullIpv6));
}

}  // namespace
