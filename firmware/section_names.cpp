/*
 * Maps section type bytes to names for messages; a type outside the switch gives null, and
 * FindSection then prints the number instead.
 */
#include "firmware/ffs_layout.h"

namespace ffs_file {

const char *SectionTypeName(std::uint8_t Type) {
  switch (Type) {
    case SectionCompression: return "COMPRESSION";
    case SectionGuidDefined: return "GUID_DEFINED";
    case SectionPe32: return "PE32";
    case SectionDxeDepex: return "DXE_DEPEX";
    case SectionVersion: return "VERSION";
    case SectionUserInterface: return "USER_INTERFACE";
    case SectionSmmDepex: return "SMM_DEPEX";
  }
  return nullptr;
}

}  // namespace ffs_file
