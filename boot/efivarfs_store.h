// Firmware variables as files in an efivarfs folder (or a plain folder laid
// out like one): each file is named "<Name>-<vendor GUID>" and holds the
// variable's 4-byte attribute word, little-endian, then its data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace boot {

inline constexpr std::uint32_t NonVolatile = 0x1;
inline constexpr std::uint32_t BootServiceAccess = 0x2;
inline constexpr std::uint32_t RuntimeAccess = 0x4;
// What the boot manager's variables carry.
inline constexpr std::uint32_t BootVariableAttributes = NonVolatile | BootServiceAccess | RuntimeAccess;

inline constexpr char DefaultEfivarsFolder[] = "/sys/firmware/efi/efivars";

struct Variable {
  std::uint32_t Attributes = 0;
  std::vector<std::uint8_t> Data;
};

enum class ReadStatus { Found, Missing, Failed };

// One folder of variable files. Every call reports a failure through its
// return value and *Why, a phrase naming the file and the cause.
class EfivarfsStore {
 public:
  // Efivarfs: the folder is a mounted efivarfs, where each write replaces the
  // whole variable; a plain folder has its files truncated instead.
  EfivarfsStore(std::filesystem::path Dir, bool Efivarfs) : Dir_(std::move(Dir)), Efivarfs_(Efivarfs) {}

  const std::filesystem::path &Dir() const { return Dir_; }

  // The names of the files in the folder, sorted.
  bool ListFiles(std::vector<std::string> *Names, std::string *Why) const;
  // Missing when there is no such file; Failed for a file that cannot be read
  // or is shorter than its attribute word.
  ReadStatus Read(const std::string &FileName, Variable *Out, std::string *Why) const;
  // Writes the attribute word and the data in one write, as efivarfs needs,
  // creating the file when it is not there. An immutable attribute on the
  // file is cleared first.
  bool Write(const std::string &FileName, const Variable &Value, std::string *Why) const;
  // Removes the file, clearing its immutable attribute first. A file that is
  // not there is a failure.
  bool Remove(const std::string &FileName, std::string *Why) const;

 private:
  std::filesystem::path Dir_;
  bool Efivarfs_;
};

// Clears the immutable attribute of Path when it carries it. A file that is
// not there, or a file system without the attribute, is no failure.
bool ClearImmutable(const std::filesystem::path &Path, std::string *Why);

// The folder to use: Option (--efivars) when given, else Environment
// (EFIVARFS_PATH) when set and not empty, else the default folder.
struct FolderChoice {
  std::filesystem::path Dir;
  bool IsDefault;
};
FolderChoice ChooseFolder(const std::optional<std::string> &Option, const char *Environment);

// The store of Choice. The default folder must be a mounted efivarfs; a folder
// given must be an existing directory (tests use plain ones).
std::optional<EfivarfsStore> OpenStore(const FolderChoice &Choice, std::string *Why);

}  // namespace boot
