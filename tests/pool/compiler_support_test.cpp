// The image's own memcpy, memset and memmove, compiled here from the image's
// source under other names (the host takes the real ones from its C library),
// checked against a reference over a guarded buffer at every length 0..64 and
// every placement, overlapping moves in both directions included.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Keep the compiler from turning the loops under test into calls to the C
// library's routines, which would test those instead.
#if defined(__clang__)
#pragma clang diagnostic push
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#pragma GCC push_options
#pragma GCC optimize("no-tree-loop-distribute-patterns")
#endif
#define memcpy ImageMemcpy
#define memset ImageMemset
#define memmove ImageMemmove
#include "notifier/compiler_support_image.cpp"
#undef memcpy
#undef memset
#undef memmove
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#pragma GCC diagnostic pop
#endif

namespace {

constexpr std::size_t MaxLength = 64;
constexpr std::size_t MaxPlacement = 72;  // past MaxLength: disjoint ranges too
constexpr std::size_t BufferSize = MaxPlacement + MaxLength + 16;

std::vector<UINT8> Pattern() {
  std::vector<UINT8> Bytes(BufferSize);
  for (std::size_t I = 0; I < BufferSize; I++) Bytes[I] = static_cast<UINT8>(0x5A ^ (I * 7));
  return Bytes;
}

TEST(ImageCompilerSupport, MemmoveEveryLengthAndPlacement) {
  const std::vector<UINT8> Start = Pattern();
  for (std::size_t Length = 0; Length <= MaxLength; Length++) {
    for (std::size_t From = 0; From <= MaxPlacement; From++) {
      for (std::size_t To = 0; To <= MaxPlacement; To++) {
        std::vector<UINT8> Got = Start, Want = Start;
        std::memmove(Want.data() + To, Want.data() + From, Length);
        void *Result = ImageMemmove(Got.data() + To, Got.data() + From, Length);
        ASSERT_EQ(Result, Got.data() + To);
        ASSERT_EQ(Got, Want) << "length " << Length << " from " << From << " to " << To;
      }
    }
  }
}

TEST(ImageCompilerSupport, MemcpyEveryLengthAndAlignment) {
  const std::vector<UINT8> Start = Pattern();
  const std::vector<UINT8> Source = [] {
    std::vector<UINT8> Bytes(MaxLength + 16);
    for (std::size_t I = 0; I < Bytes.size(); I++) Bytes[I] = static_cast<UINT8>(0xC0 + I);
    return Bytes;
  }();
  for (std::size_t Length = 0; Length <= MaxLength; Length++) {
    for (std::size_t From = 0; From < 16; From++) {
      for (std::size_t To = 0; To < 16; To++) {
        std::vector<UINT8> Got = Start, Want = Start;
        std::memcpy(Want.data() + To, Source.data() + From, Length);
        void *Result = ImageMemcpy(Got.data() + To, Source.data() + From, Length);
        ASSERT_EQ(Result, Got.data() + To);
        ASSERT_EQ(Got, Want) << "length " << Length << " from " << From << " to " << To;
      }
    }
  }
}

TEST(ImageCompilerSupport, MemsetEveryLengthAndAlignment) {
  const std::vector<UINT8> Start = Pattern();
  // Only the low byte of the value is stored.
  for (int Value : {0x00, 0xA5, 0xFF, 0x1C3, -1}) {
    for (std::size_t Length = 0; Length <= MaxLength; Length++) {
      for (std::size_t To = 0; To < 16; To++) {
        std::vector<UINT8> Got = Start, Want = Start;
        std::memset(Want.data() + To, Value, Length);
        void *Result = ImageMemset(Got.data() + To, Value, Length);
        ASSERT_EQ(Result, Got.data() + To);
        ASSERT_EQ(Got, Want) << "value " << Value << " length " << Length << " at " << To;
      }
    }
  }
}

}  // namespace
