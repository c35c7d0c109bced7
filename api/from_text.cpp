// devpath_from_text and devpath_node_from_text: UTF-8 text to the module's
// UTF-16, the from-text walker over the host build's table, and with
// DEVPATH_STRICT the strict reading on top of the lenient one.
#include <cstring>

#include "api/allocator.h"
#include "api/error.h"
#include "api/strict_check.h"
#include "api/utf8.h"
#include "notifier/pool.h"
#include "walk/from_text_walker.h"

namespace {

using namespace devpath_api;

using Walker = UINT8 *(*)(const FromTextTables *, const CHAR16 *, UINTN *, TextPathErrorInfo *);

// NoMemory: an allocation failed during the walk, whatever the walker said.
int WalkerFailure(const TextPathErrorInfo &Info, bool NoMemory, const CHAR16 *Wide,
                  std::size_t Units, devpath_error *Error) {
  if (NoMemory || Info.Error == TextPathOutOfMemory) {
    return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "%s", TextPathErrorText(TextPathOutOfMemory));
  }
  const int Status = DEVPATH_INVALID;
  // This one concerns the whole text, not one node.
  if (Info.Error == TextPathTooLong) {
    return Fail(Error, Status, 0, 0, "%s", TextPathErrorText(Info.Error));
  }
  const std::size_t At = Info.TextOffset < Units ? Info.TextOffset : Units;
  const std::size_t Character = CodePoints(Wide, At);
  return Fail(Error, Status, Info.NodeIndex, Character, "node %zu at character %zu: %s",
              static_cast<std::size_t>(Info.NodeIndex), Character, TextPathErrorText(Info.Error));
}

// The strict reading's verdict on a text the lenient reading took; DEVPATH_OK
// when it refuses nothing.
int StrictVerdict(const CHAR16 *Wide, std::size_t Units, bool WholePath, devpath_error *Error) {
  try {
    const StrictFinding Finding = CheckStrict(Wide, Units, WholePath);
    if (!Finding.Refused) {
      return DEVPATH_OK;
    }
    const std::size_t At = Finding.TextOffset < Units ? Finding.TextOffset : Units;
    const std::size_t Character = CodePoints(Wide, At);
    return Fail(Error, DEVPATH_INVALID, Finding.NodeIndex, Character,
                "node %zu at character %zu: %s", Finding.NodeIndex, Character,
                Finding.Message.c_str());
  } catch (...) {
    // The strict reading throws nothing but its allocations' failures
    // (std::bad_alloc, std::length_error); none may leave the library.
    return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
}

int FromText(Walker Walk, bool WholePath, const char *Text, unsigned Flags, void **Bytes,
             std::size_t *Size, devpath_error *Error) {
  if (Bytes != nullptr) {
    *Bytes = nullptr;
  }
  if (Size != nullptr) {
    *Size = 0;
  }
  if (Text == nullptr || Bytes == nullptr || Size == nullptr) {
    return Fail(Error, DEVPATH_BAD_ARGUMENT, 0, 0, "%s is null",
                Text == nullptr ? "text" : Bytes == nullptr ? "binary output" : "size output");
  }
  if ((Flags & ~DEVPATH_STRICT) != 0) {
    return Fail(Error, DEVPATH_BAD_ARGUMENT, 0, 0, "flags 0x%X are not from-text flags",
                Flags & ~DEVPATH_STRICT);
  }
  BindModulePool();
  CHAR16 *Wide = nullptr;
  std::size_t Units = 0;
  std::size_t BadCharacter = 0;
  switch (WideFromUtf8(Text, &Wide, &Units, &BadCharacter)) {
    case TextStatus::Ok:
      break;
    case TextStatus::Invalid:
      return Fail(Error, DEVPATH_INVALID, 0, BadCharacter, "text is not valid UTF-8");
    case TextStatus::NoMemory:
      return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  UINTN Length = 0;
  TextPathErrorInfo Info = {};
  const std::size_t FailuresBefore = FailedAllocations();
  UINT8 *Binary = Walk(&HostFromTextTables, Wide, &Length, &Info);
  if (Binary == nullptr) {
    const int Status = WalkerFailure(Info, FailedAllocations() != FailuresBefore, Wide, Units, Error);
    Release(Wide);
    return Status;
  }
  if ((Flags & DEVPATH_STRICT) != 0) {
    const int Status = StrictVerdict(Wide, Units, WholePath, Error);
    if (Status != DEVPATH_OK) {
      PoolFree(Binary);
      Release(Wide);
      return Status;
    }
  }
  Release(Wide);
  if (ModulePoolIsOurs()) {
    // The pool is this library's allocator: the walker's block is the caller's.
    *Bytes = Binary;
    *Size = Length;
    return Succeed(Error);
  }
  void *Out = Allocate(Length);
  if (Out == nullptr) {
    PoolFree(Binary);
    return Fail(Error, DEVPATH_NO_MEMORY, 0, 0, "out of memory");
  }
  std::memcpy(Out, Binary, Length);
  PoolFree(Binary);
  *Bytes = Out;
  *Size = Length;
  return Succeed(Error);
}

}  // namespace

extern "C" int devpath_from_text(const char *text, unsigned flags, void **path, size_t *size,
                                 devpath_error *error) {
  return FromText(&DevicePathFromText, true, text, flags, path, size, error);
}

extern "C" int devpath_node_from_text(const char *text, unsigned flags, void **node, size_t *size,
                                      devpath_error *error) {
  return FromText(&DeviceNodeFromText, false, text, flags, node, size, error);
}
