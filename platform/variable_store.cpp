/*
 * Keeps variables in a map keyed by name and vendor GUID, and answers lookups with the status
 * codes of the UEFI GetVariable service. Set and Remove change the map directly, while Get treats
 * its arguments as a caller's raw buffers and checks them in a fixed order.
 */
#include "platform/variable_store.h"

#include <cstring>

VariableStore::Key VariableStore::MakeKey(const std::u16string &Name, const EFI_GUID &Vendor) {
  // The explicit length keeps zero bytes inside the GUID from ending the string early.
  return {Name, std::string(reinterpret_cast<const char *>(&Vendor), sizeof Vendor)};
}

void VariableStore::Set(const std::u16string &Name, const EFI_GUID &Vendor,
                        std::vector<std::uint8_t> Data, UINT32 Attributes) {
  // An existing variable is replaced whole, attributes included. Empty Data is stored as an empty
  // variable, not taken as a removal.
  Variables_[MakeKey(Name, Vendor)] = Variable{Attributes, std::move(Data)};
}

void VariableStore::Remove(const std::u16string &Name, const EFI_GUID &Vendor) {
  Variables_.erase(MakeKey(Name, Vendor));
}

bool VariableStore::Contains(const std::u16string &Name, const EFI_GUID &Vendor) const {
  return Variables_.count(MakeKey(Name, Vendor)) != 0;
}

EFI_STATUS VariableStore::Get(const CHAR16 *Name, const EFI_GUID *Vendor, UINT32 *Attributes,
                              UINTN *DataSize, VOID *Data) const {
  // Bytes of the caller's buffer that the service does not define read as
  // 0x01, so that a caller reading one shows it.
  auto Fill = [&](std::size_t From) {
    if (Data != nullptr && DataSize != nullptr && *DataSize > From) {
      std::memset(static_cast<std::uint8_t *>(Data) + From, 0x01, *DataSize - From);
    }
  };
  if (Name == nullptr || Vendor == nullptr || DataSize == nullptr) {
    Fill(0);
    return EFI_INVALID_PARAMETER;
  }
  auto It = Variables_.find(MakeKey(Name, *Vendor));
  if (It == Variables_.end()) {
    Fill(0);
    return EFI_NOT_FOUND;
  }
  const Variable &Found = It->second;
  if (*DataSize < Found.Data.size()) {
    // Fill reads *DataSize as the buffer's size, so it must run before the needed size replaces
    // it; otherwise a 4-byte buffer asked for 10 bytes would be overrun.
    Fill(0);
    *DataSize = Found.Data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  // A null Data with size 0 has already been answered above with the size needed.
  if (Data == nullptr && !Found.Data.empty()) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Found.Data.empty()) {
    std::memcpy(Data, Found.Data.data(), Found.Data.size());
  }
  Fill(Found.Data.size());
  *DataSize = Found.Data.size();
  if (Attributes != nullptr) {
    *Attributes = Found.Attributes;
  }
  return EFI_SUCCESS;
}
