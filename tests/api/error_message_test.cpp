// The error message is cut to 159 bytes and its NUL, never inside a UTF-8
// character, whatever the length of the character the limit falls in.
#include <gtest/gtest.h>

#include <string>

#include "api/error.h"

namespace {

TEST(DevpathErrorMessage, LongMessagesAreCutOnACharacter) {
  const struct {
    const char *What;
    std::size_t Ascii;      // ASCII bytes before the run of characters
    const char *Character;  // repeated well past the limit
    std::size_t Kept;       // the message's length after the cut
  } Cases[] = {
      {"fits exactly", 159, "", 159},
      {"two-byte, limit after a whole one", 157, "é", 159},
      {"two-byte, limit inside one", 158, "é", 158},
      {"three-byte, limit inside one", 157, "€", 157},
      {"three-byte, limit after the second byte", 158, "€", 158},
      {"three-byte, limit after a whole one", 156, "€", 159},
      {"four-byte, limit after its first byte", 158, "😀", 158},
      {"four-byte, limit after its third byte", 156, "😀", 156},
      {"four-byte, limit after a whole one", 155, "😀", 159},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::string Message(Case.Ascii, 'a');
    for (int I = 0; I < 10; I++) {
      Message += Case.Character;
    }
    devpath_error Error;
    EXPECT_EQ(devpath_api::Fail(&Error, DEVPATH_INVALID, 3, 4, "%s", Message.c_str()), DEVPATH_INVALID);
    EXPECT_EQ(Error.status, DEVPATH_INVALID);
    EXPECT_EQ(Error.node_index, 3u);
    EXPECT_EQ(Error.offset, 4u);
    EXPECT_EQ(std::string(Error.message), Message.substr(0, Case.Kept));
  }
}

TEST(DevpathErrorMessage, ShortMessagesAreKeptWhole) {
  devpath_error Error;
  devpath_api::Fail(&Error, DEVPATH_NO_MEMORY, 0, 0, "node %zu: %s", static_cast<std::size_t>(7), "é");
  EXPECT_STREQ(Error.message, "node 7: é");
  EXPECT_EQ(devpath_api::Fail(nullptr, DEVPATH_NO_MEMORY, 0, 0, "x"), DEVPATH_NO_MEMORY);
}

}  // namespace
