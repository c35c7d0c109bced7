// The FFS file writer and reader: the layout of notifier.ffs byte by byte,
// and every malformed file refused with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "firmware/ffs_layout.h"
#include "firmware/ffs_reader.h"
#include "firmware/ffs_writer.h"
#include "firmware/notifier_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the 3-byte little-endian size used by file and section headers. There is no bounds check,
// so the caller must know that At + 2 lies inside B.
std::uint32_t Get24(const Bytes &B, std::size_t At) {
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16;
}

// A stand-in for the image: the writer does not look inside it.
Bytes FakeImage(std::size_t Size) {
  Bytes Image(Size);
  // Gives 1, 8, 15 and so on. Neighbouring bytes differ, so a body that is shifted or cut short
  // does not compare equal.
  for (std::size_t I = 0; I < Size; I++) Image[I] = static_cast<std::uint8_t>(I * 7 + 1);
  return Image;
}

Bytes NotifierFile(const Bytes &Image, std::uint16_t Build = 0, const char *Version = "1.2.3") {
  Bytes File;
  std::string Error;
  // A failed build is reported but does not stop the calling test, which then works on whatever
  // File holds.
  EXPECT_TRUE(notifier_file::Build(Image, Build, Version, File, Error)) << Error;
  return File;
}

// Widens each character with a zero high byte, which is right for ASCII text only, and ends with a
// two-byte terminator. "Notifier" becomes 8 * 2 + 2 = 18 bytes, or 22 with the section header.
Bytes Ucs2(const char *Text) {
  Bytes Out;
  for (; *Text != 0; Text++) Out.insert(Out.end(), {static_cast<std::uint8_t>(*Text), 0});
  Out.insert(Out.end(), {0, 0});
  return Out;
}

TEST(FfsFile, HeaderOfTheNotifierFile) {
  const Bytes File = NotifierFile(FakeImage(1001));
  // Guards the fixed offsets below, which all lie in the 24-byte header.
  ASSERT_GE(File.size(), 24u);
  // FAC37912-26C9-4FA0-8384-63DEEC6B6373, stored little-endian in its first three fields.
  const Bytes Name = {0x12, 0x79, 0xC3, 0xFA, 0xC9, 0x26, 0xA0, 0x4F,
                      0x83, 0x84, 0x63, 0xDE, 0xEC, 0x6B, 0x63, 0x73};
  EXPECT_EQ(Bytes(File.begin(), File.begin() + 16), Name);
  EXPECT_EQ(File[17], 0xAA) << "file checksum without the checksum attribute";
  EXPECT_EQ(File[18], 0x0A) << "type SMM";
  EXPECT_EQ(File[19], 0x00) << "attributes";
  // The size field counts the header as well as the sections.
  EXPECT_EQ(Get24(File, 20), File.size());
  EXPECT_EQ(File[23], 0xF8) << "State for erase polarity 1";
  std::uint8_t Sum = 0;
  // The header checksum at 16 is chosen so that the header's bytes add up to 0 modulo 256. The
  // file checksum at 17 and State at 23 are left out of that sum.
  for (std::size_t I = 0; I < 24; I++) {
    if (I != 17 && I != 23) Sum = static_cast<std::uint8_t>(Sum + File[I]);
  }
  EXPECT_EQ(Sum, 0) << "header checksum";
}

TEST(FfsFile, SectionsOfTheNotifierFile) {
  // Image sizes that leave each padding length after the PE32 section.
  for (std::size_t ImageSize : {1000u, 1001u, 1002u, 1003u}) {
    SCOPED_TRACE(ImageSize);
    const Bytes Image = FakeImage(ImageSize);
    const Bytes File = NotifierFile(Image, 0x0102, "1.2.3");
    struct Expected {
      std::uint8_t Type;
      Bytes Body;
    };
    // The build number 0x0102 is stored low byte first, ahead of the version text.
    Bytes Version = {0x02, 0x01};
    const Bytes VersionText = Ucs2("1.2.3");
    Version.insert(Version.end(), VersionText.begin(), VersionText.end());
    // The order matters as well as the content: the loop below expects the sections one after
    // another just as listed.
    const Expected Sections[] = {
        {0x1C, notifier_file::DependencyExpression()},
        {0x10, Image},
        {0x15, Ucs2("Notifier")},
        {0x14, Version},
    };
    std::size_t At = 24;
    for (const Expected &E : Sections) {
      SCOPED_TRACE(static_cast<int>(E.Type));
      // Sections start on 4-byte boundaries counted from the start of the file, and the gap
      // between them belongs to neither section's size.
      while (At % 4 != 0) {
        EXPECT_EQ(File[At], 0) << "padding";
        At++;
      }
      // Stops before a section header would be read past the end of the file.
      ASSERT_LE(At + 4, File.size());
      const std::size_t Size = Get24(File, At);
      EXPECT_EQ(File[At + 3], E.Type);
      // An ASSERT, because the next line builds a range from Size and a wrong value could reach
      // outside the file.
      ASSERT_EQ(Size, 4 + E.Body.size());
      EXPECT_EQ(Bytes(File.begin() + At + 4, File.begin() + At + Size), E.Body);
      At += Size;
    }
    EXPECT_EQ(At, File.size()) << "nothing after the last section";
  }
}

TEST(FfsFile, DependencyExpressionRequiresTheFiveProtocols) {
  // PUSH and each GUID as stored, from the published definitions.
  const Bytes Expected = {
      0x02, 0xB7, 0xBF, 0xCC, 0xF4, 0xE0, 0xF6, 0xFD, 0x47, 0x9D, 0xD4, 0x10, 0xA8, 0xF1, 0x50,
      0xC1, 0x91,  // SMM Base2
      0x02, 0x74, 0x2B, 0x70, 0xC2, 0x0C, 0x80, 0x31, 0x41, 0x87, 0x46, 0x8F, 0xB5, 0xB8, 0x9C,
      0xE4, 0xAC,  // SMM Access2
      0x02, 0xFA, 0x83, 0x11, 0x1B, 0x23, 0x18, 0xA7, 0x46, 0x88, 0x72, 0x9C, 0x57, 0x87, 0x55,
      0x40, 0x9D,  // power-button dispatch 2
      0x02, 0x59, 0x28, 0x6D, 0x45, 0x4B, 0xA8, 0x47, 0x4E, 0xA2, 0xEE, 0x32, 0x76, 0xD8, 0x86,
      0x99, 0x7D,  // Sx dispatch 2
      0x02, 0xE2, 0x68, 0x56, 0x1E, 0x81, 0x84, 0xD4, 0x11, 0xBC, 0xF1, 0x00, 0x80, 0xC7, 0x3C,
      0x88, 0x81,  // variable architectural protocol
      0x03, 0x03, 0x03, 0x03, 0x08};
  // Five PUSHes of 17 bytes, four ANDs and END make 90 bytes, which with the section header gives
  // the 94-byte depex section that the malformed-file rows rely on.
  EXPECT_EQ(notifier_file::DependencyExpression(), Expected);
}

TEST(FfsFile, SameInputsSameBytes) {
  const Bytes Image = FakeImage(4096);
  EXPECT_EQ(NotifierFile(Image), NotifierFile(Image));
  // Shows that the version text reaches the output, so the equality above is not met by a writer
  // that ignores its inputs.
  EXPECT_NE(NotifierFile(Image, 0, "1.2.3"), NotifierFile(Image, 0, "1.2.4"));
}

TEST(FfsFile, WriterRefusesWhatA24BitSizeCannotHold) {
  const EFI_GUID Name = notifier_file::FileName;
  Bytes File;
  std::string Error;
  // The largest file that fits: 24 bytes of file header, 4 of section header and the body add up
  // to exactly 0xFFFFFF.
  const ffs_file::Section Fits[] = {{0x10, Bytes(0xFFFFFF - 24 - 4)}};
  EXPECT_TRUE(ffs_file::WriteFile(Name, 0x0A, Fits, File, Error)) << Error;
  EXPECT_EQ(File.size(), 0xFFFFFFu);
  // One byte more makes 0x1000000, which no longer fits in 24 bits.
  const ffs_file::Section TooLarge[] = {{0x10, Bytes(0xFFFFFF - 24 - 3)}};
  EXPECT_FALSE(ffs_file::WriteFile(Name, 0x0A, TooLarge, File, Error));
  EXPECT_NE(Error.find("too large"), std::string::npos) << Error;
  // The section alone is 0xFFFFFF bytes and would fit its own size field; the file header in front
  // of it takes the file over the limit.
  const ffs_file::Section SectionTooLarge[] = {{0x10, Bytes(0xFFFFFF - 4)}};
  EXPECT_FALSE(ffs_file::WriteFile(Name, 0x0A, SectionTooLarge, File, Error));
}

TEST(FfsFile, ReaderGivesBackWhatTheWriterWrote) {
  const Bytes Image = FakeImage(333);
  const Bytes File = NotifierFile(Image);
  ffs_file::FileView View;
  std::string Error;
  ASSERT_TRUE(ffs_file::ReadFile(File, View, Error)) << Error;
  // Compares the 16 raw bytes, since EFI_GUID is a plain C structure without an equality operator.
  EXPECT_EQ(std::memcmp(&View.Name, &notifier_file::FileName, 16), 0);
  EXPECT_EQ(View.Type, 0x0A);
  ASSERT_EQ(View.Sections.size(), 4u);
  const ffs_file::SectionView *Pe = nullptr;
  ASSERT_TRUE(ffs_file::FindSection(View, 0x10, Pe, Error));
  // Needed besides the return value, because FindSection also succeeds when it finds nothing.
  ASSERT_NE(Pe, nullptr);
  EXPECT_EQ(Bytes(Pe->Body.begin(), Pe->Body.end()), Image);
}

// Recomputes the header checksum after an edit, so only the edit is wrong.
void Reseal(Bytes &File) { File[16] = ffs_file::HeaderChecksum(File); }

TEST(FfsFile, ReaderRefusesMalformedFiles) {
  const Bytes Good = NotifierFile(FakeImage(100));
  // Sections: depex at 24 (94 bytes), PE32 at 120 (104 bytes), UI at 224 (22), version at 248.
  struct Case {
    const char *What;
    // Works on a copy of the good file. Edits to header bytes covered by the checksum need Reseal,
    // or the reader stops at the checksum before it reaches the fault under test.
    std::function<void(Bytes &)> Edit;
    const char *Message;
  };
  const Case Cases[] = {
      {"empty", [](Bytes &F) { F.clear(); }, "shorter than an FFS header"},
      {"header cut short", [](Bytes &F) { F.resize(23); }, "shorter than an FFS header"},
      {"header checksum off by one", [](Bytes &F) { F[16]++; }, "bad header checksum"},
      {"type changed, checksum not", [](Bytes &F) { F[18] = 0x07; }, "bad header checksum"},
      {"file checksum not 0xAA", [](Bytes &F) { F[17] = 0x00; }, "bad file checksum"},
      {"checksum attribute, wrong sum",
       [](Bytes &F) {
         // With this attribute byte 17 must hold a real checksum of the content, so the fixed 0xAA
         // left there is now wrong.
         F[19] = 0x40;
         Reseal(F);
       },
       "bad file checksum"},
      {"large-file attribute",
       [](Bytes &F) {
         F[19] = 0x01;
         Reseal(F);
       },
       "large-file"},
      {"State: header only", [](Bytes &F) { F[23] = 0xFC; }, "State 0xFC"},
      {"State: deleted", [](Bytes &F) { F[23] = 0xE8; }, "State 0xE8"},
      {"file truncated", [](Bytes &F) { F.resize(F.size() - 1); }, "does not match"},
      {"trailing byte", [](Bytes &F) { F.push_back(0xFF); }, "does not match"},
      {"size below the header",
       [](Bytes &F) {
         // A size of 10 is less than the 24 bytes of the header itself.
         F[20] = 10;
         F[21] = F[22] = 0;
         Reseal(F);
       },
       "less than its header"},
      {"section runs past the file",
       [](Bytes &F) { F[120] = static_cast<std::uint8_t>(F[120] + 200); },
       "runs past the end"},
      {"section size below its header", [](Bytes &F) { F[120] = 3, F[121] = F[122] = 0; },
       "less than its header"},
      {"extended section size runs past the file",
       [](Bytes &F) {
         // A size of 0xFFFFFF says that a 32-bit size follows the 4-byte section header. Here that
         // is 0x7F7F7F7F, far beyond the file. No Reseal is needed, as the header checksum does
         // not cover section bytes.
         F[120] = F[121] = F[122] = 0xFF;
         F[124] = F[125] = F[126] = F[127] = 0x7F;
       },
       "runs past the end"},
      {"section header cut short by the end",
       [](Bytes &F) {
         // Drop the version section and leave two bytes of a header behind.
         F.resize(248 + 2);
         // The header must give the new length, 250 bytes, or the reader would refuse the file for
         // its size and never reach the cut section.
         F[20] = static_cast<std::uint8_t>(F.size());
         F[21] = static_cast<std::uint8_t>(F.size() >> 8);
         F[22] = 0;
         Reseal(F);
       },
       "cut short"},
      {"extended section header cut short by the end",
       [](Bytes &F) {
         // Five bytes of the version section remain; its size says an extended header follows.
         F.resize(248 + 5);
         // The extended size would take up bytes 4 to 7 of the section header, but only five bytes
         // remain from offset 248, which is 0xF8 in the message.
         F[248] = F[249] = F[250] = 0xFF;
         F[20] = static_cast<std::uint8_t>(F.size());
         F[21] = static_cast<std::uint8_t>(F.size() >> 8);
         F[22] = 0;
         Reseal(F);
       },
       "extended section header at 0xF8 is cut short"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // Each row starts from an unedited copy, so edits do not add up.
    Bytes File = Good;
    C.Edit(File);
    ffs_file::FileView View;
    std::string Error;
    EXPECT_FALSE(ffs_file::ReadFile(File, View, Error));
    // Checks the reason as well as the refusal, so a row cannot pass because some other check
    // caught the file first.
    EXPECT_NE(Error.find(C.Message), std::string::npos) << Error;
  }
}

// The counterpart of the malformed files: these differ from the writer's output or equal it, and
// still have to be read. State 0x07 is the bitwise complement of the 0xF8 that the writer stores.
TEST(FfsFile, ReaderAcceptsWhatAVolumeMayHold) {
  const Bytes Good = NotifierFile(FakeImage(100));
  struct Case {
    const char *What;
    std::function<void(Bytes &)> Edit;
  };
  const Case Cases[] = {
      {"as written", [](Bytes &) {}},
      {"State of a volume with erase polarity 0", [](Bytes &F) { F[23] = 0x07; }},
      {"checksum attribute with the right sum",
       [](Bytes &F) {
         F[19] = 0x40;
         Reseal(F);
         std::uint8_t Sum = 0;
         // The sum starts after the 24-byte header, so it covers the sections and the padding
         // between them.
         for (std::size_t I = 24; I < F.size(); I++) Sum = static_cast<std::uint8_t>(Sum + F[I]);
         // Makes the content and this byte add up to 0 modulo 256; a sum of 0 gives 0x100, which
         // the cast turns into 0. Byte 17 is outside the header checksum, so it can be set after
         // Reseal.
         F[17] = static_cast<std::uint8_t>(0x100 - Sum);
       }},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    Bytes File = Good;
    C.Edit(File);
    ffs_file::FileView View;
    std::string Error;
    EXPECT_TRUE(ffs_file::ReadFile(File, View, Error)) << Error;
    EXPECT_EQ(View.Sections.size(), 4u);
  }
}

TEST(FfsFile, FindSectionRefusesTwoOfAKind) {
  // Writing and reading accept two sections of one type; only looking one up by type is ambiguous
  // and refused.
  const ffs_file::Section Sections[] = {{0x10, {1, 2}}, {0x10, {3}}};
  Bytes File;
  std::string Error;
  ASSERT_TRUE(ffs_file::WriteFile(notifier_file::FileName, 0x0A, Sections, File, Error));
  ffs_file::FileView View;
  ASSERT_TRUE(ffs_file::ReadFile(File, View, Error)) << Error;
  const ffs_file::SectionView *Found = nullptr;
  EXPECT_FALSE(ffs_file::FindSection(View, 0x10, Found, Error));
  EXPECT_NE(Error.find("more than one PE32 section"), std::string::npos) << Error;
  EXPECT_TRUE(ffs_file::FindSection(View, 0x1C, Found, Error));
  // No section of the type is a success with a null pointer, which lets callers tell an absent
  // section from an error.
  EXPECT_EQ(Found, nullptr);

  // A type without a name is given in hex.
  const ffs_file::Section Unnamed[] = {{0x99, {1}}, {0x99, {2}}};
  ASSERT_TRUE(ffs_file::WriteFile(notifier_file::FileName, 0x0A, Unnamed, File, Error));
  ASSERT_TRUE(ffs_file::ReadFile(File, View, Error)) << Error;
  EXPECT_FALSE(ffs_file::FindSection(View, 0x99, Found, Error));
  // Compared in full, to pin down the hex form of the type.
  EXPECT_EQ(Error, "more than one 0x99 section");
}

TEST(FfsFile, BuiltFileHoldsTheBuiltImage) {
  if (std::string(NOTIFIER_FFS_PATH).empty()) GTEST_SKIP() << "notifier.ffs is not built";
  auto Read = [](const char *Path) {
    std::ifstream In(Path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  };
  const Bytes File = Read(NOTIFIER_FFS_PATH);
  const Bytes Image = Read(NOTIFIER_IMAGE_PATH);
  // An unreadable file comes back empty from Read, so this catches a missing image before the
  // comparison.
  ASSERT_FALSE(Image.empty());
  ffs_file::FileView View;
  std::string Error;
  ASSERT_TRUE(ffs_file::ReadFile(File, View, Error)) << Error;
  const ffs_file::SectionView *Pe = nullptr;
  ASSERT_TRUE(ffs_file::FindSection(View, 0x10, Pe, Error));
  ASSERT_NE(Pe, nullptr);
  // The image must sit in the section unchanged, byte for byte, with no padding counted into the
  // body.
  EXPECT_EQ(Bytes(Pe->Body.begin(), Pe->Body.end()), Image);
}

}  // namespace
