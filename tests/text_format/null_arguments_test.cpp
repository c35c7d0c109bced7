// Null pointers where the callers write them: a literal nullptr among the
// variadic arguments, a null format on a record that holds text, and records
// that count as failed by their shape alone.
#include <gtest/gtest.h>

#include <string>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "text/format.h"
#include "text/text_buffer.h"

namespace {

// A literal nullptr takes one slot, read as a null text pointer; the
// arguments after it keep their places.
TEST(FormatVariadic, LiteralNullptrIsANullTextArgument) {
  struct Case {
    const char *Format;
    const char *Expected;
  };
  const Case Cases[] = {
      {"%a", "<null string>"},
      {"%s|%d", "<null string>|7"},
      {"%d,%x", "0,7"},  // read as a number it is 0
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Format);
    char Buffer[64];
    const UINTN Written = FormatVariadic(Buffer, sizeof Buffer, 0, C.Format, nullptr, 7);
    EXPECT_EQ(std::string(Buffer), C.Expected);
    EXPECT_EQ(Written, std::string(C.Expected).size());
  }
  CHAR16 Wide[64];
  EXPECT_EQ(FormatWide(Wide, sizeof Wide, u"%s,%d", nullptr, -2), 16u);
  EXPECT_EQ(std::u16string(Wide), u"<null string>,-2");
}

// No argument list, or a list without slots, reads every directive's slot as
// 0, in every pairing of format and output unit and when measuring.
TEST(FormatText, MissingArgumentListReadsZeros) {
  const UINT64 Unused = 0;
  const FormatArguments NoSlots = {nullptr, 3};
  const FormatArguments NoCount = {&Unused, 0};
  const FormatArguments *const Lists[] = {nullptr, &NoSlots, &NoCount};
  const std::string Expected = "0|<null string>|0|0|0000";
  for (const FormatArguments *List : Lists) {
    for (UINTN Pairing : {UINTN{0}, FmtWideOutput, FmtWideFormat, FmtWideFormat | FmtWideOutput}) {
      SCOPED_TRACE(std::to_string(Pairing));
      const bool WideOutput = (Pairing & FmtWideOutput) != 0;
      const VOID *Format = (Pairing & FmtWideFormat) != 0 ? static_cast<const VOID *>(u"%d|%s|%x|%lx|%04x")
                                                          : static_cast<const VOID *>("%d|%s|%x|%lx|%04x");
      EXPECT_EQ(FormatText(nullptr, 0, Pairing | FmtMeasureOnly, Format, List), Expected.size());
      CHAR16 Buffer[32] = {};
      ASSERT_EQ(FormatText(Buffer, 32, Pairing, Format, List), Expected.size());
      std::string Text;
      for (std::size_t I = 0; I < Expected.size(); I++) {
        Text += WideOutput ? static_cast<char>(Buffer[I])
                           : reinterpret_cast<const char *>(Buffer)[I];
      }
      EXPECT_EQ(Text, Expected);
    }
  }
}

// A null format fails a record that holds text, whatever the argument count:
// the text is freed and later appends give null.
TEST(TextBufferNullFormat, FailsALiveRecord) {
  const CHAR16 *const NoFormat = nullptr;
  struct Case {
    const char *What;
    CHAR16 *(*Append)(TextBuffer *, const CHAR16 *);
  };
  const Case Cases[] = {
      {"no arguments", [](TextBuffer *B, const CHAR16 *F) { return TextBufferAppend(B, F); }},
      {"one argument", [](TextBuffer *B, const CHAR16 *F) { return TextBufferAppend(B, F, 0x7); }},
      {"two arguments", [](TextBuffer *B, const CHAR16 *F) { return TextBufferAppend(B, F, 1, 2); }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    HostPool Pool;
    TextBuffer Buffer = {};
    ASSERT_NE(TextBufferAppend(&Buffer, u"Pci("), nullptr);
    ASSERT_NE(TextBufferAppend(&Buffer, u"%02x", 0x41), nullptr);
    ASSERT_EQ(std::u16string(Buffer.Text, Buffer.Length), u"Pci(41");
    const std::size_t Allocations = Pool.Allocations();
    EXPECT_EQ(C.Append(&Buffer, NoFormat), nullptr);
    EXPECT_EQ(Buffer.Text, nullptr);
    EXPECT_EQ(Buffer.Length, 0u);
    EXPECT_EQ(Buffer.AllocatedBytes, TextBufferFailedBytes);
    EXPECT_EQ(Pool.Allocations(), Allocations);
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
    EXPECT_EQ(TextBufferAppend(&Buffer, u")"), nullptr);
  }
}

// Text null with Length or AllocatedBytes non-zero is a failed record: every
// append gives null and allocates and changes nothing. Only the all-zero
// record starts a text.
TEST(TextBufferFailedShape, AnyNonZeroCountWithoutTextIsFailed) {
  struct Case {
    UINTN Length;
    UINTN AllocatedBytes;
    bool Failed;
  };
  const Case Cases[] = {
      {0, 0, false},
      {5, 0, true},
      {0, 12, true},
      {3, 12, true},
      {0, TextBufferFailedBytes, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::to_string(C.Length) + " " + std::to_string(C.AllocatedBytes));
    HostPool Pool;
    const TextBuffer Shape = {nullptr, C.Length, C.AllocatedBytes};
    EXPECT_EQ(TextBufferFailed(&Shape) != 0, C.Failed);
    if (!C.Failed) {
      continue;
    }
    TextBuffer Plain = Shape;
    EXPECT_EQ(TextBufferAppend(&Plain, u"abc"), nullptr);
    TextBuffer Byte = Shape;
    EXPECT_EQ(TextBufferAppend(&Byte, u"%02x", 0x41), nullptr);
    TextBuffer Two = Shape;
    EXPECT_EQ(TextBufferAppend(&Two, u"%d.%d", 1, 2), nullptr);
    for (const TextBuffer *After : {&Plain, &Byte, &Two}) {
      EXPECT_EQ(After->Text, nullptr);
      EXPECT_EQ(After->Length, C.Length);
      EXPECT_EQ(After->AllocatedBytes, C.AllocatedBytes);
    }
    EXPECT_EQ(Pool.Allocations(), 0u);
  }
}

}  // namespace
