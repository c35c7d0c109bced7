/*
 * Reads a module file into memory and marks where its PE image lies. Content decides the path: a
 * file starting with "MZ" is taken whole, and anything else must parse as an FFS file of the SMM
 * type with a PE32 section. The dependency expression is decoded here but evaluated by the caller.
 */
#include "tools/smm-sim/module_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "firmware/ffs_layout.h"
#include "firmware/ffs_reader.h"

namespace {

std::string Hex(unsigned Value) {
  char Text[8];
  std::snprintf(Text, sizeof Text, "0x%02X", Value);
  return Text;
}

}  // namespace

bool ReadModuleFile(const std::string &Path, ModuleFile &File, std::string &Error) {
  File = ModuleFile{};
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    Error = Path + ": cannot open the image file";
    return false;
  }
  // A read error (a folder opens but cannot be read) is thrown by the stream
  // buffer rather than flagged on the stream.
  try {
    File.Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  } catch (const std::exception &) {
    In.setstate(std::ios::badbit);
  }
  if (In.bad()) {
    Error = Path + ": cannot read the image file";
    return false;
  }
  // The size test comes first so that an empty or one-byte file is not indexed past its end.
  if (File.Bytes.size() >= 2 && File.Bytes[0] == 'M' && File.Bytes[1] == 'Z') {
    File.PeSize = File.Bytes.size();
    return true;
  }

  ffs_file::FileView View;
  std::string Why;
  if (!ffs_file::ReadFile(File.Bytes, View, Why)) {
    Error = Path + ": not a PE image, nor a well-formed FFS file: " + Why;
    return false;
  }
  if (View.Type != ffs_file::FileTypeSmm) {
    Error = Path + ": FFS file of type " + Hex(View.Type) + ", not an SMM module (0x0A)";
    return false;
  }
  const ffs_file::SectionView *Pe = nullptr;
  const ffs_file::SectionView *Depex = nullptr;
  // Success with a null pointer means the section is absent: an error for PE32, but allowed for
  // the dependency expression.
  if (!ffs_file::FindSection(View, ffs_file::SectionPe32, Pe, Why) ||
      !ffs_file::FindSection(View, ffs_file::SectionSmmDepex, Depex, Why)) {
    Error = Path + ": " + Why;
    return false;
  }
  if (Pe == nullptr) {
    Error = Path + ": FFS file has no PE32 section";
    return false;
  }
  if (Depex != nullptr && !depex::Decode(Depex->Body, File.Depex, Why)) {
    Error = Path + ": SMM dependency expression: " + Why;
    return false;
  }
  File.IsFfs = true;
  File.HasDepex = Depex != nullptr;
  // The section body points into File.Bytes, so subtracting the start gives an offset, which stays
  // right if the vector's storage moves.
  File.PeOffset = static_cast<std::size_t>(Pe->Body.data() - File.Bytes.data());
  File.PeSize = Pe->Body.size();
  return true;
}
