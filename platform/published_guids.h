// The GUIDs the simulated platform publishes and answers to, written here as
// the 16 bytes each one is stored as, from the published definitions, and not
// taken from the module's declarations: a changed byte on the module's side
// then makes the module miss the platform, and the end-to-end runs fail.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "uefi/base.h"

namespace published {

// Data1..Data3 little-endian, then Data4 as written.
using GuidBytes = std::uint8_t[16];

// F4CCBFB7-F6E0-47FD-9DD4-10A8F150C191
inline constexpr GuidBytes SmmBase2 = {0xB7, 0xBF, 0xCC, 0xF4, 0xE0, 0xF6, 0xFD, 0x47,
                                       0x9D, 0xD4, 0x10, 0xA8, 0xF1, 0x50, 0xC1, 0x91};
// C2702B74-800C-4131-8746-8FB5B89CE4AC
inline constexpr GuidBytes SmmAccess2 = {0x74, 0x2B, 0x70, 0xC2, 0x0C, 0x80, 0x31, 0x41,
                                         0x87, 0x46, 0x8F, 0xB5, 0xB8, 0x9C, 0xE4, 0xAC};
// 1B1183FA-1823-46A7-8872-9C578755409D
inline constexpr GuidBytes PowerButtonDispatch2 = {0xFA, 0x83, 0x11, 0x1B, 0x23, 0x18, 0xA7, 0x46,
                                                   0x88, 0x72, 0x9C, 0x57, 0x87, 0x55, 0x40, 0x9D};
// 456D2859-A84B-4E47-A2EE-3276D886997D
inline constexpr GuidBytes SxDispatch2 = {0x59, 0x28, 0x6D, 0x45, 0x4B, 0xA8, 0x47, 0x4E,
                                          0xA2, 0xEE, 0x32, 0x76, 0xD8, 0x86, 0x99, 0x7D};
// 1E5668E2-8481-11D4-BCF1-0080C73C8881: installed once variable services work.
inline constexpr GuidBytes VariableArch = {0xE2, 0x68, 0x56, 0x1E, 0x81, 0x84, 0xD4, 0x11,
                                           0xBC, 0xF1, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81};
// AF4A16D5-9F8F-4BF5-BAE9-5231416F2DDB: the platform command service's
// configuration-table entry.
inline constexpr GuidBytes CommandService = {0xD5, 0x16, 0x4A, 0xAF, 0x8F, 0x9F, 0xF5, 0x4B,
                                             0xBA, 0xE9, 0x52, 0x31, 0x41, 0x6F, 0x2D, 0xDB};
// EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9: vendor of the "Setup" variable.
inline constexpr GuidBytes SetupVendor = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                                          0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};

inline EFI_GUID Guid(const GuidBytes &Bytes) {
  EFI_GUID Result;
  std::memcpy(&Result, Bytes, sizeof Result);
  return Result;
}

inline bool Same(const EFI_GUID &A, const GuidBytes &Bytes) {
  return std::memcmp(&A, Bytes, sizeof A) == 0;
}

// "EFI_SMM_BASE2_PROTOCOL", ... for the GUIDs above, the registry form
// (1E5668E2-8481-11D4-BCF1-0080C73C8881) for any other.
std::string GuidName(const EFI_GUID &Guid);
// The registry form, upper-case.
std::string GuidText(const EFI_GUID &Guid);

}  // namespace published
