/*
 * Turns the bytes of a PE32+ file into a private, runnable copy in memory and looks up names in
 * that copy. LoadFile reads a file into a buffer and passes it to Load, which validates headers,
 * directories and section ranges against the file and image sizes before it maps anything. It then
 * copies headers and sections to their RVAs, adds the load delta to the DIR64 targets, and makes
 * the mapping executable last. From the mapping onwards a PeImage owns the memory, so its lifetime
 * bounds the entry point and any address FindExport returns. FindExport reads the export tables
 * from the mapped copy, not from the file.
 */
#include "loader/pe_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "uefi/unaligned.h"

namespace {

// File and optional header layout of PE32+ (offsets in bytes).
constexpr std::uint64_t DosLfanew = 0x3C;
// The Coff offsets count from the COFF file header, the Opt offsets from the optional header and
// the Sec offsets from the section's own 40-byte header, so each needs its own base added before a
// read.
constexpr std::uint64_t CoffHeaderSize = 20;
constexpr std::uint64_t CoffMachine = 0;
constexpr std::uint64_t CoffNumberOfSections = 2;
constexpr std::uint64_t CoffSizeOfOptionalHeader = 16;
constexpr std::uint64_t CoffCharacteristics = 18;
constexpr std::uint64_t OptMagic = 0;
constexpr std::uint64_t OptAddressOfEntryPoint = 16;
constexpr std::uint64_t OptImageBase = 24;
constexpr std::uint64_t OptSizeOfImage = 56;
constexpr std::uint64_t OptSizeOfHeaders = 60;
constexpr std::uint64_t OptSubsystem = 68;
constexpr std::uint64_t OptNumberOfRvaAndSizes = 108;
constexpr std::uint64_t OptDataDirectory = 112;
constexpr std::uint64_t SectionHeaderSize = 40;
constexpr std::uint64_t SecVirtualSize = 8;
constexpr std::uint64_t SecVirtualAddress = 12;
constexpr std::uint64_t SecSizeOfRawData = 16;
constexpr std::uint64_t SecPointerToRawData = 20;

constexpr std::uint16_t MachineX64 = 0x8664;
constexpr std::uint16_t MagicPe32Plus = 0x20B;
// Recognised only to give a PE32 file a clearer refusal message; it is never accepted.
constexpr std::uint16_t MagicPe32 = 0x10B;
constexpr std::uint16_t SubsystemBootServiceDriver = 11;
constexpr std::uint16_t FileRelocsStripped = 0x0001;

// Indexes into the data directory array, whose entries are 8 bytes: a 32-bit RVA, then a 32-bit
// size.
constexpr unsigned DirectoryExport = 0;
constexpr unsigned DirectoryImport = 1;
constexpr unsigned DirectoryBaseReloc = 5;

constexpr unsigned RelocAbsolute = 0;
constexpr unsigned RelocDir64 = 10;

// No module image comes near this; it keeps a damaged SizeOfImage from
// asking for gigabytes.
constexpr std::uint64_t MaxImageSize = 64ull << 20;

std::string Hex(std::uint64_t Value) {
  std::ostringstream Out;
  Out << "0x" << std::uppercase << std::hex << Value;
  return Out.str();
}

// True when [Offset, Offset + Length) lies inside a range of Size bytes.
// Operands are at most 64-bit sums of 32-bit values, so nothing overflows.
bool Inside(std::uint64_t Offset, std::uint64_t Length, std::uint64_t Size) {
  // Testing Offset first keeps Size - Offset from wrapping. For a 4-byte field at 0x3C, a 64-byte
  // file passes (60 <= 64, 4 <= 4) and a 63-byte file fails (4 > 3). A Length of 0 is accepted
  // even at Offset == Size.
  return Offset <= Size && Length <= Size - Offset;
}

// A data directory entry; the zero defaults stand for a directory the image does not have.
struct Directory {
  std::uint32_t Rva = 0;
  std::uint32_t Size = 0;
};

}  // namespace

// Load creates an image only once its memory is mapped.
PeImage::~PeImage() { munmap(Base_, MappedSize_); }

std::unique_ptr<PeImage> PeImage::LoadFile(const std::string &Path, std::string &Error) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    Error = Path + ": cannot open the image file";
    return nullptr;
  }
  // A read error (a folder opens but cannot be read) is thrown by the stream
  // buffer rather than flagged on the stream.
  std::vector<std::uint8_t> Bytes;
  try {
    Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } catch (const std::exception &) {
    // Folds the exception into the stream state, so the single bad() test below covers both ways a
    // read can fail.
    In.setstate(std::ios::badbit);
  }
  if (In.bad()) {
    Error = Path + ": cannot read the image file";
    return nullptr;
  }
  auto Image = Load(Bytes, Error);
  if (Image == nullptr) {
    // Load knows nothing of the path, so its message gets the prefix here. Error is left untouched
    // on success.
    Error = Path + ": " + Error;
  }
  return Image;
}

// The checks are ordered so that each read is covered by an earlier bounds test; moving a read
// above its test could run past the file. Fields are widened to 64 bits on reading so that sums
// and products of them cannot wrap.
std::unique_ptr<PeImage> PeImage::Load(std::span<const std::uint8_t> File, std::string &Error) {
  const std::uint8_t *F = File.data();
  const std::uint64_t FileSize = File.size();

  if (FileSize < 2 || F[0] != 'M' || F[1] != 'Z') {
    Error = "not a PE image: no MZ signature at offset 0";
    return nullptr;
  }
  if (!Inside(DosLfanew, 4, FileSize)) {
    Error = "truncated DOS header: file of " + std::to_string(FileSize) +
            " bytes ends before the PE header offset at 0x3C";
    return nullptr;
  }
  const std::uint64_t PeOffset = ReadU32(F, DosLfanew);
  if (!Inside(PeOffset, 4, FileSize)) {
    Error = "PE header offset " + Hex(PeOffset) + " lies beyond the end of the file (" +
            std::to_string(FileSize) + " bytes)";
    return nullptr;
  }
  if (std::memcmp(F + PeOffset, "PE\0\0", 4) != 0) {
    Error = "no PE signature at offset " + Hex(PeOffset);
    return nullptr;
  }
  const std::uint64_t Coff = PeOffset + 4;
  if (!Inside(Coff, CoffHeaderSize, FileSize)) {
    Error = "truncated COFF file header at offset " + Hex(Coff);
    return nullptr;
  }
  const std::uint16_t Machine = ReadU16(F, Coff + CoffMachine);
  if (Machine != MachineX64) {
    Error = "machine type " + Hex(Machine) + " is not x86-64 (0x8664)";
    return nullptr;
  }
  const std::uint64_t SectionCount = ReadU16(F, Coff + CoffNumberOfSections);
  const std::uint64_t OptSize = ReadU16(F, Coff + CoffSizeOfOptionalHeader);
  const std::uint16_t FileFlags = ReadU16(F, Coff + CoffCharacteristics);
  const std::uint64_t Opt = Coff + CoffHeaderSize;
  // Only the 2-byte magic is required at first, so a PE32 file is refused for its format rather
  // than for a header size that does not fit the PE32+ layout.
  if (OptSize < 2 || !Inside(Opt, 2, FileSize)) {
    Error = "no optional header (SizeOfOptionalHeader " + std::to_string(OptSize) + ")";
    return nullptr;
  }
  const std::uint16_t Magic = ReadU16(F, Opt + OptMagic);
  if (Magic != MagicPe32Plus) {
    Error = Magic == MagicPe32 ? std::string("image is PE32, not PE32+")
                               : "optional header magic " + Hex(Magic) + " is not PE32+ (0x20B)";
    return nullptr;
  }
  // The 112 fixed bytes hold all the Opt fields read below, so this test and the next one together
  // cover those reads.
  if (OptSize < OptDataDirectory) {
    Error = "SizeOfOptionalHeader " + std::to_string(OptSize) +
            " is smaller than the PE32+ optional header (112 bytes)";
    return nullptr;
  }
  if (!Inside(Opt, OptSize, FileSize)) {
    Error = "truncated optional header: " + std::to_string(OptSize) + " bytes at offset " +
            Hex(Opt) + " run past the end of the file (" + std::to_string(FileSize) + " bytes)";
    return nullptr;
  }
  const std::uint16_t Subsystem = ReadU16(F, Opt + OptSubsystem);
  if (Subsystem != SubsystemBootServiceDriver) {
    Error = "subsystem " + std::to_string(Subsystem) +
            " is not a boot-service driver (11)";
    return nullptr;
  }
  const std::uint64_t DirectoryCount = ReadU32(F, Opt + OptNumberOfRvaAndSizes);
  // Division avoids trusting the count in a product. An optional header of 240 bytes leaves 240 -
  // 112 = 128 bytes, room for at most 16 entries.
  if (DirectoryCount > (OptSize - OptDataDirectory) / 8) {
    Error = "NumberOfRvaAndSizes " + std::to_string(DirectoryCount) +
            " does not fit in the optional header of " + std::to_string(OptSize) + " bytes";
    return nullptr;
  }
  // An index at or past DirectoryCount yields zeros instead of reading section headers or other
  // bytes as a directory.
  auto ReadDirectory = [&](unsigned Index) {
    Directory D;
    if (Index < DirectoryCount) {
      D.Rva = ReadU32(F, Opt + OptDataDirectory + 8 * Index);
      D.Size = ReadU32(F, Opt + OptDataDirectory + 8 * Index + 4);
    }
    return D;
  };
  const Directory Imports = ReadDirectory(DirectoryImport);
  if (Imports.Rva != 0 || Imports.Size != 0) {
    Error = "image has an import directory (RVA " + Hex(Imports.Rva) + ", " +
            std::to_string(Imports.Size) + " bytes); a module image must import nothing";
    return nullptr;
  }
  const Directory Exports = ReadDirectory(DirectoryExport);
  const Directory Relocs = ReadDirectory(DirectoryBaseReloc);

  const std::uint64_t ImageSize = ReadU32(F, Opt + OptSizeOfImage);
  const std::uint64_t HeaderSize = ReadU32(F, Opt + OptSizeOfHeaders);
  const std::uint64_t EntryRva = ReadU32(F, Opt + OptAddressOfEntryPoint);
  const std::uint64_t PreferredBase = ReadU64(F, Opt + OptImageBase);
  if (ImageSize == 0 || ImageSize > MaxImageSize) {
    Error = "SizeOfImage " + Hex(ImageSize) + " is " +
            (ImageSize == 0 ? "zero" : "larger than the loader's limit of 64 MiB");
    return nullptr;
  }
  // The header copy below reads HeaderSize bytes from the file and writes as many into the image,
  // so both sizes limit it.
  if (HeaderSize > ImageSize || HeaderSize > FileSize) {
    Error = "SizeOfHeaders " + Hex(HeaderSize) + " exceeds " +
            (HeaderSize > ImageSize ? "SizeOfImage " + Hex(ImageSize)
                                    : "the file size " + std::to_string(FileSize));
    return nullptr;
  }
  if (EntryRva == 0 || EntryRva >= ImageSize) {
    Error = "entry point RVA " + Hex(EntryRva) + " lies outside the image (SizeOfImage " +
            Hex(ImageSize) + ")";
    return nullptr;
  }
  // The section table starts after the declared optional header size, not after the fixed 112
  // bytes, because the data directories lie in between.
  const std::uint64_t Sections = Opt + OptSize;
  if (!Inside(Sections, SectionCount * SectionHeaderSize, FileSize)) {
    Error = "truncated section table: " + std::to_string(SectionCount) +
            " section headers at offset " + Hex(Sections) + " run past the end of the file";
    return nullptr;
  }
  // Check every section before mapping anything.
  for (std::uint64_t I = 0; I < SectionCount; I++) {
    const std::uint8_t *S = F + Sections + I * SectionHeaderSize;
    // The ninth byte stays zero because an 8-character section name fills its field without a
    // terminator. The name is used only in messages, hence the replacement of unprintable
    // characters.
    char Name[9] = {};
    std::memcpy(Name, S, 8);
    for (char &C : Name) {
      if (C != 0 && (C < 0x20 || C > 0x7E)) C = '?';
    }
    const std::uint64_t VirtualSize = ReadU32(S, SecVirtualSize);
    const std::uint64_t Rva = ReadU32(S, SecVirtualAddress);
    const std::uint64_t RawSize = ReadU32(S, SecSizeOfRawData);
    const std::uint64_t RawOffset = ReadU32(S, SecPointerToRawData);
    // A virtual size of 0 falls back to the raw size. The copy loop below repeats this rule and
    // must stay in step with it, since this check is what bounds its writes.
    const std::uint64_t Span = VirtualSize != 0 ? VirtualSize : RawSize;
    if (!Inside(Rva, Span, ImageSize)) {
      Error = "section " + std::to_string(I + 1) + " '" + Name + "' (RVA " + Hex(Rva) + ", " +
              Hex(Span) + " bytes) lies outside the image (SizeOfImage " + Hex(ImageSize) + ")";
      return nullptr;
    }
    // The whole raw data must be present, even the part past the virtual size
    // that is not copied: anything less is a truncated file.
    if (RawSize != 0 && !Inside(RawOffset, RawSize, FileSize)) {
      Error = "section " + std::to_string(I + 1) + " '" + Name + "' data (" + Hex(RawSize) +
              " bytes at offset " + Hex(RawOffset) + ") runs past the end of the file (" +
              std::to_string(FileSize) + " bytes)";
      return nullptr;
    }
  }
  // A directory of size 0 is not checked, whatever its RVA; the relocation loop and FindExport
  // both treat size 0 as absent.
  for (const auto &[What, D] : {std::pair{"export", Exports}, std::pair{"base relocation", Relocs}}) {
    if (D.Size != 0 && !Inside(D.Rva, D.Size, ImageSize)) {
      Error = std::string(What) + " directory (RVA " + Hex(D.Rva) + ", " +
              std::to_string(D.Size) + " bytes) lies outside the image";
      return nullptr;
    }
  }

  const std::uint64_t Page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, an ImageSize of 0x1001 becomes 0x2000.
  const std::uint64_t MappedSize = (ImageSize + Page - 1) / Page * Page;
  // A relocatable image goes wherever the host puts it, so its relocations are
  // always exercised; one whose relocations were stripped asks for its
  // preferred base.
  void *Hint = (FileFlags & FileRelocsStripped) != 0 && PreferredBase % Page == 0
                   ? reinterpret_cast<void *>(PreferredBase)
                   : nullptr;
  // Without MAP_FIXED the hint is only a request, so the kernel may choose another address; the
  // delta test below catches that for stripped images. Anonymous pages start zeroed, which the
  // section copy relies on.
  void *Map = mmap(Hint, MappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Map == MAP_FAILED) {
    Error = "cannot map " + std::to_string(MappedSize) + " bytes for the image";
    return nullptr;
  }
  // From here the unique_ptr owns the mapping, so the later refusals unmap it by simply returning
  // null. Base_ and MappedSize_ must therefore be set before any of them.
  std::unique_ptr<PeImage> Image(new PeImage);
  Image->Base_ = static_cast<std::uint8_t *>(Map);
  Image->Size_ = ImageSize;
  Image->MappedSize_ = MappedSize;
  Image->PreferredBase_ = PreferredBase;
  Image->ExportRva_ = Exports.Rva;
  Image->ExportSize_ = Exports.Size;
  std::uint8_t *Base = Image->Base_;

  std::memcpy(Base, F, HeaderSize);
  for (std::uint64_t I = 0; I < SectionCount; I++) {
    const std::uint8_t *S = F + Sections + I * SectionHeaderSize;
    const std::uint64_t VirtualSize = ReadU32(S, SecVirtualSize);
    const std::uint64_t RawSize = ReadU32(S, SecSizeOfRawData);
    const std::uint64_t Span = VirtualSize != 0 ? VirtualSize : RawSize;
    // The smaller size wins. Virtual 0x1000 with raw 0x200 copies 0x200 bytes and leaves 0xE00
    // zero; virtual 0x150 with raw 0x200 copies only 0x150.
    const std::uint64_t Copy = RawSize < Span ? RawSize : Span;
    // Bytes past the raw data stay zero (.bss and section tails).
    if (Copy != 0) {
      std::memcpy(Base + ReadU32(S, SecVirtualAddress), F + ReadU32(S, SecPointerToRawData), Copy);
    }
  }

  // Unsigned wraparound makes this work in both directions. With a preferred base of 0x180000000
  // and a mapping at 0x10000000, Delta is 0xFFFFFFFE90000000, and adding it to 0x180001000 gives
  // 0x10001000.
  const std::uint64_t Delta = reinterpret_cast<std::uint64_t>(Base) - PreferredBase;
  // Without a relocation directory an image has nothing to fix up, unless its
  // relocations were stripped.
  if (Delta != 0 && (FileFlags & FileRelocsStripped) != 0) {
    Error = "image has its relocations stripped and cannot be loaded away from its preferred "
            "base " + Hex(PreferredBase);
    return nullptr;
  }
  // Relocation blocks: PageRVA (u32), BlockSize (u32, counting these 8 bytes),
  // then 16-bit entries of type (high 4 bits) and page offset (low 12 bits).
  std::uint64_t Offset = 0;
  // The blocks are read from the mapped image, so the sections must already be copied. The loop
  // also runs when Delta is 0, so a malformed directory is refused wherever the image lands.
  while (Offset < Relocs.Size) {
    const std::uint64_t Block = Relocs.Rva + Offset;
    if (Relocs.Size - Offset < 8) {
      Error = "truncated base relocation block header at RVA " + Hex(Block);
      return nullptr;
    }
    const std::uint64_t PageRva = ReadU32(Base, Block);
    const std::uint64_t BlockSize = ReadU32(Base, Block + 4);
    // The lower bound also guarantees progress: a BlockSize of 0 would otherwise repeat the same
    // block forever.
    if (BlockSize < 8 || BlockSize > Relocs.Size - Offset) {
      Error = "base relocation block at RVA " + Hex(Block) + " has size " +
              std::to_string(BlockSize) + ", outside 8 to the " +
              std::to_string(Relocs.Size - Offset) + " bytes left in the directory";
      return nullptr;
    }
    // Entries start after the 8-byte header, so a BlockSize of 12 holds two, at 8 and 10. An odd
    // last byte is ignored.
    for (std::uint64_t E = 8; E + 2 <= BlockSize; E += 2) {
      const std::uint16_t Entry = ReadU16(Base, Block + E);
      const unsigned Type = Entry >> 12;
      // For PageRva 0x2000 and Entry 0xA010, the type is 10 (DIR64) and the target is 0x2010.
      const std::uint64_t Target = PageRva + (Entry & 0xFFF);
      // ABSOLUTE entries are padding that changes nothing, so they are skipped before their target
      // is range-checked.
      if (Type == RelocAbsolute) {
        continue;
      }
      if (Type != RelocDir64) {
        Error = "unsupported base relocation type " + std::to_string(Type) + " for RVA " +
                Hex(Target) + " (only DIR64 and ABSOLUTE are handled)";
        return nullptr;
      }
      // All 8 bytes of the patched value must fit, not just the first.
      if (!Inside(Target, 8, ImageSize)) {
        Error = "DIR64 relocation target RVA " + Hex(Target) + " lies outside the image";
        return nullptr;
      }
      WriteU64(Base, Target, ReadU64(Base, Target) + Delta);
    }
    Offset += BlockSize;
  }

  // Kept although no test host refuses it: a kernel policy that forbids
  // writable executable memory would.
  if (mprotect(Base, MappedSize, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
    Error = "cannot make the image memory executable";
    return nullptr;
  }
  // Base_ + EntryRva is in range because EntryRva was checked against ImageSize above.
  Image->EntryPoint_ = reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(Base + EntryRva);
  return Image;
}

// Runs the image's code in place on the calling thread. Nothing is reset between calls, so a
// second Start sees the module state the first one left; a fresh state needs a new Load.
EFI_STATUS PeImage::Start(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) const {
  return EntryPoint_(ImageHandle, SystemTable);
}

// Scans the names linearly and stops at the first match, so a damaged entry is reported only when
// it comes before the match. A null return sets a message when Error is given, including for a
// name that is simply not there.
void *PeImage::FindExport(std::string_view Name, std::string *Error) const {
  auto Fail = [&](const std::string &Message) -> void * {
    if (Error != nullptr) *Error = Message;
    return nullptr;
  };
  if (Error != nullptr) Error->clear();
  if (ExportSize_ == 0) {
    return Fail("image has no export directory");
  }
  // Export directory: NumberOfFunctions @20, NumberOfNames @24, and the RVAs of
  // the function, name and ordinal arrays @28, @32, @36.
  if (ExportSize_ < 40) {
    return Fail("export directory of " + std::to_string(ExportSize_) +
                " bytes is smaller than its 40-byte header");
  }
  // Load checked that the whole directory lies inside the image, so with at least 40 bytes these
  // fields can be read directly.
  const std::uint8_t *Dir = Base_ + ExportRva_;
  const std::uint64_t FunctionCount = ReadU32(Dir, 20);
  const std::uint64_t NameCount = ReadU32(Dir, 24);
  const std::uint64_t Functions = ReadU32(Dir, 28);
  const std::uint64_t Names = ReadU32(Dir, 32);
  const std::uint64_t Ordinals = ReadU32(Dir, 36);
  // The arrays may lie anywhere in the image, so each is checked on its own. The counts are 64-bit
  // here, so multiplying them by 4 or 2 cannot wrap.
  if (!Inside(Functions, FunctionCount * 4, Size_) || !Inside(Names, NameCount * 4, Size_) ||
      !Inside(Ordinals, NameCount * 2, Size_)) {
    return Fail("export directory arrays lie outside the image");
  }
  for (std::uint64_t I = 0; I < NameCount; I++) {
    const std::uint64_t NameRva = ReadU32(Base_, Names + 4 * I);
    if (NameRva >= Size_) {
      return Fail("export name " + std::to_string(I) + " at RVA " + Hex(NameRva) +
                  " lies outside the image");
    }
    const char *Text = reinterpret_cast<const char *>(Base_ + NameRva);
    const std::size_t Room = Size_ - NameRva;
    const std::size_t Length = strnlen(Text, Room);
    // strnlen returns Room when it finds no NUL before the end of the image.
    if (Length == Room) {
      return Fail("export name " + std::to_string(I) + " runs past the end of the image");
    }
    if (std::string_view(Text, Length) != Name) {
      continue;
    }
    // Names and Ordinals run in parallel, and the 16-bit ordinal entry indexes Functions directly.
    // If name 2 has the entry 5, its RVA is read at Functions + 20.
    const std::uint64_t Index = ReadU16(Base_, Ordinals + 2 * I);
    if (Index >= FunctionCount) {
      return Fail("export '" + std::string(Name) + "' has ordinal index " +
                  std::to_string(Index) + " beyond the " + std::to_string(FunctionCount) +
                  " exported functions");
    }
    const std::uint64_t Rva = ReadU32(Base_, Functions + 4 * Index);
    // An RVA inside the export directory points to the text naming another image's symbol, not to
    // code or data here. With the directory at 0x3000 and size 0x100, 0x3050 is a forwarder and
    // 0x3100 is not.
    if (Rva >= ExportRva_ && Rva - ExportRva_ < ExportSize_) {
      return Fail("export '" + std::string(Name) + "' is a forwarder");
    }
    if (Rva == 0 || Rva >= Size_) {
      return Fail("export '" + std::string(Name) + "' at RVA " + Hex(Rva) +
                  " lies outside the image");
    }
    return Base_ + Rva;
  }
  return Fail("image exports no symbol '" + std::string(Name) + "'");
}
