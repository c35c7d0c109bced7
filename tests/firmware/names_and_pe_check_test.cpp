// The PE32+ check that the file writer runs before wrapping an image, and the
// names that messages give to section types and dependency opcodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "firmware/depex_opcodes.h"
#include "firmware/ffs_layout.h"
#include "firmware/pe_header.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low Size bytes of Value at At, lowest byte first, so 0x8664 with Size 2 becomes 64
// 86. At + Size must lie inside B, which is not grown here, and Size is at most 4, the width of
// Value.
void Put(Bytes &B, std::size_t At, std::uint32_t Value, int Size) {
  for (int I = 0; I < Size; I++) B[At + I] = static_cast<std::uint8_t>(Value >> (8 * I));
}

// The smallest image the check accepts: a DOS header pointing at 0x40, the PE
// signature, an x86-64 COFF header and the PE32+ optional-header magic.
Bytes MinimalPe() {
  // 26 bytes from 0x40 are the signature (4), the COFF header (20) and the magic (2). The magic
  // sits at 0x40 + 24 = 0x58 and ends the 90-byte image, so there is no slack after it.
  Bytes B(0x40 + 26, 0);
  B[0] = 'M';
  B[1] = 'Z';
  Put(B, 0x3C, 0x40, 4);
  Put(B, 0x40, 0x00004550, 4);
  Put(B, 0x44, 0x8664, 2);
  Put(B, 0x58, 0x20B, 2);
  return B;
}

TEST(PeCheck, RefusesWhatIsNotAnX64Pe32PlusImage) {
  struct Case {
    const char *What;
    std::function<void(Bytes &)> Edit;
    const char *Error;  // empty: accepted
  };
  // The offset rows work against the 90-byte image: 0x40 + 27 = 91 lies past its end, and 0x41
  // leaves 90 - 65 = 25 bytes where 26 are needed. With 0xFFFFFFFF, adding 26 in 32 bits would
  // wrap to 25 and look in range.
  const Case Cases[] = {
      {"minimal image", [](Bytes &) {}, ""},
      {"empty", [](Bytes &B) { B.clear(); }, "no MZ header"},
      {"DOS header one byte short", [](Bytes &B) { B.resize(0x3F); }, "no MZ header"},
      {"first byte not M", [](Bytes &B) { B[0] = 'N'; }, "no MZ header"},
      {"second byte not Z", [](Bytes &B) { B[1] = 'M'; }, "no MZ header"},
      {"PE offset past the end", [](Bytes &B) { Put(B, 0x3C, 0x40 + 27, 4); },
       "PE header offset past the end"},
      {"PE offset leaves 25 bytes", [](Bytes &B) { Put(B, 0x3C, 0x41, 4); },
       "PE header offset past the end"},
      {"PE offset far past the end", [](Bytes &B) { Put(B, 0x3C, 0xFFFFFFFF, 4); },
       "PE header offset past the end"},
      {"signature PE without its zeros", [](Bytes &B) { B[0x42] = 'X'; }, "no PE signature"},
      {"32-bit machine", [](Bytes &B) { Put(B, 0x44, 0x14C, 2); }, "not an x86-64 image"},
      {"PE32 optional header", [](Bytes &B) { Put(B, 0x58, 0x10B, 2); }, "not a PE32+ image"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    // A fresh image for each row keeps one row's edit from causing the next row's refusal.
    Bytes Image = MinimalPe();
    C.Edit(Image);
    std::string Error;
    const bool Accepted = ffs_file::CheckPe32Plus(Image, Error);
    EXPECT_EQ(Accepted, C.Error[0] == 0);
    if (!Accepted) {
      // A substring match, so the message may say more than the expected words.
      EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
    }
  }
}

TEST(SectionTypeName, NamesEachKnownTypeOnly) {
  struct Case {
    std::uint8_t Type;
    const char *Name;  // null: not a type the reader names
  };
  // The null rows include gaps between named types, such as 0x11 just after PE32 and 0x1B just
  // before SMM_DEPEX.
  const Case Cases[] = {
      {0x01, "COMPRESSION"}, {0x02, "GUID_DEFINED"}, {0x10, "PE32"},
      {0x13, "DXE_DEPEX"},   {0x14, "VERSION"},      {0x15, "USER_INTERFACE"},
      {0x1C, "SMM_DEPEX"},   {0x00, nullptr},        {0x11, nullptr},
      {0x1B, nullptr},       {0xFF, nullptr},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Type);
    const char *Name = ffs_file::SectionTypeName(C.Type);
    if (C.Name == nullptr) {
      EXPECT_EQ(Name, nullptr);
    } else {
      ASSERT_NE(Name, nullptr);
      EXPECT_STREQ(Name, C.Name);
    }
  }
}

TEST(OpcodeName, NamesEachOpcodeUpToSor) {
  struct Case {
    std::uint8_t Opcode;
    const char *Name;
  };
  // 0x09 and 0x0A sit on either side of the last named opcode; 0xFF is the largest value a byte
  // can hold.
  const Case Cases[] = {
      {0x00, "BEFORE"}, {0x02, "PUSH"},  {0x05, "NOT"},   {0x08, "END"},
      {0x09, "SOR"},    {0x0A, nullptr}, {0xFF, nullptr},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Opcode);
    const char *Name = depex::OpcodeName(C.Opcode);
    if (C.Name == nullptr) {
      EXPECT_EQ(Name, nullptr);
    } else {
      ASSERT_NE(Name, nullptr);
      EXPECT_STREQ(Name, C.Name);
    }
  }
}

}  // namespace
