// CopyBytes, ZeroBytes and the fill routines, checked against a byte-by-byte
// reference over a whole guarded buffer, so stray writes show up too.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "notifier/bytes_wide.h"
#include "notifier/pool.h"

namespace {

// No case reaches beyond offset 67 (ZeroBytes clears 64 bytes from offset 3), so there are always
// untouched bytes behind the range to reveal a write past its end.
constexpr std::size_t BufferSize = 80;

// The values run from 0x80 to 0xCF, all different and none zero. A byte copied from the wrong
// place, or cleared by mistake, therefore always shows.
std::vector<UINT8> Pattern() {
  std::vector<UINT8> Bytes(BufferSize);
  for (std::size_t I = 0; I < BufferSize; I++) {
    Bytes[I] = static_cast<UINT8>(0x80 + I);
  }
  return Bytes;
}

// Both positions are offsets into one shared buffer, which is what makes overlapping ranges
// possible.
struct CopyCase {
  std::size_t Destination;
  std::size_t Source;
  std::size_t Length;
  const char *What;
};

// The direction matters only when the destination starts inside the source. For source 10 and
// length 10 that means 11 to 19: copying forward to 13 would overwrite byte 13 before it was read.
// From 20 on, or below the source, forward is correct. The longer rows repeat this with distances
// of 1, 8 and 9 around the 8-byte word.
const CopyCase CopyCases[] = {
    {40, 0, 10, "disjoint, destination above"},
    {0, 40, 10, "disjoint, destination below"},
    {7, 10, 10, "destination = source - 3: forward over the overlap"},
    {13, 10, 10, "destination = source + 3: backward over the overlap"},
    {19, 10, 10, "destination on the last source byte: backward"},
    {20, 10, 10, "destination just past the source: forward"},
    {10, 10, 10, "same range"},
    {0, 1, 64, "destination = source - 1, many words"},
    {1, 0, 64, "destination = source + 1, many words"},
    {8, 0, 16, "destination = source + 8, whole words"},
    {0, 8, 16, "destination = source - 8, whole words"},
    {3, 11, 8, "one unaligned word, disjoint"},
    {5, 30, 7, "bytes only"},
    {6, 5, 7, "bytes only, destination = source + 1"},
    {30, 5, 17, "two words and a byte, disjoint"},
    {12, 3, 29, "destination = source + 9, words and a remainder"},
    {10, 20, 0, "length 0"},
    {21, 20, 1, "single byte"},
};

using CopyFunction = VOID *(*)(VOID *, const VOID *, UINTN);

// memmove is defined for overlapping ranges and so can serve as the reference. Comparing whole
// buffers also checks the bytes outside the range, and the routine must return its destination,
// even for length 0.
void CheckAgainstReference(CopyFunction Copy) {
  for (const CopyCase &C : CopyCases) {
    SCOPED_TRACE(C.What);
    std::vector<UINT8> Actual = Pattern();
    std::vector<UINT8> Expected = Pattern();
    std::memmove(Expected.data() + C.Destination, Expected.data() + C.Source, C.Length);
    VOID *Result = Copy(Actual.data() + C.Destination, Actual.data() + C.Source, C.Length);
    EXPECT_EQ(Result, Actual.data() + C.Destination);
    EXPECT_EQ(Actual, Expected);
  }
}

TEST(CopyBytes, MatchesAnOverlapSafeReference) { CheckAgainstReference(CopyBytes); }

TEST(MoveBytesByWords, MatchesAnOverlapSafeReference) { CheckAgainstReference(MoveBytesByWords); }

TEST(ZeroBytes, ClearsExactlyTheRange) {
  const std::size_t Lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 39, 40, 64, 71, 76};
  for (std::size_t Length : Lengths) {
    SCOPED_TRACE(testing::Message() << "length " << Length);
    std::vector<UINT8> Actual = Pattern();
    std::vector<UINT8> Expected = Pattern();
    std::memset(Expected.data() + 3, 0, Length);
    EXPECT_EQ(ZeroBytes(Actual.data() + 3, Length), Actual.data() + 3);
    EXPECT_EQ(Actual, Expected);
  }
}

TEST(FillBytes, WritesTheValueIntoExactlyTheRange) {
  const std::size_t Lengths[] = {0, 1, 9, 33};
  for (std::size_t Length : Lengths) {
    SCOPED_TRACE(testing::Message() << "length " << Length);
    std::vector<UINT8> Actual = Pattern();
    std::vector<UINT8> Expected = Pattern();
    std::memset(Expected.data() + 5, 0xA7, Length);
    EXPECT_EQ(FillBytes(Actual.data() + 5, Length, 0xA7), Actual.data() + 5);
    EXPECT_EQ(Actual, Expected);
  }
}

// The two routines take length and value in opposite order. Both must give the same buffer, so a
// mix-up of the two arguments in either one shows.
TEST(FillBytesByWords, BothArgumentOrdersFillExactlyTheRange) {
  struct Case {
    std::size_t Offset;  // from a 16-byte boundary
    std::size_t Length;
  };
  // Offset 3 with length 33 must change bytes 3 to 35 and nothing else. The short rows end before
  // a full word is reached from an unaligned start.
  const Case Cases[] = {{0, 0}, {1, 1}, {1, 3}, {1, 4}, {2, 9}, {3, 33}, {0, 16}, {4, 7}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << "offset " << C.Offset << ", length " << C.Length);
    // The alignment makes the offset alone decide how far the start is from a word boundary.
    alignas(16) UINT8 Expected[BufferSize];
    alignas(16) UINT8 First[BufferSize];
    alignas(16) UINT8 Second[BufferSize];
    std::memset(Expected, 0x5C, sizeof Expected);
    std::memset(Expected + C.Offset, 0xA7, C.Length);
    std::memset(First, 0x5C, sizeof First);
    std::memset(Second, 0x5C, sizeof Second);
    EXPECT_EQ(FillBytesByWords(First + C.Offset, C.Length, 0xA7), First + C.Offset);
    EXPECT_EQ(FillBytesByWordsValueFirst(Second + C.Offset, 0xA7, C.Length), Second + C.Offset);
    EXPECT_EQ(std::memcmp(First, Expected, sizeof Expected), 0);
    EXPECT_EQ(std::memcmp(Second, Expected, sizeof Expected), 0);
  }
}

TEST(FillWords, StoreLittleEndianWordsAtAnyAlignment) {
  struct Case {
    std::size_t Offset;
    // Counted in words, not bytes: offset 3 with 5 wide words covers 40 bytes, 3 to 42.
    std::size_t Count;
    bool Wide;  // 64-bit words, else 32-bit
  };
  const Case Cases[] = {
      {1, 3, false}, {4, 1, false}, {0, 0, false}, {3, 5, true}, {8, 2, true}, {2, 0, true},
  };
  const UINT32 Value32 = 0x11223344;
  const UINT64 Value64 = 0x0102030405060708ULL;
  // The expected memory image, lowest byte first. Spelling it out byte by byte keeps the reference
  // free of the word stores being tested.
  const UINT8 Bytes32[] = {0x44, 0x33, 0x22, 0x11};
  const UINT8 Bytes64[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Wide ? "64" : "32") << "-bit, offset " << C.Offset
                                    << ", count " << C.Count);
    std::vector<UINT8> Actual = Pattern();
    std::vector<UINT8> Expected = Pattern();
    const UINT8 *Word = C.Wide ? Bytes64 : Bytes32;
    std::size_t Width = C.Wide ? 8 : 4;
    for (std::size_t I = 0; I < C.Count; I++) {
      // memcpy has no alignment requirement, so the reference is valid at odd offsets too.
      std::memcpy(Expected.data() + C.Offset + I * Width, Word, Width);
    }
    VOID *Buffer = Actual.data() + C.Offset;
    VOID *Result = C.Wide ? FillWords64(Buffer, C.Count, Value64)
                          : FillWords32(Buffer, C.Count, Value32);
    EXPECT_EQ(Result, Buffer);
    EXPECT_EQ(Actual, Expected);
  }
}

}  // namespace
