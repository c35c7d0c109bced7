// Fuzzes the format engine with arbitrary format text.
//
// Input: byte 0 chooses the units and the arguments (bit 0: CHAR16 format,
// bit 1: CHAR16 output, bit 2: no argument slots at all, so that every
// directive reads 0 and the pointer conversions print their null texts);
// byte 1 is the output buffer size in units, 0 to 64; the rest is the format
// (pairs of bytes, little-endian, for a CHAR16 format), terminated here.
//
// With slots, every slot points at one small block that reads as an ASCII
// text, a CHAR16 text, a GUID and a time alike, and there is a slot for every
// format character, which is more than any format can take.
//
// Checked: no write past the buffer (it is an exact-size heap block with one
// canary unit after it), a terminated result whenever a buffer was given,
// and that measuring gives the printed length whenever the text fits. For a
// CHAR16 format and output, the text buffer's two in-place steps into a
// zeroed block of the same size must between them take the piece exactly when
// it plainly fits (its text and NUL leave a unit free), then print the same
// units and leave the rest of the block zero.
#include "text/format.h"
#include "text/format_unchecked.h"
#include "text/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

alignas(16) const UINT8 ArgumentBlock[32] = {'A',  'b',  0,    0,    0x61, 0xDF, 0xE4, 0x8B,
                                             0xCA, 0x93, 0xD2, 0x11, 0xAA, 0x0D, 0,    0};

constexpr UINT16 Canary = 0xC3A5;

// The in-place append into an exact-size block of BufferSize units against
// what FormatText printed into the same room (Printed).
void CheckInPlace(const CHAR16 *Format, UINTN BufferSize, const FormatArguments *Arguments,
                  UINTN Measured, const CHAR16 *Printed) {
  CHAR16 *Block = static_cast<CHAR16 *>(std::calloc(BufferSize + 1, sizeof(CHAR16)));
  Block[BufferSize] = Canary;
  TextBuffer Record = {Block, 0, BufferSize * sizeof(CHAR16)};
  const bool Simple = FormatWideAppendInPlace(&Record, Format, Arguments) != nullptr;
  if (!Simple && Record.Length != 0) {
    std::abort();  // left the piece but counted it
  }
  const bool Taken =
      Simple || FormatWideAppendInPlaceGeneral(&Record, Format, Arguments) != nullptr;
  if (Taken != (BufferSize >= 2 && Measured + 1 < BufferSize)) {
    std::abort();  // took a piece that does not plainly fit, or left one that does
  }
  if (Taken && (Record.Length != Measured ||
                std::memcmp(Block, Printed, (Measured + 1) * sizeof(CHAR16)) != 0)) {
    std::abort();  // printed other units than FormatText
  }
  for (UINTN I = Taken ? Measured + 1 : BufferSize; I < BufferSize; I++) {
    if (Block[I] != 0) {
      std::abort();  // left a unit of an abandoned try after the text
    }
  }
  if (Block[BufferSize] != Canary) {
    std::abort();  // wrote past the block
  }
  std::free(Block);
}

template <typename Unit>
void Run(const VOID *Format, UINTN FormatFlags, UINTN BufferSize,
         const FormatArguments *Arguments) {
  const UINTN Flags = FormatFlags | (sizeof(Unit) == 2 ? FmtWideOutput : 0);
  const UINTN Measured = FormatText(nullptr, 0, Flags | FmtMeasureOnly, Format, Arguments);

  // BufferSize units, then the canary unit; AddressSanitizer sees past that.
  Unit *Buffer = static_cast<Unit *>(std::malloc((BufferSize + 1) * sizeof(Unit)));
  for (UINTN I = 0; I <= BufferSize; I++) {
    Buffer[I] = static_cast<Unit>(Canary);
  }
  const UINTN Returned = FormatText(Buffer, BufferSize, Flags, Format, Arguments);
  if (Buffer[BufferSize] != static_cast<Unit>(Canary)) {
    std::abort();  // wrote past the buffer
  }
  if (BufferSize == 0) {
    if (Returned != 0) {
      std::abort();  // a refused call returns 0
    }
  } else {
    if (Returned >= BufferSize || Buffer[Returned] != 0) {
      std::abort();  // not terminated where the count says
    }
    const UINTN Fits = Measured < BufferSize ? Measured : BufferSize - 1;
    if (Returned != Fits) {
      std::abort();  // measuring and printing disagree
    }
  }
  if constexpr (sizeof(Unit) == 2) {
    if ((FormatFlags & FmtWideFormat) != 0) {
      CheckInPlace(static_cast<const CHAR16 *>(Format), BufferSize, Arguments, Measured, Buffer);
    }
  }
  std::free(Buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 2) {
    return 0;
  }
  const UINT8 Mode = Data[0];
  const UINTN BufferSize = Data[1] % 65;
  Data += 2;
  Size -= 2;

  const bool WideFormat = (Mode & 1) != 0;
  std::vector<UINT8> FormatBytes;
  UINTN Characters;
  if (WideFormat) {
    Characters = Size / 2;
    FormatBytes.assign(Data, Data + Characters * 2);
    FormatBytes.push_back(0);
    FormatBytes.push_back(0);
  } else {
    Characters = Size;
    FormatBytes.assign(Data, Data + Size);
    FormatBytes.push_back(0);
  }
  // An exact-size copy, so that reading past the terminator is caught.
  UINT8 *Format = static_cast<UINT8 *>(std::malloc(FormatBytes.size()));
  std::memcpy(Format, FormatBytes.data(), FormatBytes.size());

  const std::vector<UINT64> Slots(Characters + 1, FormatSlot(ArgumentBlock));
  const FormatArguments Arguments = {Slots.data(), (Mode & 4) != 0 ? 0 : Slots.size()};
  const UINTN FormatFlags = WideFormat ? FmtWideFormat : 0;
  if ((Mode & 2) != 0) {
    Run<CHAR16>(Format, FormatFlags, BufferSize, &Arguments);
  } else {
    Run<UINT8>(Format, FormatFlags, BufferSize, &Arguments);
  }
  std::free(Format);
  return 0;
}
