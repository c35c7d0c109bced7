/*
 * Assembles the module's firmware file from an image and fixed identity data. One table of
 * protocols feeds both Dependencies and the expression, so the two cannot drift apart. Build turns
 * the expression, the image and the texts into sections and leaves layout, size limits and
 * checksums to WriteFile.
 */
#include "firmware/notifier_file.h"

#include "firmware/depex_encoder.h"
#include "firmware/ffs_writer.h"

namespace notifier_file {

const EFI_GUID FileName = {
    0xFAC37912, 0x26C9, 0x4FA0, {0x83, 0x84, 0x63, 0xDE, 0xEC, 0x6B, 0x63, 0x73}};

namespace {

// Written from the published definitions of each protocol, independent of the
// module's own declarations, so a changed byte on either side shows.
const Dependency Required[] = {
    {{0xF4CCBFB7, 0xF6E0, 0x47FD, {0x9D, 0xD4, 0x10, 0xA8, 0xF1, 0x50, 0xC1, 0x91}},
     "EFI_SMM_BASE2_PROTOCOL"},
    {{0xC2702B74, 0x800C, 0x4131, {0x87, 0x46, 0x8F, 0xB5, 0xB8, 0x9C, 0xE4, 0xAC}},
     "EFI_SMM_ACCESS2_PROTOCOL"},
    {{0x1B1183FA, 0x1823, 0x46A7, {0x88, 0x72, 0x9C, 0x57, 0x87, 0x55, 0x40, 0x9D}},
     "EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL"},
    {{0x456D2859, 0xA84B, 0x4E47, {0xA2, 0xEE, 0x32, 0x76, 0xD8, 0x86, 0x99, 0x7D}},
     "EFI_SMM_SX_DISPATCH2_PROTOCOL"},
    {{0x1E5668E2, 0x8481, 0x11D4, {0xBC, 0xF1, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}},
     "EFI_VARIABLE_ARCH_PROTOCOL"},
};

}  // namespace

std::span<const Dependency> Dependencies() { return Required; }

// Only the GUIDs go into the expression, in table order; the names stay out.
std::vector<std::uint8_t> DependencyExpression() {
  std::vector<EFI_GUID> Guids;
  for (const Dependency &D : Required) Guids.push_back(D.Guid);
  return depex::RequireAll(Guids);
}

// Copies Pe32 without looking at it. When WriteFile refuses, its Error is passed on and File may
// hold a partly built file.
bool Build(std::span<const std::uint8_t> Pe32, std::uint16_t BuildNumber, std::string_view Version,
           std::vector<std::uint8_t> &File, std::string &Error) {
  // The array order is the order of the sections in the file.
  const ffs_file::Section Sections[] = {
      {ffs_file::SectionSmmDepex, DependencyExpression()},
      {ffs_file::SectionPe32, std::vector<std::uint8_t>(Pe32.begin(), Pe32.end())},
      ffs_file::UserInterfaceSection(UserInterfaceName),
      ffs_file::VersionSection(BuildNumber, Version),
  };
  return ffs_file::WriteFile(FileName, ffs_file::FileTypeSmm, Sections, File, Error);
}

}  // namespace notifier_file
