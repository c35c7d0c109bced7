/*
 * Lists, reads, writes and removes firmware variables kept as files, using POSIX calls.
 * ChooseFolder picks the folder, OpenStore checks it and notes whether it is an efivarfs, and the
 * store then joins that folder with a file name for each call. Write and Remove go through
 * ClearImmutable first, because the kernel refuses to change or unlink an immutable file. *Why is
 * written only on failure and must not be null.
 */
#include "boot/efivarfs_store.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace boot {
namespace {

constexpr unsigned EfivarfsMagic = 0xDE5E81E4u;

std::string Cause(int Error) { return std::strerror(Error); }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  // Negative means nothing to close: either open failed, or Write has taken the descriptor over.
  int Fd;
  explicit Descriptor(int F) : Fd(F) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Errors that mean the file system or kernel knows no such attribute flags, so there is nothing to
// clear and the caller can go on.
bool FlagsUnsupported(int Error) {
  return Error == ENOTTY || Error == EOPNOTSUPP || Error == EINVAL || Error == ENOSYS;
}

}  // namespace

bool ClearImmutable(const std::filesystem::path &Path, std::string *Why) {
  // Reading rights are enough to get and set the flags, while opening an immutable file for
  // writing would fail. O_NONBLOCK keeps the open from waiting, as it would on a FIFO without a
  // writer.
  Descriptor File(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (File.Fd < 0) {
    if (errno == ENOENT) return true;
    *Why = "cannot open " + Path.string() + ": " + Cause(errno);
    return false;
  }
  int Flags = 0;
  if (::ioctl(File.Fd, FS_IOC_GETFLAGS, &Flags) != 0) {
    if (FlagsUnsupported(errno)) return true;
    *Why = "cannot read the attributes of " + Path.string() + ": " + Cause(errno);
    return false;
  }
  if ((Flags & FS_IMMUTABLE_FL) == 0) {
    return true;
  }
  // FS_IOC_SETFLAGS sets the whole flag word, so the other flags just read are handed back with
  // it.
  Flags &= ~FS_IMMUTABLE_FL;
  if (::ioctl(File.Fd, FS_IOC_SETFLAGS, &Flags) != 0) {
    *Why = "cannot clear the immutable attribute of " + Path.string() + ": " + Cause(errno);
    return false;
  }
  return true;
}

bool EfivarfsStore::ListFiles(std::vector<std::string> *Names, std::string *Why) const {
  std::error_code Error;
  Names->clear();
  std::filesystem::directory_iterator It(Dir_, Error);
  // increment reports through Error where ++ could throw. The same Error holds a failure to open
  // the folder, in which case the loop does not start.
  for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
    Names->push_back(It->path().filename().string());
  }
  if (Error) {
    *Why = "cannot read " + Dir_.string() + ": " + Error.message();
    return false;
  }
  std::sort(Names->begin(), Names->end());
  return true;
}

ReadStatus EfivarfsStore::Read(const std::string &FileName, Variable *Out, std::string *Why) const {
  const std::filesystem::path Path = Dir_ / FileName;
  Descriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    *Why = "cannot open " + Path.string() + ": " + Cause(errno);
    return ReadStatus::Failed;
  }
  std::vector<std::uint8_t> Bytes;
  std::uint8_t Chunk[4096];
  for (;;) {
    ssize_t Got = ::read(File.Fd, Chunk, sizeof Chunk);
    if (Got < 0) {
      // A signal came before any data was read, so the call is repeated.
      if (errno == EINTR) continue;
      *Why = "cannot read " + Path.string() + ": " + Cause(errno);
      return ReadStatus::Failed;
    }
    if (Got == 0) break;
    Bytes.insert(Bytes.end(), Chunk, Chunk + Got);
  }
  // Exactly 4 bytes is valid: a variable with attributes and empty data.
  if (Bytes.size() < 4) {
    *Why = Path.string() + " holds " + std::to_string(Bytes.size()) +
           " bytes, fewer than the 4-byte attribute word";
    return ReadStatus::Failed;
  }
  // Bytes 07 00 00 00 give 0x00000007. Widening before the shift keeps the top byte out of an
  // int's sign bit.
  Out->Attributes = static_cast<std::uint32_t>(Bytes[0]) | (static_cast<std::uint32_t>(Bytes[1]) << 8) |
                    (static_cast<std::uint32_t>(Bytes[2]) << 16) |
                    (static_cast<std::uint32_t>(Bytes[3]) << 24);
  Out->Data.assign(Bytes.begin() + 4, Bytes.end());
  return ReadStatus::Found;
}

bool EfivarfsStore::Write(const std::string &FileName, const Variable &Value, std::string *Why) const {
  const std::filesystem::path Path = Dir_ / FileName;
  if (!ClearImmutable(Path, Why)) {
    return false;
  }
  std::vector<std::uint8_t> Bytes(4 + Value.Data.size());
  for (int I = 0; I < 4; I++) {
    Bytes[I] = static_cast<std::uint8_t>(Value.Attributes >> (8 * I));
  }
  std::copy(Value.Data.begin(), Value.Data.end(), Bytes.begin() + 4);
  // Without O_TRUNC a plain file would keep the tail of a longer old value.
  const int Mode = O_WRONLY | O_CREAT | O_CLOEXEC | (Efivarfs_ ? 0 : O_TRUNC);
  Descriptor File(::open(Path.c_str(), Mode, 0644));
  if (File.Fd < 0) {
    *Why = "cannot open " + Path.string() + " for writing: " + Cause(errno);
    return false;
  }
  ssize_t Put;
  // Only a call that was interrupted before taking anything is repeated. A short write is reported
  // below and not continued, since efivarfs would read the rest as a new variable starting with
  // its own attribute word.
  do {
    Put = ::write(File.Fd, Bytes.data(), Bytes.size());
  } while (Put < 0 && errno == EINTR);
  if (Put < 0) {
    *Why = "cannot write " + Path.string() + ": " + Cause(errno);
    return false;
  }
  if (static_cast<std::size_t>(Put) != Bytes.size()) {
    *Why = "cannot write " + Path.string() + ": only " + std::to_string(Put) + " of " +
           std::to_string(Bytes.size()) + " bytes taken";
    return false;
  }
  // Closed by hand because the destructor would drop an error from close. Fd is set to -1 first,
  // so the destructor does not close the same number again, which by then could belong to another
  // file.
  int Fd = File.Fd;
  File.Fd = -1;
  if (::close(Fd) != 0) {
    *Why = "cannot write " + Path.string() + ": " + Cause(errno);
    return false;
  }
  return true;
}

bool EfivarfsStore::Remove(const std::string &FileName, std::string *Why) const {
  const std::filesystem::path Path = Dir_ / FileName;
  if (!ClearImmutable(Path, Why)) {
    return false;
  }
  // A missing file gets past ClearImmutable and fails here with ENOENT.
  if (::unlink(Path.c_str()) != 0) {
    *Why = "cannot remove " + Path.string() + ": " + Cause(errno);
    return false;
  }
  return true;
}

// IsDefault tells how the folder was chosen, not which one it is: the default path given as Option
// still yields false, and OpenStore then accepts it without requiring an efivarfs.
FolderChoice ChooseFolder(const std::optional<std::string> &Option, const char *Environment) {
  if (Option) {
    return {*Option, false};
  }
  if (Environment != nullptr && Environment[0] != '\0') {
    return {Environment, false};
  }
  return {DefaultEfivarsFolder, true};
}

std::optional<EfivarfsStore> OpenStore(const FolderChoice &Choice, std::string *Why) {
  struct statfs Fs = {};
  const bool Mounted = ::statfs(Choice.Dir.c_str(), &Fs) == 0;
  // f_type is looked at only when statfs succeeded. The cast is there because the type's width and
  // sign differ between platforms.
  const bool Efivarfs = Mounted && static_cast<unsigned>(Fs.f_type) == EfivarfsMagic;
  if (Choice.IsDefault) {
    if (!Efivarfs) {
      *Why = Choice.Dir.string() +
             " is not there: this machine was not booted through UEFI, or efivarfs is not mounted";
      return std::nullopt;
    }
    return EfivarfsStore(Choice.Dir, true);
  }
  struct stat Info = {};
  if (::stat(Choice.Dir.c_str(), &Info) != 0) {
    *Why = Choice.Dir.string() + " is not there: " + Cause(errno);
    return std::nullopt;
  }
  if (!S_ISDIR(Info.st_mode)) {
    *Why = Choice.Dir.string() + " is not a folder";
    return std::nullopt;
  }
  // A folder given by the user may be an efivarfs too, so the detected kind is passed on and
  // decides whether Write truncates.
  return EfivarfsStore(Choice.Dir, Efivarfs);
}

}  // namespace boot
