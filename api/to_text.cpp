// devpath_to_text and devpath_node_to_text: the to-text walker over the host
// build's table, its UTF-16 text handed back as UTF-8.
#include "api/allocator.h"
#include "api/error.h"
#include "api/utf8.h"
#include "notifier/pool.h"
#include "walk/to_text_walker.h"

namespace {

using namespace devpath_api;

// Doubles as the mask of accepted bits: ToText refuses a call with any other bit set.
constexpr unsigned ToTextFlags = DEVPATH_DISPLAY_ONLY | DEVPATH_SHORTCUTS;

using Walker = CHAR16 *(*)(const ToTextTables *, const VOID *, UINTN, BOOLEAN, BOOLEAN, UINTN *,
                           DevicePathErrorInfo *);

// Shared body of both entry points, which differ only in the Walk they pass. On success *Text is
// either the walker's own block, narrowed in place, or a fresh one.
int ToText(Walker Walk, const void *Bytes, std::size_t Size, unsigned Flags, char **Text,
           devpath_error *Error) {
  // Cleared ahead of the checks, so a refused call leaves null and not a stale pointer.
  if (Text != nullptr) {
    *Text = nullptr;
  }
  if (Bytes == nullptr || Text == nullptr) {
    return Fail(Error, DEVPATH_BAD_ARGUMENT, 0, 0, "%s is null", Bytes == nullptr ? "input" : "text output");
  }
  if (Size == 0) {
    return Fail(Error, DEVPATH_BAD_ARGUMENT, 0, 0, "size is 0");
  }
  if ((Flags & ~ToTextFlags) != 0) {
    return Fail(Error, DEVPATH_BAD_ARGUMENT, 0, 0, "flags 0x%X are not to-text flags",
                Flags & ~ToTextFlags);
  }
  BindModulePool();
  UINTN Length = 0;
  DevicePathErrorInfo Info = {};
  // A null from Walk may come without an out-of-memory code in Info, so a changed failure count
  // also marks it as lack of memory, not bad input.
  const std::size_t FailuresBefore = FailedAllocations();
  CHAR16 *Wide = Walk(&HostToTextTables, Bytes, Size, (Flags & DEVPATH_DISPLAY_ONLY) ? TRUE : FALSE,
                      (Flags & DEVPATH_SHORTCUTS) ? TRUE : FALSE, &Length, &Info);
  if (Wide == nullptr) {
    if (Info.Error == DevicePathOutOfMemory || FailedAllocations() != FailuresBefore) {
      return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "%s", DevicePathErrorText(DevicePathOutOfMemory));
    }
    return Fail(Error, DEVPATH_INVALID, Info.NodeIndex, Info.ByteOffset, "node %zu at byte %zu: %s",
                static_cast<std::size_t>(Info.NodeIndex), static_cast<std::size_t>(Info.ByteOffset),
                DevicePathErrorText(Info.Error));
  }
  // The module's pool is this library's allocator, so the walker's block can
  // become the caller's text.
  bool Reused = false;
  // U+00E9 takes two bytes in either encoding, so the block can be reused; U+20AC needs three
  // against two and forces a new one.
  const TextStatus Status = ModulePoolIsOurs() ? Utf8FromWideBlock(Wide, Length, Text, &Reused)
                                               : Utf8FromWide(Wide, Length, Text, nullptr);
  // Runs before the status check so that a failed conversion frees Wide too. A reused block is
  // already *Text and must survive.
  if (!Reused) {
    PoolFree(Wide);
  }
  // Only NoMemory can arrive here, as unpaired surrogates become U+FFFD instead of failing.
  if (Status != TextStatus::Ok) {
    return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  return Succeed(Error);
}

}  // namespace

extern "C" int devpath_to_text(const void *path, size_t size, unsigned flags, char **text,
                               devpath_error *error) {
  return ToText(&DevicePathToText, path, size, flags, text, error);
}

extern "C" int devpath_node_to_text(const void *node, size_t size, unsigned flags, char **text,
                                    devpath_error *error) {
  return ToText(&DeviceNodeToText, node, size, flags, text, error);
}
