/*
 * Builds a file in one growing buffer: room for the header, then the sections, then the header
 * fields once the total size is known. The section helpers make bodies only; WriteFile adds
 * section headers and alignment. HeaderChecksum also serves the reader, so both sides agree on
 * which bytes count.
 */
#include "firmware/ffs_writer.h"

#include <cstring>

namespace ffs_file {

namespace {

// Gives each character a zero high byte, which is right only for ASCII: "Hi" becomes 48 00 69 00
// 00 00.
void AppendUcs2(std::vector<std::uint8_t> &Out, std::string_view Text) {
  for (char C : Text) {
    Out.push_back(static_cast<std::uint8_t>(C));
    Out.push_back(0);
  }
  Out.push_back(0);
  Out.push_back(0);
}

void Put24(std::uint8_t *At, std::uint32_t Value) {
  At[0] = static_cast<std::uint8_t>(Value);
  At[1] = static_cast<std::uint8_t>(Value >> 8);
  At[2] = static_cast<std::uint8_t>(Value >> 16);
}

}  // namespace

Section UserInterfaceSection(std::string_view Text) {
  Section Result{SectionUserInterface, {}};
  AppendUcs2(Result.Body, Text);
  return Result;
}

Section VersionSection(std::uint16_t BuildNumber, std::string_view Text) {
  Section Result{
      SectionVersion,
      {static_cast<std::uint8_t>(BuildNumber), static_cast<std::uint8_t>(BuildNumber >> 8)}};
  AppendUcs2(Result.Body, Text);
  return Result;
}

// Reads FileHeaderSize bytes unchecked, so the caller must supply them. A sum of 0x30 gives 0xD0;
// a sum of 0 gives 0x100, which the cast turns into 0.
std::uint8_t HeaderChecksum(std::span<const std::uint8_t> Header) {
  std::uint8_t Sum = 0;
  for (std::size_t I = 0; I < FileHeaderSize; I++) {
    if (I == HeaderChecksumOffset || I == FileChecksumOffset || I == StateOffset) continue;
    Sum = static_cast<std::uint8_t>(Sum + Header[I]);
  }
  return static_cast<std::uint8_t>(0x100 - Sum);
}

bool WriteFile(const EFI_GUID &Name, std::uint8_t Type, std::span<const Section> Sections,
               std::vector<std::uint8_t> &File, std::string &Error) {
  File.assign(FileHeaderSize, 0);
  for (const Section &S : Sections) {
    while (File.size() % SectionAlignment != 0) File.push_back(0);
    const std::size_t Size = SectionHeaderSize + S.Body.size();
    // Equality is refused too, because 0xFFFFFF in this field announces an extended size.
    if (Size >= MaxSize24) {
      Error = "section of " + std::to_string(Size) + " bytes is too large for a 24-bit size";
      return false;
    }
    const std::size_t At = File.size();
    File.resize(At + SectionHeaderSize);
    Put24(&File[At], static_cast<std::uint32_t>(Size));
    File[At + 3] = S.Type;
    File.insert(File.end(), S.Body.begin(), S.Body.end());
  }
  if (File.size() > MaxSize24) {
    Error = "file of " + std::to_string(File.size()) + " bytes is too large for a 24-bit size";
    return false;
  }
  std::memcpy(File.data(), &Name, sizeof Name);
  File[TypeOffset] = Type;
  File[AttributesOffset] = 0;
  Put24(&File[SizeOffset], static_cast<std::uint32_t>(File.size()));
  // Must follow the name, type, attributes and size, since it sums them.
  File[HeaderChecksumOffset] = HeaderChecksum(File);
  File[FileChecksumOffset] = FixedFileChecksum;
  File[StateOffset] = StateComplete;
  return true;
}

}  // namespace ffs_file
