// Every text of the to-text case tables through the strict reading, as a node
// text. What the to-text side writes must pass, except the texts listed below:
// those the lenient reading cannot read back into their node (placeholders for
// values that have no text, display-only forms read as other fields, the IPv6
// prefix length written where the reading expects the gateway), and file path
// nodes alone whose names do not show that a file path is meant.
//
// Built from the family tests of tests/to_text (cmake/strict.cmake), whose
// case tables register themselves; only this suite runs here.
#include <gtest/gtest.h>

#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/strict_check.h"
#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "walk/from_text_walker.h"

namespace {

std::optional<std::string> LenientNodeHex(const std::u16string &Text) {
  HostPool Pool;
  UINTN Size = 0;
  UINT8 *Node = DeviceNodeFromText(&HostFromTextTables, Text.c_str(), &Size, nullptr);
  if (Node == nullptr) {
    return std::nullopt;
  }
  std::string Hex = HexString(Bytes(Node, Node + Size));
  PoolFree(Node);
  return Hex;
}

struct ExpectedRefusal {
  std::string Text;
  bool LosesData;  // the lenient reading does not give back the node
  const char *Why;
};

const std::string Zero6 = "0000:0000:0000:0000:0000:0000:0000:0000";

// clang-format off
const std::vector<ExpectedRefusal> ExpectedRefusals = {
    {"Acpi(0x12345678,0x2)", true, "a non-PNP HID is written as a number, which is read as letters"},
    {"Acpi(0x00000001,0x0)", true, "the same"},
    {"Acpi(0x0A030443,0x0)", true, "the same"},
    {"AcpiEx(ABCD0001,,0x5)", true, "display only: the HID string is read as an EISA ID"},
    {"AcpiEx(HS,CS,US)", true, "display only: the same"},
    {"PciRoot(XYZ)", true, "display only: the UID string is read as a number"},
    {"PcieRoot(R1)", true, "display only: the same"},
    {"Ata(0xFFFF)", true, "display only: the LUN is read as the controller"},
    {"Dns()", true, "a node without servers, which no text builds"},
    {"HD(-1,MBR,0x12345678,0x800,0x100000)", true, "partition number 0xFFFFFFFF written signed"},
    {"IPv6(" + Zero6 + ",TCP,StatefulAutoConfigure," + Zero6 + ",0x40," + Zero6 + ")", true,
     "the prefix length is written where the reading takes the gateway"},
    {"IPv6(" + Zero6 + ",UDP,StatelessAutoConfigure," + Zero6 + ",0x40," + Zero6 + ")", true, "the same"},
    {"IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,TCP,Static,0001:0203:0405:0607:0809:0A0B:0C0D:0E0F,"
     "0x80,2001:0DB8:0000:0000:0000:0000:0000:00FE)", true, "the same"},
    {"Uart(115200,8,x,x)", true, "parity and stop bits without a word are written as x"},
    // File path nodes alone whose names show no '\' or '.': nothing says a
    // file path is meant.
    {"", false, "an empty file path"},
    {"ab", false, "a bare name"},
    {"a?b", false, "the same"},
    {std::string(128, 'a'), false, "the same"},
    {std::string(128, 'a') + "b", false, "the same"},
};
// clang-format on

TEST(StrictToTextOutputs, EveryToTextCasePassesUnlessItCannotBeReadBack) {
  const std::vector<ToTextCase> Cases = CollectToTextCases();
  ASSERT_GT(Cases.size(), 100u);
  std::map<std::string, bool> Listed;  // text, loses data
  for (const ExpectedRefusal &Refusal : ExpectedRefusals) {
    Listed[Refusal.Text] = Refusal.LosesData;
  }
  std::set<std::string> Refused;
  for (const ToTextCase &Case : Cases) {
    SCOPED_TRACE(Case.Expected + (Case.DisplayOnly ? " (display only)" : "") +
                 (Case.AllowShortcuts ? " (shortcuts)" : ""));
    const std::u16string Text = Utf16(Case.Expected);
    const devpath_api::StrictFinding Finding =
        devpath_api::CheckStrict(Text.data(), Text.size(), false);
    if (!Finding.Refused) {
      continue;
    }
    Refused.insert(Case.Expected);
    EXPECT_EQ(Listed.count(Case.Expected), 1u) << "refused: " << Finding.Message;
    // A refusal for loss is right only where the lenient reading loses something.
    if (Listed.count(Case.Expected) == 1 && Listed[Case.Expected] && !Case.DisplayOnly) {
      EXPECT_NE(LenientNodeHex(Text), HexString(Case.Node)) << "reads back, yet " << Finding.Message;
    }
  }
  for (const ExpectedRefusal &Refusal : ExpectedRefusals) {
    EXPECT_EQ(Refused.count(Refusal.Text), 1u) << "no longer refused: " << Refusal.Text;
  }
}

}  // namespace
