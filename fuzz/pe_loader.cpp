// The PE32+ loader on arbitrary bytes: parse, validate, map, relocate and
// look up exports; the entry point never runs.
//
// Input: the bytes of an image file. Checked: a refusal comes with a message;
// a loaded image holds its entry point and every export it hands out inside
// its own memory, and a failed lookup says why; once the image is released its
// memory is unmapped. Mappings left behind by a refusal after the loader
// mapped memory show as address space that grows by the image's mapped size
// on the same input twice in a row.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "loader/pe_image.h"

namespace {

[[noreturn]] void Fail(const char *What, const std::string &Detail = {}) {
  std::fprintf(stderr, "pe_loader: %s %s\n", What, Detail.c_str());
  std::abort();
}

void Check(bool Condition, const char *What, const std::string &Detail = {}) {
  if (!Condition) {
    Fail(What, Detail);
  }
}

std::uint64_t PageSize() {
  static const std::uint64_t Page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return Page;
}

// Total address space of the process in pages (first field of statm), read
// without touching the heap.
std::uint64_t AddressSpacePages() {
  const int File = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (File < 0) {
    return 0;
  }
  char Text[128];
  const ssize_t Got = read(File, Text, sizeof(Text) - 1);
  close(File);
  std::uint64_t Pages = 0;
  for (ssize_t I = 0; I < Got && Text[I] >= '0' && Text[I] <= '9'; I++) {
    Pages = Pages * 10 + static_cast<std::uint64_t>(Text[I] - '0');
  }
  return Pages;
}

// The mapping a load of File would make, in pages, from its SizeOfImage;
// 0 when the headers do not get that far.
std::uint64_t ExpectedImagePages(std::span<const std::uint8_t> File) {
  auto U32 = [&](std::uint64_t At) -> std::uint64_t {
    if (At + 4 > File.size()) return 0;
    return File[At] | (File[At + 1] << 8) | (File[At + 2] << 16) |
           (static_cast<std::uint64_t>(File[At + 3]) << 24);
  };
  const std::uint64_t PeOffset = U32(0x3C);
  const std::uint64_t SizeOfImage = U32(PeOffset + 4 + 20 + 56);
  return (SizeOfImage + PageSize() - 1) / PageSize();
}

constexpr const char *ExportNames[] = {"NodeToTextTable", "NodeFromTextTable", "Alpha", "Beta",
                                       "Fwd", ""};

// One load; returns the growth of the address space in pages across it.
std::uint64_t LoadOnce(std::span<const std::uint8_t> File) {
  const std::uint64_t Before = AddressSpacePages();
  {
    std::string Error;
    std::unique_ptr<PeImage> Image = PeImage::Load(File, Error);
    if (Image == nullptr) {
      Check(!Error.empty(), "refusal without a message");
    } else {
      Check(Image->Base() != nullptr && Image->Size() != 0, "loaded image without memory");
      Check(Image->EntryPoint() != nullptr &&
                Image->Contains(reinterpret_cast<const void *>(Image->EntryPoint())),
            "entry point outside the image");
      for (const char *Name : ExportNames) {
        std::string Why;
        void *Address = Image->FindExport(Name, &Why);
        if (Address == nullptr) {
          Check(!Why.empty(), "failed export lookup without a message:", Name);
        } else {
          Check(Image->Contains(Address), "export outside the image:", Name);
          Check(Why.empty(), "found export with an error message:", Why);
          Check(Image->FindExport(Name) == Address, "lookup without Error differs:", Name);
        }
      }
      void *Base = Image->Base();
      const std::size_t Size = Image->Size();
      Image.reset();
      // mincore fails with ENOMEM once no page of the range is mapped.
      unsigned char Residency[64];
      const std::size_t Probe = Size < 64 * PageSize() ? Size : 64 * PageSize();
      Check(mincore(Base, Probe, Residency) != 0 && errno == ENOMEM,
            "image memory still mapped after release");
    }
  }
  const std::uint64_t After = AddressSpacePages();
  return After > Before ? After - Before : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::span<const std::uint8_t> File(Data, Size);
  const std::uint64_t Pages = ExpectedImagePages(File);
  if (Pages != 0 && LoadOnce(File) >= Pages) {
    // Growth can also be the allocator taking more memory; twice in a row on
    // the same input is the loader keeping a mapping.
    Check(LoadOnce(File) < Pages, "address space grew by the image size twice: mapping leaked");
  } else if (Pages == 0) {
    LoadOnce(File);
  }
  return 0;
}
