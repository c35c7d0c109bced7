// Vendor nodes of the three families and the end-of-instance node to text,
// from hand-built nodes; then the short and general forms read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/node_bytes.h"
#include "tests/to_text/cases.h"
#include "tests/to_text/flag_text_case.h"

namespace {

const std::string Vt100 = "DFA66065-B419-11D3-9A2D-0090273FC14D";
const std::string PcAnsi = "E0C14753-F9BE-11D2-9A0C-0090273FC14D";
const std::string Vt100Plus = "7BAEC70B-57E0-4C76-8E87-2F9E28088343";
const std::string Utf8 = "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88";
const std::string Uart = "37499A9D-542F-4C89-A026-35DA142094E4";
const std::string Sas = "D487DDB4-008B-11D9-AFDC-001083FFCA4D";
const std::string Debug = "EBA4E8D2-3858-41EC-A281-2647BA9660D0";
const std::string Other = "01234567-89AB-CDEF-0123-456789ABCDEF";

Bytes Vendor(std::uint8_t Type, const std::string &Guid, const std::string &DataHex = "") {
  const std::uint8_t SubType = Type == 0x01 ? 0x04 : Type == 0x03 ? 0x0A : 0x03;
  return MakeNode(Type, SubType, HexBytes(GuidHex(Guid) + DataHex));
}

Bytes Msg(const std::string &Guid, const std::string &DataHex = "") { return Vendor(0x03, Guid, DataHex); }

// SasNode body after the GUID: reserved u32, address u64, LUN u64, topology
// u16, relative target port u16, all little-endian.
Bytes SasNodeOf(const std::string &Reserved, const std::string &Address, const std::string &Topology) {
  return Msg(Sas, Reserved + Address + "0000000000000000" + Topology + "0100");
}

const std::string Addr5A = "5A00000000000000";

TO_TEXT_CASES_TEST(VendorNodeToText, GeneralFormShowsFamilyGuidAndEveryDataByte) {
  std::string Counting;
  for (int I = 0; I < 300; I++) {
    Counting += HexString(Bytes{static_cast<std::uint8_t>(I)});
  }
  ExpectFlagTexts({
      {Vendor(0x01, Vt100), false, false, "VenHw(" + Vt100 + ")"},  // no data: no comma
      {Vendor(0x01, Vt100), true, true, "VenHw(" + Vt100 + ")"},  // hardware: never a shortcut
      {Vendor(0x04, Vt100, "0AFF"), false, false, "VenMedia(" + Vt100 + ",0AFF)"},
      {Vendor(0x04, Vt100, "0AFF"), false, true, "VenMedia(" + Vt100 + ",0AFF)"},  // media: never a shortcut
      {Vendor(0x04, Other, "00"), false, false, "VenMedia(" + Other + ",00)"},  // one zero byte still shows
      {Msg(Vt100), false, false, "VenMsg(" + Vt100 + ")"},  // shortcuts off
      {Msg(Other, "ABCDEF"), false, true, "VenMsg(" + Other + ",ABCDEF)"},  // unknown GUID under shortcuts
      {Msg(Other, "ABCDEF"), true, false, "VenMsg(" + Other + ",ABCDEF)"},  // DisplayOnly ignored
      {Vendor(0x01, Other, Counting), false, false, "VenHw(" + Other + "," + Counting + ")"},  // long data
  });
}

TO_TEXT_CASES_TEST(VendorNodeToText, MessagingShortcutsForTerminalsAndDebugPortIgnoreData) {
  ExpectFlagTexts({
      {Msg(PcAnsi), false, true, "VenPcAnsi()"},
      {Msg(PcAnsi, "01020304"), false, true, "VenPcAnsi()"},  // data not shown
      {Msg(Vt100), false, true, "VenVt100()"},
      {Msg(Vt100), true, true, "VenVt100()"},
      {Msg(Vt100Plus), false, true, "VenVt100Plus()"},
      {Msg(Utf8, "FF"), false, true, "VenUtf8()"},
      {Msg(Debug), false, true, "DebugPort()"},
      {Msg(Debug, "00"), false, true, "DebugPort()"},
      {Msg(PcAnsi, "01020304"), false, false, "VenMsg(" + PcAnsi + ",01020304)"},
      {Msg(Debug), false, false, "VenMsg(" + Debug + ")"},
  });
}

// FlowControlMap & 3 == 3 has no word: the general form keeps the exact bytes.
TO_TEXT_CASES_TEST(VendorNodeToText, UartFlowControlWordsFromTheLowTwoBits) {
  ExpectFlagTexts({
      {Msg(Uart, "00000000"), false, true, "UartFlowCtrl(None)"},
      {Msg(Uart, "01000000"), false, true, "UartFlowCtrl(Hardware)"},
      {Msg(Uart, "02000000"), false, true, "UartFlowCtrl(XonXoff)"},
      {Msg(Uart, "12000000"), false, true, "UartFlowCtrl(XonXoff)"},  // only bits 0 and 1 count
      {Msg(Uart, "00000080"), false, true, "UartFlowCtrl(None)"},  // high byte of the u32
      {Msg(Uart, "0100000055"), false, true, "UartFlowCtrl(Hardware)"},  // trailing byte not shown
      {Msg(Uart, "03000000"), false, true, "VenMsg(" + Uart + ",03000000)"},
      {Msg(Uart, "FFFFFFFF"), false, true, "VenMsg(" + Uart + ",FFFFFFFF)"},
      {Msg(Uart, "02000000"), false, false, "VenMsg(" + Uart + ",02000000)"},
  });
}

TO_TEXT_CASES_TEST(VendorNodeToText, SasFormDecodesTheTopologyWord) {
  const std::string Pre = "SAS(0x5A,0x0,0x1,";
  ExpectFlagTexts({
      {SasNodeOf("00000000", Addr5A, "2203"), false, true, Pre + "SAS,External,Direct,0x4,0x0)"},
      {SasNodeOf("00000000", Addr5A, "0000"), false, true, Pre + "NoTopology,0,0,0,0x0)"},
      {SasNodeOf("00000000", Addr5A, "0011"), false, true, Pre + "NoTopology,0,0,0,0x0)"},  // bay bits alone
      {SasNodeOf("00000000", Addr5A, "8300"), false, true, Pre + "0x83,0,0,0,0x0)"},  // bit 7: raw
      {SasNodeOf("00000000", Addr5A, "8000"), false, true, Pre + "0x80,0,0,0,0x0)"},  // kind 0 with bit 7
      {SasNodeOf("00000000", Addr5A, "8200"), false, true, Pre + "0x82,0,0,0,0x0)"},  // kind 2 with bit 7
      {SasNodeOf("00000000", Addr5A, "0300"), false, true, Pre + "0x3,0,0,0,0x0)"},  // kind above 2
      {SasNodeOf("00000000", Addr5A, "FE7F"), false, true, Pre + "0x7FFE,0,0,0,0x0)"},
      {SasNodeOf("00000000", Addr5A, "1107"), false, true, Pre + "SATA,Internal,Direct,0,0x0)"},  // kind 1: no bay
      {SasNodeOf("00000000", Addr5A, "7202"), false, true, Pre + "SATA,External,Expanded,0x3,0x0)"},
      {SasNodeOf("00000000", Addr5A, "42FF"), false, true, Pre + "SAS,Internal,Expanded,0x100,0x0)"},  // bay 256
      {SasNodeOf("00000000", Addr5A, "0F00"), false, true, Pre + "0xF,0,0,0,0x0)"},
      {SasNodeOf("EFBEADDE", "0123456789ABCDEF", "0000"), false, true,
       "SAS(0xEFCDAB8967452301,0x0,0x1,NoTopology,0,0,0,0xDEADBEEF)"},
      {SasNodeOf("00000000", Addr5A, "2203"), false, false,
       "VenMsg(" + Sas + ",000000005A00000000000000000000000000000022030100)"},
  });
}

TO_TEXT_CASES_TEST(EndInstanceNodeToText, AddsExactlyOneCommaWhateverTheFlags) {
  ExpectFlagTexts({
      {MakeNode(0x7F, 0x01, {}), false, false, ","},
      {MakeNode(0x7F, 0x01, {}), true, true, ","},
      {MakeNode(0x7F, 0x01, HexBytes("AABB")), false, true, ","},  // body never read
  });
}

TEST(VendorNodeToText, TextsReadBackIntoTheSameNode) {
  ExpectTextsReadBack({
      {Vendor(0x01, Vt100), false},
      {Vendor(0x04, Other, "0AFF"), true},
      {Msg(Other, "ABCDEF"), true},
      {Msg(PcAnsi), true},
      {Msg(Vt100), true},
      {Msg(Vt100Plus), true},
      {Msg(Utf8), true},
      {Msg(Debug), true},
      {Msg(Uart, "00000000"), true},
      {Msg(Uart, "01000000"), true},
      {Msg(Uart, "02000000"), true},
      {Msg(Uart, "03000000"), true},  // general form for the value without a word
      {Msg(Uart, "13000000"), true},
      {SasNodeOf("00000000", Addr5A, "2203"), true},
      {SasNodeOf("00000000", Addr5A, "0000"), true},
      {SasNodeOf("07000000", "0123456789ABCDEF", "5201"), true},
  });
}

}  // namespace
