// The runtime-services variable store of the simulated platform.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "uefi/base.h"

class VariableStore {
 public:
  void Set(const std::u16string &Name, const EFI_GUID &Vendor, std::vector<std::uint8_t> Data,
           UINT32 Attributes = 0);
  void Remove(const std::u16string &Name, const EFI_GUID &Vendor);
  void Clear() { Variables_.clear(); }
  bool Contains(const std::u16string &Name, const EFI_GUID &Vendor) const;

  // GetVariable as the runtime service defines it: EFI_INVALID_PARAMETER for a
  // null name, GUID or size (or a null Data that would have to be written),
  // EFI_NOT_FOUND, EFI_BUFFER_TOO_SMALL with *DataSize set to the size needed,
  // or EFI_SUCCESS with the data copied and *DataSize set to its size.
  // Attributes may be null. Every byte of Data (up to the *DataSize given) that
  // is not variable data afterwards holds 0x01: past the data on success, all
  // of it on a failure.
  EFI_STATUS Get(const CHAR16 *Name, const EFI_GUID *Vendor, UINT32 *Attributes, UINTN *DataSize,
                 VOID *Data) const;

 private:
  struct Variable {
    UINT32 Attributes = 0;
    std::vector<std::uint8_t> Data;
  };
  using Key = std::pair<std::u16string, std::string>;
  static Key MakeKey(const std::u16string &Name, const EFI_GUID &Vendor);
  std::map<Key, Variable> Variables_;
};
