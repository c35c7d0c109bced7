// EFI_LOAD_OPTION: UINT32 Attributes, UINT16 FilePathListLength, a NUL-terminated
// CHAR16 Description, FilePathListLength bytes of device paths (each ending with
// an end-of-path node), then optional data to the end. All little-endian and
// unaligned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath_tool {

constexpr std::uint32_t LoadOptionActive = 0x00000001;
constexpr std::uint32_t LoadOptionForceReconnect = 0x00000002;
constexpr std::uint32_t LoadOptionHidden = 0x00000008;
constexpr std::uint32_t LoadOptionCategoryApp = 0x00000100;

struct LoadOption {
  std::uint32_t Attributes = 0;
  std::u16string Description;
  std::vector<std::uint8_t> FilePathList;
  std::vector<std::uint8_t> OptionalData;
};

// Decodes Data as a load option. efivarfs puts a 4-byte variable-attributes
// word before a variable's data: with Prefix unset, the data is tried first as
// it stands and then without its first 4 bytes, and the first reading whose
// parts all fit (description terminated, path list inside the data and made of
// whole paths each ending with an end-of-path node) wins. nullopt with *Why.
std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::optional<bool> Prefix, std::string *Why);
std::vector<std::uint8_t> EncodeLoadOption(const LoadOption &Option);

// The device paths of a file path list, each with its end-of-path node; empty
// when the list is not made of whole paths.
std::vector<std::vector<std::uint8_t>> SplitFilePathList(const std::vector<std::uint8_t> &List);

}  // namespace devpath_tool
