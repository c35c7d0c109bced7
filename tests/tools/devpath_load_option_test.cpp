// load-option --json, load-option on files that are no load option, and
// make-load-option with several device paths and --args.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/tool_folder_test.h"
#include "tests/tools/efivars_dump.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts load options in front of the devpath tool and checks its exit status, standard output and
// standard error. The bytes come from a machine's variable dump, from hand-written hex or from the
// tool's own make-load-option, whose output is fed back to load-option. They reach the tool as a
// file in Dir_ or on standard input. JSON output is parsed and compared field by field, so neither
// key order nor layout matters.
class DevpathLoadOption : public ToolFolderTest {
 protected:
  DevpathLoadOption() : ToolFolderTest("devpath") {}
};

TEST_F(DevpathLoadOption, JsonOfEachEntryOfAMachine) {
  const VariableFolder Server = LoadDump("server");
  const struct {
    const char *Variable;
    const char *Description;
    std::size_t Paths;
    // Held as json so that nullptr matches a JSON null and a string matches a JSON string, with
    // one comparison for both.
    json OptionalText;
  } Cases[] = {
      {"Boot0000", "Boot Manager Menu", 1, nullptr},
      {"Boot0001", "Recovery", 2, nullptr},
      {"Boot0002", "UEFI HTTPv4 (MAC:0025904C2A10)", 1, nullptr},
      {"Boot0003", "Linux (serial console)", 1, "root=/dev/sda2 console=ttyS0,115200n8"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Variable);
    // at() throws when the dump lacks the variable, which fails the test here instead of handing
    // the tool an empty file.
    WriteWholeFile(Dir_ / "option", Server.at(Case.Variable + GlobalGuidSuffix));
    ToolRun R = Run({"load-option", "--json", (Dir_ / "option").string()});
    EXPECT_EQ(R.Exit, 0) << R.Err;
    const json Entry = json::parse(R.Out);
    EXPECT_FALSE(Entry.contains("variable"));
    EXPECT_FALSE(Entry.contains("number"));
    EXPECT_EQ(Entry["description"], Case.Description);
    EXPECT_EQ(Entry["attributes"], 1);
    EXPECT_EQ(Entry["active"], true);
    EXPECT_EQ(Entry["paths"].size(), Case.Paths);
    EXPECT_EQ(Entry["optional_data_text"], Case.OptionalText);
    EXPECT_EQ(Entry["error"], nullptr);
  }
}

TEST_F(DevpathLoadOption, JsonOfAnOptionThatDoesNotDecodeSaysWhereAndWhy) {
  // FilePathListLength 0x0E covers the 8-byte PCI node and 6 bytes of an
  // end node whose Length (0x0C) runs past the list.
  WriteWholeFile(Dir_ / "option", BytesText(HexBytes("01000000" "0E00" "41000000" "01010600021F" "7FFF0C00")));
  // --raw makes the tool read the first four bytes as attributes, so they cannot be taken for an
  // efivarfs prefix.
  ToolRun R = Run({"load-option", "--json", "--raw", (Dir_ / "option").string()});
  EXPECT_EQ(R.Exit, 1);
  // The failure is still a JSON document on standard output, told apart by exit status 1 and an
  // error object where a good option has null.
  const json Entry = json::parse(R.Out);
  EXPECT_EQ(Entry["description"], nullptr);
  EXPECT_NE(Entry["error"]["message"].get<std::string>().find("runs past"), std::string::npos) << R.Out;
  EXPECT_TRUE(Entry["error"]["node_index"].is_number());
  EXPECT_TRUE(Entry["error"]["offset"].is_number());
}

TEST_F(DevpathLoadOption, FilesThatAreNoLoadOptionGetOurWords) {
  fs::create_directories(Dir_ / "folder");
  WriteWholeFile(Dir_ / "empty", "");
  const struct {
    std::string File;
    std::string Err;
  } Cases[] = {
      {(Dir_ / "folder").string(), "devpath: cannot read " + (Dir_ / "folder").string() + ": it is a folder\n"},
      {(Dir_ / "absent").string(), "devpath: cannot open " + (Dir_ / "absent").string() + ": no such file\n"},
      {(Dir_ / "empty").string(),
       "devpath: " + (Dir_ / "empty").string() + ": empty file (load option is shorter than its 6-byte header)\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.File);
    for (const char *Json : {"", "--json"}) {
      std::vector<std::string> Arguments = {"load-option", Case.File};
      if (*Json) Arguments.insert(Arguments.begin() + 1, Json);
      ToolRun R = Run(Arguments);
      EXPECT_EQ(R.Exit, 1);
      // The empty file can be read, so with --json its error is a decoding error inside the JSON.
      // A folder or an absent file gives no bytes to decode: the message goes to standard error in
      // both modes and standard output stays empty.
      if (*Json && Case.File == (Dir_ / "empty").string()) {
        EXPECT_NE(json::parse(R.Out)["error"]["message"].get<std::string>().find("empty file"), std::string::npos);
      } else {
        EXPECT_EQ(R.Out, "");
        EXPECT_EQ(R.Err, Case.Err);
      }
    }
  }
}

TEST_F(DevpathLoadOption, MakeLoadOptionTakesSeveralPathsAndArgs) {
  ToolRun Made = Run({"make-load-option", "--description", "Recovery", "--args", "quiet",
                      "VenHw(1D4F0C2A-93E6-4B1E-8A5F-0C3A7D2E9B41)", "Pci(0x1F,0x2)"});
  ASSERT_EQ(Made.Exit, 0) << Made.Err;
  // Each path keeps its own end node, so the list is 20 + 4 bytes for VenHw and 6 + 4 for Pci, and
  // FilePathListLength must be 34 (0x22). The first three GUID fields are stored low byte first:
  // 1D4F0C2A becomes 2A0C4F1D.
  EXPECT_EQ(HexString(Bytes(Made.Out.begin(), Made.Out.end())),
            OptionHex(1, u"Recovery", "010414002A0C4F1DE6931E4B8A5F0C3A7D2E9B417FFF0400" "01010600021F7FFF0400",
                      Ucs2Hex("quiet")));
  WriteWholeFile(Dir_ / "option", Made.Out);
  const json Entry = json::parse(Run({"load-option", "--json", (Dir_ / "option").string()}).Out);
  // Two plain strings in braces make a JSON array; nlohmann builds an object only when every
  // element is itself a pair that starts with a string.
  EXPECT_EQ(Entry["paths"], json({"VenHw(1D4F0C2A-93E6-4B1E-8A5F-0C3A7D2E9B41)", "Pci(0x1F,0x2)"}));
  EXPECT_EQ(Entry["optional_data_text"], "quiet");
  EXPECT_EQ(Entry["optional_data_encoding"], "UCS-2");
  EXPECT_EQ(Entry["optional_data_nul_terminated"], true);
  // The old lines show the two paths.
  EXPECT_EQ(Run({"load-option", (Dir_ / "option").string()}).Out,
            "Description: Recovery\nAttributes: 0x00000001 (active)\n"
            "Path: VenHw(1D4F0C2A-93E6-4B1E-8A5F-0C3A7D2E9B41)\nPath: Pci(0x1F,0x2)\n"
            "OptionalData: " + Ucs2Hex("quiet") + "\n");
}

TEST_F(DevpathLoadOption, OptionalDataIsTextOnlyWhenItReadsAsText) {
  // Null in both json columns means the data is reported as hex alone. ASCII wins where both
  // readings fit: 71 75 69 65 74 00 would also pair up as the units 7571 6569 0074, yet "quiet" is
  // expected. One closing NUL is dropped from the text; a NUL anywhere else makes the data binary.
  const struct {
    std::string Hex;
    json Text;
    json Encoding;
    const char *What;
  } Cases[] = {
      {Ucs2Hex("initrd=\\initrd.img"), "initrd=\\initrd.img", "UCS-2", "UCS-2 with its NUL"},
      {"71007500690065007400", "quiet", "UCS-2", "UCS-2 without its NUL"},
      {"7175696574", "quiet", "ASCII", "ASCII"},
      {"717569657400", "quiet", "ASCII", "ASCII with a NUL"},
      {"4EAC0881119F594D850EE21A522C59B2", nullptr, nullptr, "a binary GUID tag"},
      {"01AB00", nullptr, nullptr, "binary bytes"},
      {"00", nullptr, nullptr, "a lone NUL"},
      {"71000000750000", nullptr, nullptr, "a NUL inside"},
      {"1B005B00", nullptr, nullptr, "a control character"},
      {"00D800DC", nullptr, nullptr, "a surrogate pair: not UCS-2"},
      {"2D0430044004", nullptr, nullptr, "Cyrillic without its NUL"},
      {"2D04300440040000", "\xD0\xAD\xD0\xB0\xD1\x80", "UCS-2", "Cyrillic with its NUL"},
      {"610962", "a\tb", "ASCII", "ASCII with a tab"},
      {"610009006200", "a\tb", "UCS-2", "UCS-2 with a tab"},
      {"AC2000000000", nullptr, nullptr, "UCS-2 with two NULs at the end"},
      {"AC200000", "\xE2\x82\xAC", "UCS-2", "a euro sign with its NUL"},
      {"610000006200", nullptr, nullptr, "a UCS-2 NUL inside"},
      {"0000", nullptr, nullptr, "a lone UCS-2 NUL"},
      {"610080000000", nullptr, nullptr, "a C1 control character"},
      {"6100FEFF0000", nullptr, nullptr, "the noncharacter U+FFFE"},
      {"6100FFFF0000", nullptr, nullptr, "the noncharacter U+FFFF"},
      {"610000E00000", "a\xEE\x80\x80", "UCS-2", "a private-use character"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ToolRun Made = Run({"make-load-option", "--description", "x", "--optional-data", Case.Hex, "Pci(0,0)"});
    ASSERT_EQ(Made.Exit, 0) << Made.Err;
    ToolRun R = Run({"load-option", "--json", "-"}, Made.Out);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const json Entry = json::parse(R.Out);
    // The hex is reported whether or not the data reads as text. Decoding and encoding the row's
    // digits compares bytes, not the spelling used in the table.
    EXPECT_EQ(Entry["optional_data"], HexString(HexBytes(Case.Hex)));
    EXPECT_EQ(Entry["optional_data_text"], Case.Text);
    EXPECT_EQ(Entry["optional_data_encoding"], Case.Encoding);
  }
}

}  // namespace
