// A loader for PE32+ images of the module: reads the file, checks that it is an
// x86-64 boot-service driver that imports nothing, maps its sections into
// executable memory, applies its base relocations and hands out its entry point
// and its exported symbols.
//
// Every offset and size in the file is checked before it is used: a damaged or
// truncated file yields a refusal with a message, never a crash. Each load maps
// a fresh copy of the image, so module-level state starts at zero every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "uefi/system_table.h"

class PeImage {
 public:
  ~PeImage();
  PeImage(const PeImage &) = delete;
  PeImage &operator=(const PeImage &) = delete;

  // Loads the image held in File. On refusal returns null and sets Error to a
  // message naming what is wrong (and where, for offsets).
  static std::unique_ptr<PeImage> Load(std::span<const std::uint8_t> File, std::string &Error);
  // Reads Path and loads it; the message names the path when it cannot be read.
  static std::unique_ptr<PeImage> LoadFile(const std::string &Path, std::string &Error);

  EFI_IMAGE_ENTRY_POINT EntryPoint() const { return EntryPoint_; }
  // Calls the entry point with the given system table.
  EFI_STATUS Start(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) const;

  // The address of the exported symbol Name, or null when the image exports no
  // such symbol (forwarders count as absent). A damaged export directory gives
  // null with Error set; Error may be null.
  void *FindExport(std::string_view Name, std::string *Error = nullptr) const;

  std::uint8_t *Base() const { return Base_; }
  std::size_t Size() const { return Size_; }
  std::uint64_t PreferredBase() const { return PreferredBase_; }
  bool Contains(const void *Address) const {
    auto A = reinterpret_cast<std::uintptr_t>(Address);
    auto B = reinterpret_cast<std::uintptr_t>(Base_);
    return A >= B && A - B < Size_;
  }

 private:
  PeImage() = default;

  std::uint8_t *Base_ = nullptr;
  std::size_t Size_ = 0;          // SizeOfImage
  std::size_t MappedSize_ = 0;    // SizeOfImage rounded up to whole pages
  std::uint64_t PreferredBase_ = 0;
  std::uint32_t ExportRva_ = 0;
  std::uint32_t ExportSize_ = 0;
  EFI_IMAGE_ENTRY_POINT EntryPoint_ = nullptr;
};
