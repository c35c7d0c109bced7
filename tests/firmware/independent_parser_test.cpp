// notifier.ffs as an independent FFS parser (UEFIExtract) reads it, inside a
// firmware volume built here: no error, valid checksums, an SMM module, the
// same PE32 body and the same dependency pushes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes ReadBytes(const fs::path &Path) {
  std::ifstream In(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path &Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

void Put(Bytes &B, std::size_t At, std::uint64_t Value, int Width) {
  for (int I = 0; I < Width; I++) B[At + I] = static_cast<std::uint8_t>(Value >> (8 * I));
}

// A firmware volume of erase polarity 1 (FFS2 file system, 4 KiB blocks)
// holding File as its only file, the rest free space.
Bytes Volume(const Bytes &File) {
  constexpr std::size_t HeaderLength = 72;  // the fixed header and a two-entry block map
  constexpr std::size_t Block = 4096;
  const std::size_t Used = HeaderLength + File.size();
  const std::size_t Length = (Used + Block - 1) / Block * Block;
  Bytes Fv(Length, 0xFF);
  std::fill(Fv.begin(), Fv.begin() + HeaderLength, 0);
  // 8C8CE578-8A3D-4F1C-9935-896185C32DD3, the FFS2 file system.
  const std::uint8_t FileSystem[16] = {0x78, 0xE5, 0x8C, 0x8C, 0x3D, 0x8A, 0x1C, 0x4F,
                                       0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3};
  std::memcpy(&Fv[16], FileSystem, 16);
  Put(Fv, 32, Length, 8);
  Put(Fv, 40, 0x4856465F, 4);  // "_FVH"
  Put(Fv, 44, 0x0004FEFF, 4);  // attributes: erase polarity 1, readable, ...
  Put(Fv, 48, HeaderLength, 2);
  Put(Fv, 55, 2, 1);           // revision
  Put(Fv, 56, Length / Block, 4);
  Put(Fv, 60, Block, 4);       // then the {0, 0} terminator
  std::uint16_t Sum = 0;
  for (std::size_t I = 0; I < HeaderLength; I += 2) Sum += Fv[I] | Fv[I + 1] << 8;
  Put(Fv, 50, static_cast<std::uint16_t>(0x10000 - Sum), 2);
  std::copy(File.begin(), File.end(), Fv.begin() + HeaderLength);
  return Fv;
}

fs::path FindDir(const fs::path &Root, const std::string &Suffix) {
  for (const auto &Entry : fs::recursive_directory_iterator(Root)) {
    const std::string Name = Entry.path().filename().string();
    if (Entry.is_directory() && Name.size() >= Suffix.size() &&
        Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) == 0) {
      return Entry.path();
    }
  }
  return {};
}

TEST(IndependentParser, ReadsNotifierFfsInAVolume) {
  if (std::string(NOTIFIER_FFS_PATH).empty()) GTEST_SKIP() << "notifier.ffs is not built";
  if (std::system("command -v UEFIExtract >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "UEFIExtract (Debian package uefitool-cli) is not installed";
  }
  const fs::path Dir = fs::temp_directory_path() / ("independent_parser_" + std::to_string(getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  {
    const Bytes Fv = Volume(ReadBytes(NOTIFIER_FFS_PATH));
    std::ofstream Out(Dir / "fv.bin", std::ios::binary);
    Out.write(reinterpret_cast<const char *>(Fv.data()), static_cast<std::streamsize>(Fv.size()));
  }
  const std::string Command = "cd '" + Dir.string() + "' && UEFIExtract fv.bin >out.txt 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0);

  // The one message it gives is that a lone volume has no volume top file,
  // which only a whole flash image has.
  std::istringstream Output(ReadText(Dir / "out.txt"));
  for (std::string Line; std::getline(Output, Line);) {
    if (Line.empty()) continue;
    EXPECT_NE(Line.find("not a single Volume Top File is found"), std::string::npos) << Line;
  }

  const fs::path Volume = FindDir(Dir / "fv.bin.dump", "8C8CE578-8A3D-4F1C-9935-896185C32DD3");
  ASSERT_FALSE(Volume.empty());
  EXPECT_NE(ReadText(Volume / "info.txt").find("Checksum: "), std::string::npos);
  const fs::path File = FindDir(Volume, " Notifier");
  ASSERT_FALSE(File.empty());
  const std::string Info = ReadText(File / "info.txt");
  for (const char *Fact :
       {"Subtype: SMM module", "File GUID: FAC37912-26C9-4FA0-8384-63DEEC6B6373", "Type: 0Ah",
        "Attributes: 00h", "State: F8h", "Data checksum: AAh, valid"}) {
    EXPECT_NE(Info.find(Fact), std::string::npos) << Fact << "\n" << Info;
  }
  EXPECT_NE(Info.find("Header checksum: "), std::string::npos);
  EXPECT_NE(Info.find("h, valid\n"), std::string::npos) << Info;
  EXPECT_EQ(Info.find("invalid"), std::string::npos) << Info;

  const fs::path Pe = FindDir(File, "PE32 image section");
  ASSERT_FALSE(Pe.empty());
  EXPECT_EQ(ReadBytes(Pe / "body.bin"), ReadBytes(NOTIFIER_IMAGE_PATH));

  const fs::path Depex = FindDir(File, "MM dependency section");
  ASSERT_FALSE(Depex.empty());
  const std::string Parsed = ReadText(Depex / "info.txt");
  const std::string Expected =
      "Parsed expression:\n"
      "PUSH F4CCBFB7-F6E0-47FD-9DD4-10A8F150C191\n"
      "PUSH C2702B74-800C-4131-8746-8FB5B89CE4AC\n"
      "PUSH 1B1183FA-1823-46A7-8872-9C578755409D\n"
      "PUSH 456D2859-A84B-4E47-A2EE-3276D886997D\n"
      "PUSH 1E5668E2-8481-11D4-BCF1-0080C73C8881\n"
      "AND\nAND\nAND\nAND\nEND";
  EXPECT_NE(Parsed.find(Expected), std::string::npos) << Parsed;
  fs::remove_all(Dir);
}

}  // namespace
