// The library's pool blocks and the free lists that let a thread reuse them.
//
// Every block the library hands out starts 16 bytes into a malloc'ed one,
// behind a header that records its size class. A block of up to
// LargestCachedSize bytes is malloc'ed with the whole size of its class, and
// when it is released it goes onto a free list of the releasing thread, one
// list per class, unless that list already holds CachedPerClass blocks. The
// next allocation of that class on that thread takes it back. A conversion
// allocates and releases the same few small blocks again and again (one per
// node a parser builds, and the path or text it grows), so after the first
// conversion on a thread nearly all of them come from a list, at a few
// instructions each, instead of from malloc and free.
//
// Bounds: a thread holds at most CachedPerClass blocks of each class, 7,936
// bytes in all, and frees them when it ends. A block may be released on any
// thread; it then joins that thread's lists. In sanitizer builds no block is
// kept, so that every release reaches free and use after release is caught.
//
// These routines make no calls: they are the allocator's fast paths, inlined
// into its EFIAPI services, which then need not save the registers that an
// EFIAPI function must keep across a call of a host function.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace devpath_api {

// In front of every block. Next links the block into a free list while it is
// on one.
struct alignas(16) BlockHeader {
  std::uint64_t Class;
  BlockHeader *Next;
};
static_assert(sizeof(BlockHeader) == 16, "blocks keep malloc's 16-byte alignment");

// Classes 0 to 4 are blocks of 64, 128, 256, 512 and 1,024 bytes with their
// header; larger blocks have LargeClass and are malloc'ed at their size, and
// blocks an allocation hook gave have HookedClass. Neither is kept.
constexpr std::uint64_t ClassCount = 5;
constexpr std::uint64_t LargeClass = ClassCount;
constexpr std::uint64_t HookedClass = ClassCount + 1;
constexpr std::size_t LargestCachedSize = (std::size_t{64} << (ClassCount - 1)) - sizeof(BlockHeader);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DEVPATH_KEEP_NO_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DEVPATH_KEEP_NO_BLOCKS 1
#endif
#endif

#ifdef DEVPATH_KEEP_NO_BLOCKS
constexpr std::uint8_t CachedPerClass = 0;
#else
constexpr std::uint8_t CachedPerClass = 4;
#endif

// The class of a block of Size bytes, Size at most LargestCachedSize: the
// smallest class whose blocks hold Size bytes after the header.
constexpr std::uint64_t ClassOf(std::size_t Size) {
  return static_cast<std::uint64_t>(std::bit_width((Size + sizeof(BlockHeader) - 1) >> 6));
}

// The bytes malloc'ed for a block of class Class.
constexpr std::size_t ClassBytes(std::uint64_t Class) { return std::size_t{64} << Class; }

// Where a thread stands with its lists: it keeps blocks only once it has
// arranged for them to be freed when it ends, and no longer once they were.
enum class CacheState : std::uint8_t { Unarmed, Keeping, Drained };

struct ThreadBlocks {
  BlockHeader *Free[ClassCount];
  std::uint8_t Count[ClassCount];
  CacheState State;
};

// Zero-initialised and trivially destructible, so that it needs no guard or
// wrapper call; initial-exec, so that a read in the shared library is one load
// from the thread pointer instead of a __tls_get_addr call (48 bytes of the
// static TLS surplus when the library is dlopen'ed).
extern __attribute__((tls_model("initial-exec"))) thread_local ThreadBlocks ThisThreadBlocks;

// A kept block of the class of Size bytes, or null when Size is over
// LargestCachedSize or the thread has none.
inline void *TakeKeptBlock(std::size_t Size) {
  if (Size > LargestCachedSize) {
    return nullptr;
  }
  ThreadBlocks &Blocks = ThisThreadBlocks;
  std::uint64_t Class = ClassOf(Size);
  BlockHeader *Header = Blocks.Free[Class];
  if (Header == nullptr) {
    return nullptr;
  }
  Blocks.Free[Class] = Header->Next;
  Blocks.Count[Class]--;
  return Header + 1;
}

// Puts the block whose header is Header onto this thread's list of its class;
// false, with nothing done, when it is no kept class, the list is full or the
// thread does not keep blocks now.
inline bool KeepBlock(BlockHeader *Header) {
  ThreadBlocks &Blocks = ThisThreadBlocks;
  std::uint64_t Class = Header->Class;
  if (Class >= ClassCount || Blocks.Count[Class] >= CachedPerClass ||
      Blocks.State != CacheState::Keeping) {
    return false;
  }
  Header->Next = Blocks.Free[Class];
  Blocks.Free[Class] = Header;
  Blocks.Count[Class]++;
  return true;
}

// Arranges for this thread's kept blocks to be freed when it ends, the first
// time the thread is to keep one; afterwards KeepBlock keeps blocks. Does
// nothing once they have been freed.
void ArmThreadBlocks();

}  // namespace devpath_api
