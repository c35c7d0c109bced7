// Machines' variable dumps (tests/data/efivars/*.vars) laid out as an
// efivarfs-like folder, and the folder read back, for the boot command tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/node_bytes.h"
#include "tests/support/tool_run.h"

// File name -> the file's bytes.
using VariableFolder = std::map<std::string, std::string>;

inline const std::string GlobalGuidSuffix = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

inline std::string BytesText(const Bytes &Data) { return std::string(Data.begin(), Data.end()); }

// The dump of Machine: "NAME HEX" lines, '#' comments.
inline VariableFolder LoadDump(const std::string &Machine) {
  std::ifstream In(std::string(NOTIFIER_SOURCE_DIR) + "/tests/data/efivars/" + Machine + ".vars");
  VariableFolder Folder;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream Words(Line);
    std::string Name, Hex;
    Words >> Name >> Hex;
    Folder[Name] = BytesText(HexBytes(Hex));
  }
  return Folder;
}

inline void LayOut(const std::filesystem::path &Dir, const VariableFolder &Folder) {
  std::filesystem::create_directories(Dir);
  for (const auto &[Name, Data] : Folder) {
    WriteWholeFile(Dir / Name, Data);
  }
}

// Every regular file of Dir with its bytes.
inline VariableFolder Snapshot(const std::filesystem::path &Dir) {
  VariableFolder Folder;
  for (const auto &Entry : std::filesystem::directory_iterator(Dir)) {
    if (Entry.is_regular_file()) Folder[Entry.path().filename().string()] = ReadWholeFile(Entry.path());
  }
  return Folder;
}

inline void Put16(Bytes &Out, unsigned V) {
  Out.push_back(static_cast<std::uint8_t>(V));
  Out.push_back(static_cast<std::uint8_t>(V >> 8));
}

// The hex of a load option: attributes, FilePathListLength, the description
// as UCS-2 with its NUL, the paths, the optional data.
inline std::string OptionHex(std::uint32_t Attributes, const std::u16string &Description,
                             const std::string &PathsHex, const std::string &OptionalHex = "") {
  Bytes Out;
  Put16(Out, Attributes & 0xFFFF);
  Put16(Out, Attributes >> 16);
  Put16(Out, static_cast<unsigned>(HexBytes(PathsHex).size()));
  for (char16_t C : Description) Put16(Out, C);
  Put16(Out, 0);
  return HexString(Out) + PathsHex + OptionalHex;
}

// Text as UCS-2 hex, with the NUL.
inline std::string Ucs2Hex(const std::string &Ascii) {
  Bytes Out;
  for (char C : Ascii) Put16(Out, static_cast<unsigned char>(C));
  Put16(Out, 0);
  return HexString(Out);
}
