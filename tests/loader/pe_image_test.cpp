// The PE32+ loader against a hand-made image and damaged copies of it, and
// against the built notifier.efi.
#include "loader/pe_image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "uefi/unaligned.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Layout of the hand-made image (file offsets and RVAs).
constexpr std::uint64_t PreferredBase = 0x140000000;
// The offsets build on one another: COFF header at 0x44, optional header at 0x58, section table at
// 0x148. Three 40-byte section headers end at 0x1C0, inside the 0x200 bytes of headers that come
// before .text.
constexpr std::size_t PeOffset = 0x40;
constexpr std::size_t Coff = PeOffset + 4;
constexpr std::size_t Opt = Coff + 20;
// 112 fixed bytes plus 16 data directories of 8 bytes each. A 17th directory would not fit, which
// one of the refusal cases uses.
constexpr std::size_t OptSize = 240;
constexpr std::size_t SectionTable = Opt + OptSize;
constexpr std::size_t DirectoryEntry(unsigned Index) { return Opt + 112 + 8 * Index; }
// Index counts from 0, while the loader's messages count sections from 1: Section(2) is reported
// as section 3.
constexpr std::size_t Section(unsigned Index) { return SectionTable + 40 * Index; }
// The sections sit 0x200 apart in the file but 0x1000 apart in memory, so an RVA is not a file
// offset: RVA 0x1018 is found at file offset 0x218. Damage to the file uses the first set, checks
// on a loaded image the second.
constexpr std::size_t TextFile = 0x200, RelocFile = 0x400, EdataFile = 0x600, FileSize = 0x800;
constexpr std::uint32_t TextRva = 0x1000, RelocRva = 0x2000, EdataRva = 0x3000;
// One page for the headers and one for each of the three sections, so 0x4000 is the first RVA
// outside the image.
constexpr std::uint32_t ImageSize = 0x4000;
// .text: "mov rax, imm64; ret" whose imm64 (relocated) is the address of
// TextRva + 0x10; a plain qword at + 0x10; a relocated pointer to .edata at + 0x18.
constexpr std::uint32_t ReturnedRva = TextRva + 0x10;
constexpr std::uint32_t PointerRva = TextRva + 0x18;
// No relocation names this value, so it must come through loading unchanged; a loader that patched
// the wrong place could disturb it.
constexpr std::uint64_t PlainQword = 0x1122334455667788;

// These helpers pass on no size, so the caller keeps At plus the width within B. At need not be
// aligned: the code's 64-bit operand is written at 0x202.
void Put16(Bytes &B, std::size_t At, std::uint16_t V) { WriteU16(B.data(), At, V); }
void Put32(Bytes &B, std::size_t At, std::uint32_t V) { WriteU32(B.data(), At, V); }
void Put64(Bytes &B, std::size_t At, std::uint64_t V) { WriteU64(B.data(), At, V); }

void PutSection(Bytes &B, unsigned Index, const char *Name, std::uint32_t VirtualSize,
                std::uint32_t Rva, std::uint32_t RawSize, std::uint32_t RawOffset) {
  // Copies the name without its terminator; the zero-filled buffer supplies the padding. The field
  // holds 8 bytes, so a longer name would run into VirtualSize.
  std::memcpy(B.data() + Section(Index), Name, std::strlen(Name));
  Put32(B, Section(Index) + 8, VirtualSize);
  Put32(B, Section(Index) + 12, Rva);
  Put32(B, Section(Index) + 16, RawSize);
  Put32(B, Section(Index) + 20, RawOffset);
}

// Three sections (.text, .reloc, .edata), two DIR64 relocations and two
// ABSOLUTE pads, three exports: Alpha, Beta and the forwarder Fwd.
Bytes MakeImage() {
  // Zero filling gives meaning to what is not written below: the import directory, for one, stays
  // empty, as the loader demands.
  Bytes B(FileSize, 0);
  B[0] = 'M';
  B[1] = 'Z';
  Put32(B, 0x3C, PeOffset);
  std::memcpy(B.data() + PeOffset, "PE\0\0", 4);
  Put16(B, Coff + 0, 0x8664);
  Put16(B, Coff + 2, 3);
  Put16(B, Coff + 16, OptSize);
  // Bit 0, relocations stripped, is clear here. The cases that need it set write 0x23.
  Put16(B, Coff + 18, 0x22);
  Put16(B, Opt + 0, 0x20B);
  Put32(B, Opt + 16, TextRva);
  Put64(B, Opt + 24, PreferredBase);
  Put32(B, Opt + 32, 0x1000);
  Put32(B, Opt + 36, 0x200);
  Put32(B, Opt + 56, ImageSize);
  Put32(B, Opt + 60, 0x200);
  // A boot-service driver, the one subsystem these tests expect to load; 10 and 12 are refused.
  Put16(B, Opt + 68, 11);
  Put32(B, Opt + 108, 16);
  Put32(B, DirectoryEntry(0), EdataRva);
  // The size reaches the end of the forwarder's text, 0x58 + 8 = 0x60. That matters because an
  // export counts as a forwarder when its RVA falls within this directory.
  Put32(B, DirectoryEntry(0) + 4, 0x60);
  Put32(B, DirectoryEntry(5), RelocRva);
  // One block: an 8-byte header and four 2-byte entries.
  Put32(B, DirectoryEntry(5) + 4, 16);
  // The virtual size, 0x20, ends just after the relocated pointer at 0x18, while the raw size is a
  // full 0x200 of file alignment.
  PutSection(B, 0, ".text", 0x20, TextRva, 0x200, TextFile);
  PutSection(B, 1, ".reloc", 0x10, RelocRva, 0x200, RelocFile);
  PutSection(B, 2, ".edata", 0x60, EdataRva, 0x200, EdataFile);

  B[TextFile + 0] = 0x48;
  B[TextFile + 1] = 0xB8;
  // The operand follows the two opcode bytes, filling bytes 2 to 9 with 0x140001010, and the
  // return instruction comes at 10. The value is right only at the preferred base, so a correct
  // result elsewhere proves the relocation was applied.
  Put64(B, TextFile + 2, PreferredBase + ReturnedRva);
  B[TextFile + 10] = 0xC3;
  Put64(B, TextFile + 0x10, PlainQword);
  Put64(B, TextFile + 0x18, PreferredBase + EdataRva);

  Put32(B, RelocFile + 0, TextRva);
  Put32(B, RelocFile + 4, 16);
  // An entry holds its type in the top 4 bits and an offset into the block's page in the low 12:
  // 0xA002 is a DIR64 fix at 0x1000 + 2, the operand of the code.
  Put16(B, RelocFile + 8, (10 << 12) | 0x002);
  Put16(B, RelocFile + 10, (10 << 12) | 0x018);
  // Type 0 entries are padding and must change nothing, though their offset 0 points at the first
  // opcode byte.
  Put16(B, RelocFile + 12, 0);
  Put16(B, RelocFile + 14, 0);

  // Export directory at EdataRva: 3 functions at +0x28, 3 names at +0x34,
  // ordinals at +0x40, strings from +0x48 (the forwarder's text at +0x58).
  const std::size_t E = EdataFile;
  Put32(B, E + 20, 3);
  Put32(B, E + 24, 3);
  Put32(B, E + 28, EdataRva + 0x28);
  Put32(B, E + 32, EdataRva + 0x34);
  Put32(B, E + 36, EdataRva + 0x40);
  Put32(B, E + 0x28, ReturnedRva);
  Put32(B, E + 0x2C, PointerRva);
  // An RVA inside the export directory, so this entry is the forwarder's text and not code.
  Put32(B, E + 0x30, EdataRva + 0x58);
  Put32(B, E + 0x34, EdataRva + 0x48);
  Put32(B, E + 0x38, EdataRva + 0x4E);
  Put32(B, E + 0x3C, EdataRva + 0x53);
  // Links a name to a function: name i takes ordinal i, which indexes the function array. The
  // mapping is one to one here, so Alpha depends on the first slot of all three arrays.
  Put16(B, E + 0x40, 0);
  Put16(B, E + 0x42, 1);
  Put16(B, E + 0x44, 2);
  // With their terminators the names take 6, 5 and 4 bytes, which puts them at 0x48, 0x4E and 0x53
  // and ends them at 0x57, one byte before the forwarder's text.
  std::memcpy(B.data() + E + 0x48, "Alpha\0Beta\0Fwd\0", 15);
  std::memcpy(B.data() + E + 0x58, "OTHER.X", 8);
  return B;
}

TEST(PeImage, LoadsRelocatesAndRunsTheHandMadeImage) {
  std::string Error;
  const Bytes File = MakeImage();
  auto Image = PeImage::Load(File, Error);
  ASSERT_NE(Image, nullptr) << Error;
  EXPECT_EQ(Image->Size(), ImageSize);
  EXPECT_EQ(Image->PreferredBase(), PreferredBase);
  std::uint8_t *Base = Image->Base();
  // The image lands away from its preferred base, so both DIR64 targets moved
  // and the plain qword between them did not.
  ASSERT_NE(reinterpret_cast<std::uint64_t>(Base), PreferredBase);
  EXPECT_EQ(ReadU64(Base, PointerRva), reinterpret_cast<std::uint64_t>(Base) + EdataRva);
  EXPECT_EQ(ReadU64(Base, ReturnedRva), PlainQword);
  // Bytes past a section's virtual size but within its page stay zero.
  EXPECT_EQ(Base[TextRva + 0x20], 0);
  // Runs the image's own code. It returns its operand in RAX, so the status is an address: the
  // load address plus 0x1010.
  const EFI_STATUS Returned = Image->Start(nullptr, nullptr);
  EXPECT_EQ(Returned, reinterpret_cast<std::uint64_t>(Base) + ReturnedRva);
}

TEST(PeImage, EachLoadIsAFreshCopy) {
  std::string Error;
  const Bytes File = MakeImage();
  auto First = PeImage::Load(File, Error);
  ASSERT_NE(First, nullptr) << Error;
  // Changes the mapping, not File. If loads shared memory, or wrote back to the file bytes, the
  // second image would show 0xAB in its plain qword.
  First->Base()[ReturnedRva] = 0xAB;
  auto Second = PeImage::Load(File, Error);
  ASSERT_NE(Second, nullptr) << Error;
  // First is still alive here, so the two mappings cannot have the same address.
  EXPECT_NE(First->Base(), Second->Base());
  EXPECT_EQ(ReadU64(Second->Base(), ReturnedRva), PlainQword);
}

TEST(PeImage, FindsExports) {
  std::string Error;
  const Bytes File = MakeImage();
  auto Image = PeImage::Load(File, Error);
  ASSERT_NE(Image, nullptr) << Error;
  struct Case {
    const char *Name;
    // Signed and 64 bits wide, so -1 can stand beside any 32-bit RVA.
    std::int64_t Rva;  // -1: not found
    const char *Message;
  };
  const Case Cases[] = {
      {"Alpha", ReturnedRva, ""},
      {"Beta", PointerRva, ""},
      {"Fwd", -1, "is a forwarder"},            // points into the export directory
      {"Gamma", -1, "exports no symbol 'Gamma'"},
      {"Alph", -1, "exports no symbol"},        // a prefix of a name is not the name
      {"", -1, "exports no symbol"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Message;
    void *Address = Image->FindExport(C.Name, &Message);
    if (C.Rva < 0) {
      EXPECT_EQ(Address, nullptr);
      // Matches part of the message, so a case gives just the words that tell its reason from the
      // others.
      EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
    } else {
      EXPECT_EQ(Address, Image->Base() + C.Rva);
      EXPECT_TRUE(Message.empty()) << Message;
    }
  }
}

// A damaged export directory gives null and a message, never a wild read.
TEST(PeImage, RefusesDamagedExportDirectories) {
  struct Case {
    const char *What;
    std::function<void(Bytes &)> Damage;
    const char *Message;
  };
  // Each image still loads, so it is the look-up that must notice. The damage hits the first name,
  // ordinal or function slot, the ones Alpha uses, or the directory as a whole. The count
  // 0x40000000 tests the arithmetic: times 4 bytes it is 0x100000000, which is 0 in 32 bits and
  // would seem to fit. A name array at ImageSize - 4 has room for one entry where three are
  // needed.
  const Case Cases[] = {
      {"name array beyond the image", [](Bytes &B) { Put32(B, EdataFile + 32, ImageSize - 4); },
       "arrays lie outside the image"},
      {"function count overflows the image",
       [](Bytes &B) { Put32(B, EdataFile + 20, 0x40000000); }, "arrays lie outside the image"},
      {"name RVA beyond the image", [](Bytes &B) { Put32(B, EdataFile + 0x34, ImageSize + 8); },
       "lies outside the image"},
      {"name runs to the end of the image",
       [](Bytes &B) { Put32(B, EdataFile + 0x34, ImageSize - 1); }, "runs past the end"},
      {"ordinal beyond the functions", [](Bytes &B) { Put16(B, EdataFile + 0x40, 7); },
       "ordinal index 7"},
      {"function RVA beyond the image", [](Bytes &B) { Put32(B, EdataFile + 0x28, ImageSize); },
       "lies outside the image"},
      {"directory smaller than its header", [](Bytes &B) { Put32(B, DirectoryEntry(0) + 4, 20); },
       "smaller than its 40-byte header"},
      {"no export directory", [](Bytes &B) { Put32(B, DirectoryEntry(0) + 4, 0); },
       "no export directory"},
      {"function RVA zero", [](Bytes &B) { Put32(B, EdataFile + 0x28, 0); },
       "at RVA 0x0 lies outside the image"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Bytes File = MakeImage();
    C.Damage(File);
    std::string Error;
    auto Image = PeImage::Load(File, Error);
    // Loading must succeed first, otherwise there is no image to search and the case would prove
    // nothing.
    ASSERT_NE(Image, nullptr) << Error;
    // A non-zero last byte, so a name that starts there is unterminated.
    Image->Base()[ImageSize - 1] = 'Z';
    std::string Message;
    EXPECT_EQ(Image->FindExport("Alpha", &Message), nullptr);
    EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
  }
}

TEST(PeImage, RefusesBadImagesWithPreciseMessages) {
  struct Case {
    const char *What;
    // Edits the file bytes, not a loaded image, and may also shorten them.
    std::function<void(Bytes &)> Damage;
    const char *Message;
  };
  // Several values sit where 32-bit sums or the order of checks matter. Section RVA 0xFFFFFFF0
  // plus 0x10 bytes wraps to 0. SizeOfHeaders 0x5000 exceeds both file and image, and the message
  // shows the image is compared first; 0x3000 exceeds just the file. With a 20-byte relocation
  // directory the first block uses 16, leaving 4 at 0x2010, too few for a header. For a block page
  // of 0x3FF0 the first target, 0x3FF2, still fits, and the second, 0x4008, does not.
  const Case Cases[] = {
      {"empty file", [](Bytes &B) { B.clear(); }, "no MZ signature"},
      {"not MZ", [](Bytes &B) { B[0] = 'X'; }, "no MZ signature"},
      {"cut before e_lfanew", [](Bytes &B) { B.resize(0x3E); }, "truncated DOS header"},
      {"e_lfanew beyond the file", [](Bytes &B) { Put32(B, 0x3C, 0x7FFFFFF0); },
       "PE header offset 0x7FFFFFF0 lies beyond the end"},
      {"no PE signature", [](Bytes &B) { B[PeOffset + 1] = 'X'; }, "no PE signature at offset 0x40"},
      {"cut in the COFF header", [](Bytes &B) { B.resize(Coff + 10); }, "truncated COFF file header"},
      {"i386 machine", [](Bytes &B) { Put16(B, Coff, 0x14C); }, "machine type 0x14C is not x86-64"},
      {"no optional header", [](Bytes &B) { Put16(B, Coff + 16, 0); }, "no optional header"},
      {"PE32 magic", [](Bytes &B) { Put16(B, Opt, 0x10B); }, "image is PE32, not PE32+"},
      {"unknown magic", [](Bytes &B) { Put16(B, Opt, 0x107); }, "magic 0x107 is not PE32+"},
      {"optional header too small", [](Bytes &B) { Put16(B, Coff + 16, 100); },
       "smaller than the PE32+ optional header"},
      {"cut in the optional header", [](Bytes &B) { B.resize(Opt + 120); },
       "truncated optional header"},
      {"application subsystem", [](Bytes &B) { Put16(B, Opt + 68, 10); },
       "subsystem 10 is not a boot-service driver"},
      {"runtime driver subsystem", [](Bytes &B) { Put16(B, Opt + 68, 12); },
       "subsystem 12 is not a boot-service driver"},
      {"too many data directories", [](Bytes &B) { Put32(B, Opt + 108, 17); },
       "NumberOfRvaAndSizes 17 does not fit"},
      {"import directory", [](Bytes &B) { Put32(B, DirectoryEntry(1), 0x3000); },
       "import directory"},
      {"import directory with only a size", [](Bytes &B) { Put32(B, DirectoryEntry(1) + 4, 20); },
       "import directory"},
      {"zero SizeOfImage", [](Bytes &B) { Put32(B, Opt + 56, 0); }, "SizeOfImage 0x0 is zero"},
      {"huge SizeOfImage", [](Bytes &B) { Put32(B, Opt + 56, 0xFFFFF000); },
       "larger than the loader's limit"},
      {"SizeOfHeaders beyond the file", [](Bytes &B) { Put32(B, Opt + 60, 0x3000); },
       "SizeOfHeaders 0x3000 exceeds the file size"},
      {"SizeOfHeaders beyond the image", [](Bytes &B) { Put32(B, Opt + 60, 0x5000); },
       "SizeOfHeaders 0x5000 exceeds SizeOfImage"},
      {"entry point beyond the image", [](Bytes &B) { Put32(B, Opt + 16, ImageSize); },
       "entry point RVA 0x4000 lies outside the image"},
      {"no entry point", [](Bytes &B) { Put32(B, Opt + 16, 0); }, "entry point RVA 0x0"},
      {"section table beyond the file", [](Bytes &B) { Put16(B, Coff + 2, 60); },
       "truncated section table: 60 section headers"},
      {"section beyond SizeOfImage", [](Bytes &B) { Put32(B, Section(2) + 12, 0x3FF0); },
       "section 3 '.edata' (RVA 0x3FF0, 0x60 bytes) lies outside the image"},
      {"section RVA wraps", [](Bytes &B) { Put32(B, Section(1) + 12, 0xFFFFFFF0); },
       "section 2 '.reloc'"},
      {"raw data beyond the file", [](Bytes &B) { Put32(B, Section(0) + 20, 0x7F0); },
       "section 1 '.text' data (0x200 bytes at offset 0x7F0) runs past the end of the file"},
      {"cut in section data", [](Bytes &B) { B.resize(EdataFile + 0x10); },
       "section 3 '.edata' data"},
      {"export directory beyond the image", [](Bytes &B) { Put32(B, DirectoryEntry(0), 0x3FF0); },
       "export directory (RVA 0x3FF0, 96 bytes) lies outside the image"},
      {"relocations beyond the image", [](Bytes &B) { Put32(B, DirectoryEntry(5) + 4, 0x3000); },
       "base relocation directory"},
      {"relocation block header cut", [](Bytes &B) { Put32(B, DirectoryEntry(5) + 4, 20); },
       "truncated base relocation block header at RVA 0x2010"},
      {"relocation block too small", [](Bytes &B) { Put32(B, RelocFile + 4, 4); },
       "block at RVA 0x2000 has size 4"},
      {"relocation block past the directory", [](Bytes &B) { Put32(B, RelocFile + 4, 64); },
       "has size 64, outside 8 to the 16 bytes"},
      {"HIGHLOW relocation", [](Bytes &B) { Put16(B, RelocFile + 12, (3 << 12) | 0x20); },
       "unsupported base relocation type 3 for RVA 0x1020"},
      {"DIR64 target beyond the image", [](Bytes &B) { Put32(B, RelocFile, ImageSize - 0x10); },
       "DIR64 relocation target RVA 0x4008 lies outside the image"},
      {"relocations stripped", [](Bytes &B) { Put16(B, Coff + 18, 0x23); Put64(B, Opt + 24, 0x1000); },
       "relocations stripped"},
      // Not on a page: the host cannot be asked for the preferred base at all.
      {"relocations stripped, base off a page", [](Bytes &B) {
         // 0x22 with bit 0 added: the image then has to sit at its preferred base, since nothing
         // can be fixed up for another address.
         Put16(B, Coff + 18, 0x23);
         Put64(B, Opt + 24, PreferredBase + 0x10);
       },
       "relocations stripped"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // Built anew for each case, so no damage carries over to the next.
    Bytes File = MakeImage();
    C.Damage(File);
    std::string Error;
    // A temporary that is gone at once: a case that loads by mistake fails here and leaves no
    // mapping behind.
    EXPECT_EQ(PeImage::Load(File, Error), nullptr);
    EXPECT_NE(Error.find(C.Message), std::string::npos) << Error;
  }
}

TEST(PeImage, RefusesEveryTruncation) {
  const Bytes File = MakeImage();
  // Covers lengths 0 to 0x7FF. Even the longest must fail, because the data of .edata runs to the
  // last byte of the file: 0x600 + 0x200 = 0x800.
  for (std::size_t Length = 0; Length < File.size(); Length++) {
    std::string Error;
    // A separate vector of just Length bytes, so a read past the cut leaves the buffer and does
    // not quietly find the rest of File.
    const Bytes Prefix(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(Length));
    EXPECT_EQ(PeImage::Load(Prefix, Error), nullptr) << "length " << Length;
    EXPECT_FALSE(Error.empty()) << "length " << Length;
  }
}

// Random damage to the headers and tables: the loader refuses or loads, and
// export look-ups on what loads stay inside the image.
TEST(PeImage, SurvivesRandomDamage) {
  // A fixed seed, and the standard defines this generator's sequence, so a failing round comes
  // back on the next run.
  std::mt19937 Random(12345);
  const Bytes Good = MakeImage();
  for (int Round = 0; Round < 3000; Round++) {
    Bytes File = Good;
    // One to four bytes per round. A byte may be drawn twice or get its old value back, so a round
    // can also leave the image intact.
    const int Flips = 1 + static_cast<int>(Random() % 4);
    for (int I = 0; I < Flips; I++) {
      // Mostly the headers, sometimes the relocation and export tables.
      const std::size_t At = Random() % 2 == 0 ? Random() % 0x200 : 0x400 + Random() % 0x400;
      File[At] = static_cast<std::uint8_t>(Random());
    }
    std::string Error;
    auto Image = PeImage::Load(File, Error);
    if (Image == nullptr) {
      // The damage is random, so no particular message can be expected, just that there is one.
      EXPECT_FALSE(Error.empty());
      continue;
    }
    for (const char *Name : {"Alpha", "Beta", "Fwd"}) {
      // The names may be damaged too, so null is a valid answer. The image is searched but not
      // started, as its entry point may now be anywhere within it.
      void *Address = Image->FindExport(Name);
      EXPECT_TRUE(Address == nullptr || Image->Contains(Address));
    }
  }
}

TEST(PeImage, ReportsUnreadableFiles) {
  std::string Error;
  EXPECT_EQ(PeImage::LoadFile("/nonexistent/notifier.efi", Error), nullptr);
  EXPECT_EQ(Error, "/nonexistent/notifier.efi: cannot open the image file");
  // A file that reads but does not load: the loader's message follows the path.
  const std::string Text = std::string(NOTIFIER_SOURCE_DIR) + "/CMakeLists.txt";
  // Error still holds the first message. The exact comparison below shows that a new failure
  // replaces it and does not append to it.
  EXPECT_EQ(PeImage::LoadFile(Text, Error), nullptr);
  EXPECT_EQ(Error, Text + ": not a PE image: no MZ signature at offset 0");
}

TEST(PeImage, ContainsOnlyTheMappedBytes) {
  std::string Error;
  // The file's bytes are a temporary that ends with this statement; the checks below use the
  // mapping alone.
  auto Image = PeImage::Load(MakeImage(), Error);
  ASSERT_NE(Image, nullptr) << Error;
  // An integer, because forming a pointer one before the start would be undefined in C++.
  const auto Base = reinterpret_cast<std::uintptr_t>(Image->Base());
  struct Case {
    const char *What;
    std::uintptr_t Address;
    // The range is half open: for 0x4000 bytes, Base + 0x3FFF is inside and Base + 0x4000 is not.
    bool Inside;
  };
  const Case Cases[] = {
      {"first byte", Base, true},
      {"last byte", Base + Image->Size() - 1, true},
      {"one past the end", Base + Image->Size(), false},
      {"one before the start", Base - 1, false},
      {"null", 0, false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(Image->Contains(reinterpret_cast<const void *>(C.Address)), C.Inside);
  }
}

// Images that load although a part is missing or empty: fewer data directories
// than the relocation directory's index (nothing is fixed up), and a section
// with no virtual size (its raw size counts).
TEST(PeImage, LoadsImagesWithoutOptionalParts) {
  struct Case {
    const char *What;
    std::function<void(Bytes &)> Change;
    // Whether the pointer at PointerRva should have moved with the image. Without a relocation
    // directory it keeps the address for the preferred base, 0x140003000.
    bool Relocated;
  };
  const Case Cases[] = {
      {"one data directory: exports only", [](Bytes &B) { Put32(B, Opt + 108, 1); }, false},
      {"a section without a virtual size", [](Bytes &B) { Put32(B, Section(0) + 8, 0); }, true},
      {"a section without raw data", [](Bytes &B) { Put32(B, Section(1) + 16, 0); Put32(B, DirectoryEntry(5) + 4, 0); },
       false},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Bytes File = MakeImage();
    C.Change(File);
    std::string Error;
    auto Image = PeImage::Load(File, Error);
    ASSERT_NE(Image, nullptr) << Error;
    const std::uint64_t Pointer = ReadU64(Image->Base(), PointerRva);
    EXPECT_EQ(Pointer, C.Relocated ? reinterpret_cast<std::uint64_t>(Image->Base()) + EdataRva
                                   : PreferredBase + EdataRva);
    // Holds for each case. For the section without a virtual size it shows that the data was
    // copied by raw size and not skipped.
    EXPECT_EQ(ReadU64(Image->Base(), ReturnedRva), PlainQword);
    EXPECT_EQ(Image->FindExport("Alpha", &Error), Image->Base() + ReturnedRva) << Error;
  }
}

// A file that opens but cannot be read (a folder) and an image the host has
// no address space for.
TEST(PeImage, ReportsFilesThatCannotBeReadOrMapped) {
  std::string Error;
  const std::string Folder = std::filesystem::temp_directory_path().string();
  // A folder can be opened for reading on Linux, but reading from it fails, which takes LoadFile
  // past its first check.
  EXPECT_EQ(PeImage::LoadFile(Folder, Error), nullptr);
  EXPECT_EQ(Error, Folder + ": cannot read the image file");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the address space this limit takes away";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the address space this limit takes away";
#endif
#endif
  const Bytes File = [] {
    Bytes B = MakeImage();
    // 48 MiB is 50331648 bytes, the number the message must contain. It has to stay above the 32
    // MiB limit set below, or the mapping could succeed.
    Put32(B, Opt + 56, 48u << 20);  // within the loader's limit
    return B;
  }();
  // The limit is taken after the file is in memory; only the mapping needs more.
  auto LoadUnderALimit = [&File] {
    rlimit Limit;
    // Lowers the hard limit too, which an ordinary process cannot raise again, so this must run in
    // a process that ends afterwards.
    Limit.rlim_cur = Limit.rlim_max = 32u << 20;
    std::string Message;
    // Exit code 2 means the limit could not be set and 3 that the loader did not answer as
    // expected, so the two failures can be told apart.
    if (setrlimit(RLIMIT_AS, &Limit) != 0) _exit(2);
    auto Image = PeImage::Load(File, Message);
    // exit, not _exit: a coverage build writes its counts on the way out.
    std::exit(Image == nullptr && Message.find("cannot map 50331648 bytes") != std::string::npos ? 0 : 3);
  };
  // Runs the lambda in a child process, so the reduced limit does not reach this one or the tests
  // after it.
  EXPECT_EXIT(LoadUnderALimit(),
      ::testing::ExitedWithCode(0), "");
}

TEST(PeImage, LoadsTheBuiltImageAndFindsTheDispatchTables) {
  const std::string Path = NOTIFIER_IMAGE_PATH;
  // The path comes from the build and may be empty or name an image not yet made; both skip the
  // test and do not fail it.
  if (Path.empty() || !std::filesystem::exists(Path)) {
    GTEST_SKIP() << "notifier.efi is not built";
  }
  std::string Error;
  auto Image = PeImage::LoadFile(Path, Error);
  ASSERT_NE(Image, nullptr) << Error;
  for (const char *Name : {"NodeToTextTable", "NodeFromTextTable"}) {
    SCOPED_TRACE(Name);
    // These exports are data tables, not functions; the look-up yields an address in the image
    // either way.
    void *Table = Image->FindExport(Name, &Error);
    ASSERT_NE(Table, nullptr) << Error;
    EXPECT_TRUE(Image->Contains(Table));
  }
  // The address is checked, but the built driver is not started here.
  EXPECT_TRUE(Image->Contains(reinterpret_cast<void *>(Image->EntryPoint())));
}

}  // namespace
