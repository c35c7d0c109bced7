// Node-size limits of the from-text parsers at their edges: the longest
// string or data a node of at most 65,535 bytes holds builds a node of exactly
// that Length, and one character (or byte, or server) more gives no node and
// leaks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/from_text/parse_case.h"

namespace {

struct LimitCase {
  const char *Keyword;
  std::function<std::string(std::size_t)> Params;  // the text for n units
  std::size_t Longest;                             // the most units a node holds
  std::size_t Length;                              // that node's Length
  std::size_t Offset;                              // where the last unit's byte lies
};

std::string Repeat(const std::string &Unit, std::size_t Count) {
  std::string Out;
  Out.reserve(Unit.size() * Count);
  for (std::size_t I = 0; I < Count; I++) Out += Unit;
  return Out;
}

const std::string Guid = "DFA66065-B419-11D3-9A2D-0090273FC14D";

TEST(FromTextLimits, LongestFieldAndOneMore) {
  const LimitCase Cases[] = {
      // Uri: Length 4 + characters, no terminator.
      {"Uri", [](std::size_t N) { return std::string(N, 'u'); }, 65531, 65535, 65534},
      // BBS description: Length 8 + characters + NUL.
      {"BBS", [](std::size_t N) { return "HD," + std::string(N, 'd') + ",0x0"; }, 65526, 65535, 65533},
      // iSCSI target name: Length 18 + characters + NUL.
      {"iSCSI", [](std::size_t N) { return std::string(N, 't') + ",0x0,0x0,None,None,None,TCP"; },
       65516, 65535, 65533},
      // USB WWID serial: Length 10 + 2 bytes a character; 65,535 is odd.
      {"UsbWwid", [](std::size_t N) { return "0x0,0x0,0x0," + std::string(N, 's'); }, 32762, 65534,
       65532},
      // AcpiEx strings: Length 16 + each string and its NUL.
      {"AcpiEx", [](std::size_t N) { return "PNP0A03,PNP0A03,0x0," + std::string(N, 'h') + ",,"; },
       65516, 65535, 65531},
      // AcpiExp: an empty HID string, then the UID string.
      {"AcpiExp", [](std::size_t N) { return "PNP0A03,0," + std::string(N, 'u'); }, 65516, 65535, 65532},
      // Vendor data: Length 20 + bytes.
      {"VenHw", [](std::size_t N) { return Guid + "," + Repeat("AB", N); }, 65515, 65535, 65534},
      // Generic node data: Length 4 + bytes.
      {"Path", [](std::size_t N) { return "1,1," + Repeat("CD", N); }, 65531, 65535, 65534},
      // DNS servers: Length 5 + 16 a server.
      {"Dns", [](std::size_t N) {
         std::string Out;
         for (std::size_t I = 0; I < N; I++) Out += (I ? ",10.0.0." : "10.0.0.") + std::to_string(I % 250 + 1);
         return Out;
       },
       4095, 65525, 65509},
  };
  for (const LimitCase &C : Cases) {
    SCOPED_TRACE(C.Keyword);
    const ParseOutcome Longest = ParseExact(Utf16(C.Keyword), C.Params(C.Longest));
    ASSERT_TRUE(Longest.Node.has_value());
    EXPECT_EQ(Longest.Node->size(), C.Length);
    EXPECT_EQ((*Longest.Node)[2] | ((*Longest.Node)[3] << 8), static_cast<int>(C.Length));
    EXPECT_NE((*Longest.Node)[C.Offset], 0) << "the last unit was not stored";
    EXPECT_EQ(Longest.LeakedBlocks, 0u);
    const ParseOutcome OneMore = ParseExact(Utf16(C.Keyword), C.Params(C.Longest + 1));
    EXPECT_FALSE(OneMore.Node.has_value());
    EXPECT_EQ(OneMore.LeakedBlocks, 0u);
    EXPECT_EQ(OneMore.BadFrees, 0u);
  }
}

}  // namespace
