// Text the tool is given and prints: UTF-8 that is not sound, characters
// outside UCS-2, hex with spaces and line ends, and UTF-16 read back as UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tool_folder_test.h"

namespace {

class DevpathTextInput : public ToolFolderTest {
 protected:
  DevpathTextInput() : ToolFolderTest("devpath") {}
};

// Every way a byte sequence fails to be UTF-8 is refused by each command that
// reads text, with our words and exit status 1 (path text) or 2 (option value).
TEST_F(DevpathTextInput, MalformedUtf8IsRefused) {
  const struct {
    std::string Text;
    const char *What;
  } Cases[] = {
      {"\x80", "a continuation byte first"},
      {"\xF8\x88\x80\x80\x80", "a five-byte lead"},
      {"\xC3", "a two-byte character cut short"},
      {"a\xE2\x82", "a three-byte character cut short"},
      {"\xC3\x41", "a lead byte followed by a plain character"},
      {"\xC0\x80", "an overlong NUL"},
      {"\xE0\x80\xAF", "an overlong slash in three bytes"},
      {"\xF0\x82\x82\xAC", "an overlong euro sign in four bytes"},
      {"\xF4\x90\x80\x80", "beyond U+10FFFF"},
      {"\xED\xA0\x80", "an encoded surrogate"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ToolRun Path = Run({"from-text", "-"}, "\\" + Case.Text);
    EXPECT_EQ(Path.Exit, 1);
    EXPECT_EQ(Path.Out, "");
    EXPECT_EQ(Path.Err, "devpath: text is not valid UTF-8\n");

    ToolRun Description = Run({"make-load-option", "--description", Case.Text, "Pci(0,0)"});
    EXPECT_EQ(Description.Exit, 2);
    EXPECT_EQ(Description.Out, "");
    EXPECT_EQ(Description.Err.rfind("devpath: --description is not valid UTF-8\n", 0), 0u) << Description.Err;

    ToolRun Args = Run({"make-load-option", "--description", "x", "--args", Case.Text, "Pci(0,0)"});
    EXPECT_EQ(Args.Exit, 2);
    EXPECT_EQ(Args.Out, "");
    EXPECT_EQ(Args.Err.rfind("devpath: --args is not valid UTF-8\n", 0), 0u) << Args.Err;
  }
}

// --args writes UCS-2: a character that needs a surrogate pair is refused
// rather than written as two code units the loader would misread.
TEST_F(DevpathTextInput, ArgsOutsideUcs2AreRefused) {
  // The last characters of UCS-2, past the surrogates, are written.
  ToolRun Kept = Run({"make-load-option", "--description", "x", "--args", "\xEF\xBF\xBD", "Pci(0,0)"});
  EXPECT_EQ(Kept.Exit, 0) << Kept.Err;
  EXPECT_EQ(Kept.Out.substr(Kept.Out.size() - 4), std::string("\xFD\xFF\0\0", 4));

  ToolRun Out = Run({"make-load-option", "--description", "x", "--args", "a\xF0\x9F\x98\x80", "Pci(0,0)"});
  EXPECT_EQ(Out.Exit, 2);
  EXPECT_EQ(Out.Out, "");
  EXPECT_EQ(Out.Err.rfind("devpath: --args holds a character outside UCS-2\n", 0), 0u) << Out.Err;
}

// Characters of every UTF-8 length go into a file path node and print back.
TEST_F(DevpathTextInput, FilePathCharactersOfEveryLengthReadBack) {
  const struct {
    std::string Text;
    std::string NodeHex;
  } Cases[] = {
      {"\\a", "04040A005C0061000000"},
      {"\\\xC3\xA9", "04040A005C00E9000000"},
      {"\\\xE2\x82\xAC", "04040A005C00AC200000"},
      {"\\\xF0\x9F\x98\x80", "04040C005C003DD800DE0000"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.NodeHex);
    ToolRun Node = Run({"node-from-text", Case.Text});
    EXPECT_EQ(Node.Exit, 0) << Node.Err;
    EXPECT_EQ(Node.Out, Case.NodeHex + "\n");
    ToolRun Text = Run({"node-to-text", Case.NodeHex});
    EXPECT_EQ(Text.Exit, 0) << Text.Err;
    EXPECT_EQ(Text.Out, Case.Text + "\n");
  }
}

// A file name holding a lone surrogate (legal UTF-16 on disk, no UTF-8)
// prints the replacement character instead of bytes that are no UTF-8.
TEST_F(DevpathTextInput, LoneSurrogatesPrintAsTheReplacementCharacter) {
  const struct {
    std::string NodeHex;
    const char *What;
  } Cases[] = {
      {"04040A005C0000D80000", "a high surrogate at the end"},
      {"04040C005C0000D861000000", "a high surrogate before a plain character"},
      {"04040A005C0000DC0000", "a low surrogate alone"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ToolRun Text = Run({"node-to-text", Case.NodeHex});
    EXPECT_EQ(Text.Exit, 0) << Text.Err;
    EXPECT_NE(Text.Out.find("\xEF\xBF\xBD"), std::string::npos) << Text.Out;
  }
}

// Hex input may be spread over lines and spaced; anything else is named.
TEST_F(DevpathTextInput, HexInput) {
  EXPECT_EQ(Run({"to-text", "-"}, "01 01 06 00\t02 1f\r\n7F FF 04 00\n").Out, "Pci(0x1F,0x2)\n");
  EXPECT_EQ(Run({"to-text", "01010600021f7fff0400"}).Out, "Pci(0x1F,0x2)\n");
  const struct {
    std::string Hex;
    std::string Err;
  } Cases[] = {
      {"0101060002 1G7FFF0400", "devpath: bad hex input: not a hex digit at character 13\n"},
      {"01010600021F7FFF040", "devpath: bad hex input: odd number of hex digits\n"},
      {"0x01", "devpath: bad hex input: not a hex digit at character 2\n"},
      {"01#1", "devpath: bad hex input: not a hex digit at character 3\n"},
      {"01:1", "devpath: bad hex input: not a hex digit at character 3\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Hex);
    ToolRun Out = Run({"to-text", Case.Hex});
    EXPECT_EQ(Out.Exit, 1);
    EXPECT_EQ(Out.Out, "");
    EXPECT_EQ(Out.Err, Case.Err);
  }
}

}  // namespace
