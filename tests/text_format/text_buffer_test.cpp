// TextBufferAppend: growth arithmetic, the terminator and zero tail, and the
// failure contract (a failed record stays failed until its owner zeroes it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifier/pool.h"
#include "tests/support/host_pool.h"
#include "text/format.h"
#include "text/text_buffer.h"

namespace {

std::u16string TextOf(const TextBuffer &Buffer) {
  return Buffer.Text == nullptr ? std::u16string() : std::u16string(Buffer.Text, Buffer.Length);
}

// The record's invariant after a successful append.
void ExpectWellFormed(const TextBuffer &Buffer) {
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_LE((Buffer.Length + 1) * 2, Buffer.AllocatedBytes);
  const UINT8 *Bytes = reinterpret_cast<const UINT8 *>(Buffer.Text);
  for (UINTN I = Buffer.Length * 2; I < Buffer.AllocatedBytes; I++) {
    ASSERT_EQ(Bytes[I], 0) << "byte " << I << " after the text";
  }
}

void ExpectFailed(const TextBuffer &Buffer) {
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_TRUE(TextBufferFailed(&Buffer));
}

TEST(TextBuffer, FirstAppendOfAPciNode) {
  HostPool Pool;
  TextBuffer Buffer = {};
  EXPECT_EQ(TextBufferAppend(&Buffer, u"Pci(0x%x,0x%x)", 0x1F, 0x7), Buffer.Text);
  EXPECT_EQ(TextOf(Buffer), u"Pci(0x1F,0x7)");
  EXPECT_EQ(Buffer.Length, 13u);
  EXPECT_EQ(Buffer.AllocatedBytes, 56u);  // (0 + 2 x 13 + 2) x 2
  ExpectWellFormed(Buffer);
  CHAR16 *const Block = Buffer.Text;
  TextBufferAppend(&Buffer, u",");  // 30 bytes needed, 56 held: no growth
  EXPECT_EQ(Buffer.Text, Block);
  EXPECT_EQ(Buffer.Length, 14u);
  EXPECT_EQ(Buffer.AllocatedBytes, 56u);
  EXPECT_EQ(TextOf(Buffer), u"Pci(0x1F,0x7),");
  ExpectWellFormed(Buffer);
  EXPECT_EQ(Pool.LiveBlocks(), 1u);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, GrowthFollowsThePiece) {
  HostPool Pool;
  struct Step {
    const CHAR16 *Piece;
    UINTN Length;          // after the append
    UINTN AllocatedBytes;  // after the append
    bool Grows;
  };
  const Step Steps[] = {
      {u"abc", 3, 16, true},       // (0 + 6 + 2) x 2
      {u"de", 5, 16, false},       // needs (3 + 2) x 2 + 2 = 12
      {u"fgh", 8, 26, true},       // needs 18 > 16: (5 + 6 + 2) x 2
      {u"", 8, 26, false},         // an empty piece
      {u"ijklm", 13, 40, true},    // needs 28 > 26: (8 + 10 + 2) x 2
      {u"nopqrs", 19, 40, false},  // needs exactly 40: no growth
      {u"t", 20, 46, true},        // needs 42 > 40: (19 + 2 + 2) x 2
  };
  TextBuffer Buffer = {};
  std::u16string Expected;
  for (const Step &S : Steps) {
    SCOPED_TRACE(std::u16string(S.Piece).size());
    CHAR16 *const Before = Buffer.Text;
    const UINTN AllocationsBefore = Pool.Allocations();
    ASSERT_NE(TextBufferAppend(&Buffer, S.Piece), nullptr);
    Expected += S.Piece;
    EXPECT_EQ(Buffer.Length, S.Length);
    EXPECT_EQ(Buffer.AllocatedBytes, S.AllocatedBytes);
    EXPECT_EQ(Pool.Allocations() - AllocationsBefore, S.Grows ? 1u : 0u);
    if (!S.Grows) {
      EXPECT_EQ(Buffer.Text, Before);
    }
    EXPECT_EQ(TextOf(Buffer), Expected);
    ExpectWellFormed(Buffer);
    EXPECT_EQ(Pool.LiveBlocks(), 1u);  // the old block is freed on growth
  }
  EXPECT_EQ(Pool.BadFrees(), 0u);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, EmptyPieceOnAFreshRecord) {
  HostPool Pool;
  TextBuffer Buffer = {};
  ASSERT_NE(TextBufferAppend(&Buffer, u""), nullptr);
  EXPECT_EQ(Buffer.AllocatedBytes, 4u);
  EXPECT_EQ(Buffer.Length, 0u);
  EXPECT_EQ(Buffer.Text[0], 0);
  // A non-empty format that prints nothing is an empty piece too.
  ASSERT_NE(TextBufferAppend(&Buffer, u"%.0d", 0), nullptr);
  EXPECT_EQ(Buffer.Length, 0u);
  EXPECT_EQ(Buffer.AllocatedBytes, 4u);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, ManySmallPieces) {
  HostPool Pool;
  TextBuffer Buffer = {};
  std::u16string Expected;
  const char Hex[] = "0123456789ABCDEF";
  for (UINTN I = 0; I < 200; I++) {
    const UINT8 Byte = static_cast<UINT8>(I * 37);
    TextBufferAppend(&Buffer, u"%02x", Byte);
    Expected += static_cast<char16_t>(Hex[Byte >> 4]);
    Expected += static_cast<char16_t>(Hex[Byte & 15]);
  }
  EXPECT_EQ(TextOf(Buffer), Expected);
  ExpectWellFormed(Buffer);
  EXPECT_EQ(Pool.LiveBlocks(), 1u);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, ArgumentsAreReadTwice) {
  HostPool Pool;
  TextBuffer Buffer = {};
  const EFI_GUID Guid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
  TextBufferAppend(&Buffer, u"HD(%d,%s,%g,", 1, u"GPT", &Guid);
  TextBufferAppend(&Buffer, u"0x%lx,%c\u20AC)", 0x800ULL, u'\u0141');
  EXPECT_EQ(TextOf(Buffer), u"HD(1,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,\u0141\u20AC)");
  ExpectWellFormed(Buffer);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, FailedFirstGrowth) {
  HostPool Pool;
  TextBuffer Buffer = {};
  Pool.FailAllocationsFrom(1);
  EXPECT_EQ(TextBufferAppend(&Buffer, u"Pci(0x%x,0x%x)", 1, 2), nullptr);
  ExpectFailed(Buffer);
  Pool.FailAllocationsFrom(0);
  // Refused from now on: nothing allocated, nothing written.
  const std::size_t Allocations = Pool.Allocations();
  EXPECT_EQ(TextBufferAppend(&Buffer, u","), nullptr);
  EXPECT_EQ(Pool.Allocations(), Allocations);
  ExpectFailed(Buffer);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
  // Zeroed by its owner, the record starts afresh.
  Buffer = {};
  ASSERT_NE(TextBufferAppend(&Buffer, u"ok"), nullptr);
  EXPECT_EQ(TextOf(Buffer), u"ok");
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, FailedLaterGrowthFreesTheText) {
  HostPool Pool;
  TextBuffer Buffer = {};
  ASSERT_NE(TextBufferAppend(&Buffer, u"Pci(0x%x,0x%x)", 1, 2), nullptr);
  Pool.FailAllocationsFrom(1);
  // Needs (13 + 30) x 2 + 2 bytes, more than the 56 held.
  EXPECT_EQ(TextBufferAppend(&Buffer, u"%30d", 7), nullptr);
  ExpectFailed(Buffer);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);  // the old block did not leak
  EXPECT_EQ(Pool.BadFrees(), 0u);
  Pool.FailAllocationsFrom(0);
  // A piece that would have fit the old block is refused as well: the text
  // is never continued after a lost piece.
  const std::size_t Allocations = Pool.Allocations();
  EXPECT_EQ(TextBufferAppend(&Buffer, u","), nullptr);
  EXPECT_EQ(Pool.Allocations(), Allocations);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

TEST(TextBuffer, RefusedPiecesFailTheRecord) {
  const std::u16string OverLimit(MaxTextLength + 1, u'x');
  // 1,000,004 format characters that print only "7": the piece itself fits.
  std::u16string QuietOverLimit;
  while (QuietOverLimit.size() <= MaxTextLength) {
    QuietOverLimit += u"%.0d";
  }
  struct Case {
    const char *What;
    const CHAR16 *Format;
    UINT64 Width;
  };
  const Case Cases[] = {
      {"null format", nullptr, 0},
      {"format above the limit", OverLimit.c_str(), 0},
      {"format above the limit with a short piece", QuietOverLimit.c_str(), 0},
      {"piece of 500,000 characters", u"%*d", 500000},
      {"piece of a million characters", u"%*d", MaxTextLength},
      {"piece of a huge width", u"%*d", 1ULL << 62},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    HostPool Pool;
    TextBuffer Buffer = {};
    ASSERT_NE(TextBufferAppend(&Buffer, u"Pci("), nullptr);
    const std::size_t Allocations = Pool.Allocations();
    EXPECT_EQ(TextBufferAppend(&Buffer, C.Format, C.Width, 7), nullptr);
    ExpectFailed(Buffer);
    EXPECT_EQ(Pool.Allocations(), Allocations);  // nothing grown for it
    EXPECT_EQ(Pool.LiveBlocks(), 0u);
    EXPECT_EQ(TextBufferAppend(&Buffer, u")"), nullptr);
  }
}

TEST(TextBuffer, LargestPiece) {
  // 499,999 characters: the printing room is 2 x 499,999 + 2 = 1,000,000
  // characters, just inside the engine's limit.
  HostPool Pool;
  TextBuffer Buffer = {};
  ASSERT_NE(TextBufferAppend(&Buffer, u"%*d", 499999ULL, 7), nullptr);
  EXPECT_EQ(Buffer.Length, 499999u);
  EXPECT_EQ(Buffer.AllocatedBytes, 2000000u);
  EXPECT_EQ(Buffer.Text[499997], u' ');
  EXPECT_EQ(Buffer.Text[499998], u'7');
  EXPECT_EQ(Buffer.Text[499999], 0);
  ExpectWellFormed(Buffer);
  PoolFree(Buffer.Text);
}

TEST(TextBuffer, NullRecord) {
  EXPECT_EQ(TextBufferAppend(nullptr, u"x"), nullptr);
  EXPECT_EQ(TextBufferAppend(nullptr, u"%02x", 0x0A), nullptr);
}

// "%02x" of a byte is written without the engine when it fits; the text and the
// growth must be exactly the general rule's, at the room's edges too.
TEST(TextBuffer, BytePiecesFollowTheGrowthRule) {
  HostPool Pool;
  struct Step {
    UINT64 Value;
    const CHAR16 *Appended;
    UINTN Length;          // after the append
    UINTN AllocatedBytes;  // after the append
    bool Grows;
  };
  const Step Steps[] = {
      {0x0A, u"0A", 5, 16, false},         // after "abc" (16 bytes): needs 12
      {0x00, u"00", 7, 16, false},         // needs exactly 16: no growth
      {0xFF, u"FF", 9, 26, true},          // needs 20 > 16: (7 + 4 + 2) x 2
      {0x100, u"100", 12, 26, false},      // not a byte: the engine's digits, exactly 26
      {0x5C, u"5C", 14, 36, true},         // needs 30 > 26: (12 + 4 + 2) x 2
      {0xC3, u"C3", 16, 36, false},        // needs 34
      {~0ULL, u"FFFFFFFF", 24, 68, true},  // a 32-bit -1: (16 + 16 + 2) x 2
      {0x01, u"01", 26, 68, false},
  };
  TextBuffer Buffer = {};
  ASSERT_NE(TextBufferAppend(&Buffer, u"abc"), nullptr);
  ASSERT_EQ(Buffer.AllocatedBytes, 16u);
  std::u16string Expected = u"abc";
  for (const Step &S : Steps) {
    SCOPED_TRACE(S.Value);
    const UINTN AllocationsBefore = Pool.Allocations();
    ASSERT_EQ(TextBufferAppend(&Buffer, u"%02x", S.Value), Buffer.Text);
    Expected += S.Appended;
    EXPECT_EQ(TextOf(Buffer), Expected);
    EXPECT_EQ(Buffer.Length, S.Length);
    EXPECT_EQ(Buffer.AllocatedBytes, S.AllocatedBytes);
    EXPECT_EQ(Pool.Allocations() - AllocationsBefore, S.Grows ? 1u : 0u);
    ExpectWellFormed(Buffer);
  }
  PoolFree(Buffer.Text);
}

// Pieces without arguments: plain characters are copied as they are, anything
// the engine treats specially is printed by it, and the growth is the rule's.
TEST(TextBuffer, PiecesWithoutArguments) {
  HostPool Pool;
  struct Step {
    const CHAR16 *Piece;
    const CHAR16 *Appended;
    UINTN AllocatedBytes;  // after the append
  };
  const Step Steps[] = {
      {u"Sata(", u"Sata(", 24},   // (0 + 10 + 2) x 2
      {u"", u"", 24},
      {u"a%%b", u"a%b", 24},      // needs 18 for the 3 characters printed
      {u"x\n", u"x\r\n", 24},   // LF prints as CR LF: needs exactly 24
      {u"\r", u"\r", 30},        // needs 26 > 24: (11 + 2 + 2) x 2
      {u"50%", u"50", 30},        // a '%' that ends the format prints nothing; exactly 30
      {u"tail", u"tail", 48},     // needs 38 > 30: (14 + 8 + 2) x 2
  };
  TextBuffer Buffer = {};
  std::u16string Expected;
  for (const Step &S : Steps) {
    SCOPED_TRACE(std::u16string(S.Piece).size());
    ASSERT_EQ(TextBufferAppend(&Buffer, S.Piece), Buffer.Text);
    Expected += S.Appended;
    EXPECT_EQ(TextOf(Buffer), Expected);
    EXPECT_EQ(Buffer.AllocatedBytes, S.AllocatedBytes);
    ExpectWellFormed(Buffer);
  }
  PoolFree(Buffer.Text);
}

// Appends one piece with Append to a record that holds "x" in a zeroed block
// with Room characters left: the text is then "x" and Piece, and the block
// grew exactly when the growth rule says.
template <typename AppendFunction>
void ExpectAppendAfterOneCharacter(UINTN Room, const std::u16string &Piece, AppendFunction Append) {
  const UINTN Bytes = (1 + Room) * 2;
  TextBuffer Buffer = {static_cast<CHAR16 *>(PoolAllocate(Bytes)), 1, Bytes};
  ASSERT_NE(Buffer.Text, nullptr);
  ZeroBytes(Buffer.Text, Bytes);
  Buffer.Text[0] = u'x';
  ASSERT_EQ(Append(&Buffer), Buffer.Text);
  EXPECT_EQ(TextOf(Buffer), u"x" + Piece);
  const UINTN Count = Piece.size();
  const UINTN Expected = (1 + Count) * 2 + 2 > Bytes ? (1 + 2 * Count + 2) * 2 : Bytes;
  EXPECT_EQ(Buffer.AllocatedBytes, Expected);
  ExpectWellFormed(Buffer);
  PoolFree(Buffer.Text);
}

// Plain pieces of every length up to nine, characters at and below '%' among
// them, appended after one character into every room from 1 to 14: each is
// copied whole and the block grows exactly when the growth rule says, however
// the piece's end falls against the room.
TEST(TextBuffer, PlainPiecesAtEveryRoom) {
  HostPool Pool;
  const CHAR16 *const Pieces[] = {u"",      u"a",       u"ab",        u"abc",       u"abcd",
                                  u"abcde", u"ab cd!",  u"a b\tc$",  u"VenVt100()", u"    #"};
  for (const CHAR16 *Piece : Pieces) {
    const std::u16string Text(Piece);
    for (UINTN Room = 1; Room <= 14; Room++) {
      SCOPED_TRACE(testing::Message() << "piece length " << Text.size() << ", room " << Room);
      ExpectAppendAfterOneCharacter(Room, Text, [&](TextBuffer *Buffer) {
        return TextBufferAppend(Buffer, Piece);
      });
    }
  }
}

// Pieces with arguments appended after one character into every room from 1
// to 40: each prints what FormatText prints for it, whichever loop takes it
// (the plain directives and literals, or the rest: a negative %d or %ld, a
// null text, a missing slot, a line end, a width), and the block grows exactly
// when the growth rule says, wherever the piece's end falls against the room.
TEST(TextBuffer, PiecesWithArgumentsAtEveryRoom) {
  HostPool Pool;
  static const UINT8 Guid[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                                 0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};
  struct Case {
    const CHAR16 *Format;
    std::vector<UINT64> Slots;
  };
  const Case Cases[] = {
      {u"Pci(0x%x,0x%x)", {0x1F, 0x2}},
      {u"%d|%d|%d", {0, 2147483647, 0xFFFFFFFFu}},
      {u"%d", {0x1FFFFFFFFull}},  // only the low 32 bits
      {u"%ld,%ld", {12345678901234ull, 0}},
      {u"%ld", {~0ull}},  // negative
      {u"%lx/%lx", {0, ~0ull}},
      {u"0x%08x,%08X", {0x1B2C3D, 0xFFFFFFFFFFull}},
      {u"%04X-%01x-%09x", {0xAB, 0x123, 0x5}},
      {u"%x|%x|%x|%x|%x|%x", {0, 0x9, 0xA, 0xF, 0x10, 0xABC}},
      {u"%x|%x|%x|%x|%x", {0x12345, 0xFEDCBA, 0x1234567, 0x89ABCDEF, 0xFFFFFFFF}},
      {u"%lx|%lx|%02x|%08x", {0xFFFFFFFF, 0x100000000ull, 0xABCDE, 0xC0FFEE}},
      {u"%010x", {0x5}},
      {u"A%02xB", {0x5}},
      {u"%c,%c%c", {u'N', 0, 0x263A}},
      {u"%s|%a|%S", {FormatSlot(u"ab"), FormatSlot("cd"), FormatSlot(u"ef")}},
      {u"(%s)", {0}},
      {u"%x %x", {0x7}},  // the second directive has no slot
      {u"%x\n%x", {1, 2}},
      {u"!#$ &\t", {}},
      {u"HD(%d,%s,%g,", {1, FormatSlot(u"GPT"), FormatSlot(Guid)}},
      {u"%5d|%-3x|%%", {42, 7}},
      {u"%u", {7}},
  };
  for (const Case &C : Cases) {
    const FormatArguments Arguments = {C.Slots.data(), C.Slots.size()};
    CHAR16 Whole[256];
    const UINTN Count =
        FormatText(Whole, 256, FmtWideFormat | FmtWideOutput, C.Format, &Arguments);
    for (UINTN Room = 1; Room <= 40; Room++) {
      SCOPED_TRACE(testing::Message() << "case " << (&C - Cases) << ", room " << Room);
      ExpectAppendAfterOneCharacter(Room, std::u16string(Whole, Count), [&](TextBuffer *Buffer) {
        return TextBufferAppendList(Buffer, C.Format, &Arguments);
      });
    }
  }
}

// One-argument pieces that differ from "%02x" in one place each take the
// engine and print what it prints.
TEST(TextBuffer, PiecesNearTheBytePiece) {
  HostPool Pool;
  struct Case {
    const CHAR16 *Piece;
    UINT64 Value;
    const CHAR16 *Text;
  };
  const Case Cases[] = {
      {u"a%02x", 0xA, u"a0A"},   // not at the start
      {u"%12x", 0xA, u"           A"},
      {u"%03x", 0xA, u"00A"},
      {u"%02X", 0xA, u"0A"},
      {u"%02d", 7, u"07"},
      {u"%02xh", 0xA, u"0Ah"},   // more after it
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::u16string(C.Piece).size());
    TextBuffer Buffer = {};
    ASSERT_NE(TextBufferAppend(&Buffer, u"["), nullptr);
    ASSERT_EQ(TextBufferAppend(&Buffer, C.Piece, C.Value), Buffer.Text);
    EXPECT_EQ(TextOf(Buffer), std::u16string(u"[") + C.Text);
    ExpectWellFormed(Buffer);
    PoolFree(Buffer.Text);
  }
}

TEST(TextBuffer, BytePieceOnARecordWithoutRoom) {
  HostPool Pool;
  // A fresh record gets its first block by the rule; a failed one stays failed.
  TextBuffer Fresh = {};
  EXPECT_EQ(TextBufferAppend(&Fresh, u"%02x", 0x7), Fresh.Text);
  EXPECT_EQ(TextOf(Fresh), u"07");
  EXPECT_EQ(Fresh.AllocatedBytes, 12u);  // (0 + 4 + 2) x 2
  ExpectWellFormed(Fresh);
  PoolFree(Fresh.Text);
  // Two characters of room hold the digits but not the NUL: the block grows.
  TextBuffer Short = {};
  TextBufferAppend(&Short, u"abcd");  // 20 bytes
  TextBufferAppend(&Short, u"efgh");  // needs 18: two characters of room left
  ASSERT_EQ(Short.AllocatedBytes, 20u);
  EXPECT_EQ(TextBufferAppend(&Short, u"%02x", 0xE9), Short.Text);
  EXPECT_EQ(TextOf(Short), u"abcdefghE9");
  EXPECT_EQ(Short.AllocatedBytes, 28u);  // (8 + 4 + 2) x 2
  ExpectWellFormed(Short);
  PoolFree(Short.Text);
  TextBuffer Failed = {nullptr, 0, TextBufferFailedBytes};
  const UINTN Allocations = Pool.Allocations();
  EXPECT_EQ(TextBufferAppend(&Failed, u"%02x", 0x7), nullptr);
  ExpectFailed(Failed);
  EXPECT_EQ(Pool.Allocations(), Allocations);
  // A block whose room is above the engine's limit fails the record, as for
  // any other piece.
  TextBuffer Huge = {static_cast<CHAR16 *>(PoolAllocate(2000004)), 0, 2000004};
  ASSERT_NE(Huge.Text, nullptr);
  ZeroBytes(Huge.Text, Huge.AllocatedBytes);
  EXPECT_EQ(TextBufferAppend(&Huge, u"%02x", 0x7), nullptr);
  ExpectFailed(Huge);
  TextBuffer HugePlain = {static_cast<CHAR16 *>(PoolAllocate(2000004)), 0, 2000004};
  ASSERT_NE(HugePlain.Text, nullptr);
  ZeroBytes(HugePlain.Text, HugePlain.AllocatedBytes);
  EXPECT_EQ(TextBufferAppend(&HugePlain, u"plain"), nullptr);
  ExpectFailed(HugePlain);
  EXPECT_EQ(Pool.LiveBlocks(), 0u);
}

}  // namespace
