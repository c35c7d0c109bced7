// The IMAGE that smm-sim runs, recognised by its content: a PE32+ image as it
// is, or an FFS file of type SMM around one, whose dependency expression
// decides whether the simulated SMM core dispatches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/depex_reader.h"

struct ModuleFile {
  std::vector<std::uint8_t> Bytes;  // the whole file
  std::size_t PeOffset = 0;         // where the PE32+ image starts in Bytes
  std::size_t PeSize = 0;
  bool IsFfs = false;
  bool HasDepex = false;  // an FFS file with an SMM_DEPEX section
  std::vector<depex::Instruction> Depex;
};

// Reads Path. A file starting with "MZ" is a PE image; anything else must be
// a well-formed FFS file of type SMM with exactly one PE32 section and at most
// one well-formed SMM_DEPEX section. False with Error ("PATH: what is wrong")
// otherwise; the PE image itself is checked by the loader.
bool ReadModuleFile(const std::string &Path, ModuleFile &File, std::string &Error);
