// The format engine against the host C library's snprintf/swprintf on the
// pieces that device path texts are made of, and the text buffer's appends.
#include <cstdio>
#include <cwchar>

#include "bench/bench_support.h"
#include "notifier/pool.h"
#include "bench/library_pool.h"
#include "text/format.h"
#include "text/text_buffer.h"

namespace {

// Capacity in elements, not bytes, shared by the char, CHAR16 and wchar_t buffers below. The
// longest piece, the HD one, needs 46 characters and a terminator, so nothing here is cut short.
constexpr UINTN BufferUnits = 128;

// As text this is 8BE4DF61-93CA-11D2-AA0D-00E098032B8C, 36 characters.
const EFI_GUID SampleGuid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
// The C library has no conversion for a GUID, so the peer spells it out as eleven zero-padded
// fields, the last eight taken from Data4 one byte each.
const char GuidPeerFormat[] = "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X";

void PciOurs(benchmark::State &State) {
  char Buffer[BufferUnits];
  UINT32 Device = 0x1F;
  UINT32 Function = 2;
  for (auto _ : State) {
    Opaque(Device);
    Opaque(Function);
    Keep(FormatVariadic(Buffer, BufferUnits, 0, "Pci(0x%X,0x%X)", Device, Function));
    Clobber();
  }
}

void PciPeer(benchmark::State &State) {
  char Buffer[BufferUnits];
  unsigned Device = 0x1F;
  unsigned Function = 2;
  for (auto _ : State) {
    Opaque(Device);
    Opaque(Function);
    // Writes "Pci(0x1F,0x2)", 13 characters. The loop makes the same Opaque, Keep and Clobber
    // calls as PciOurs, so the two differ in the formatting call alone.
    Keep(std::snprintf(Buffer, sizeof Buffer, "Pci(0x%X,0x%X)", Device, Function));
    Clobber();
  }
}

void DecimalOurs(benchmark::State &State) {
  char Buffer[BufferUnits];
  // Ten digits, as many as a 32-bit integer can have, so the digit conversion does its longest
  // work.
  INT32 Value = 1234567890;
  for (auto _ : State) {
    Opaque(Value);
    Keep(FormatVariadic(Buffer, BufferUnits, 0, "%d", Value));
    Clobber();
  }
}

void DecimalPeer(benchmark::State &State) {
  char Buffer[BufferUnits];
  int Value = 1234567890;
  for (auto _ : State) {
    Opaque(Value);
    Keep(std::snprintf(Buffer, sizeof Buffer, "%d", Value));
    Clobber();
  }
}

void GuidOurs(benchmark::State &State) {
  char Buffer[BufferUnits];
  const EFI_GUID *Guid = &SampleGuid;
  for (auto _ : State) {
    Opaque(Guid);
    // Here %g takes a pointer to an EFI_GUID. In the C library it prints a double, so this format
    // string must not be handed to snprintf.
    Keep(FormatVariadic(Buffer, BufferUnits, 0, "%g", Guid));
    Clobber();
  }
}

void GuidPeer(benchmark::State &State) {
  char Buffer[BufferUnits];
  const EFI_GUID *Guid = &SampleGuid;
  for (auto _ : State) {
    Opaque(Guid);
    // Bound after Opaque and inside the loop, so the peer reads the fields through the pointer in
    // each iteration, as part of the timed work.
    const EFI_GUID &G = *Guid;
    Keep(std::snprintf(Buffer, sizeof Buffer, GuidPeerFormat, G.Data1, G.Data2, G.Data3, G.Data4[0],
                       G.Data4[1], G.Data4[2], G.Data4[3], G.Data4[4], G.Data4[5], G.Data4[6],
                       G.Data4[7]));
    Clobber();
  }
}

void HdOurs(benchmark::State &State) {
  char Buffer[BufferUnits];
  const EFI_GUID *Guid = &SampleGuid;
  // A CHAR16 string even though the format and the buffer are narrow: the engine's %s is given
  // UTF-16 text here, while the peer's %s needs a char string.
  const CHAR16 *Kind = u"GPT";
  UINT32 Partition = 1;
  for (auto _ : State) {
    Opaque(Guid);
    Opaque(Kind);
    Opaque(Partition);
    Keep(FormatVariadic(Buffer, BufferUnits, 0, "HD(%d,%s,%g,", Partition, Kind, Guid));
    Clobber();
  }
}

void HdPeer(benchmark::State &State) {
  char Buffer[BufferUnits];
  const EFI_GUID *Guid = &SampleGuid;
  const char *Kind = "GPT";
  unsigned Partition = 1;
  for (auto _ : State) {
    Opaque(Guid);
    Opaque(Kind);
    Opaque(Partition);
    const EFI_GUID &G = *Guid;
    // Writes "HD(1,GPT," (9 characters), the GUID (36) and a comma, 46 in all. The closing
    // parenthesis is absent on both sides, because only the opening piece of such a text is
    // measured.
    Keep(std::snprintf(Buffer, sizeof Buffer,
                       "HD(%d,%s,%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X,", Partition,
                       Kind, G.Data1, G.Data2, G.Data3, G.Data4[0], G.Data4[1], G.Data4[2],
                       G.Data4[3], G.Data4[4], G.Data4[5], G.Data4[6], G.Data4[7]));
    Clobber();
  }
}

void Ipv4Ours(benchmark::State &State) {
  char Buffer[BufferUnits];
  UINT8 A = 192, B = 168, C = 0, D = 1;
  for (auto _ : State) {
    Opaque(A);
    Opaque(B);
    Opaque(C);
    Opaque(D);
    Keep(FormatVariadic(Buffer, BufferUnits, 0, "%d.%d.%d.%d", A, B, C, D));
    Clobber();
  }
}

void Ipv4Peer(benchmark::State &State) {
  char Buffer[BufferUnits];
  unsigned A = 192, B = 168, C = 0, D = 1;
  for (auto _ : State) {
    Opaque(A);
    Opaque(B);
    Opaque(C);
    Opaque(D);
    Keep(std::snprintf(Buffer, sizeof Buffer, "%d.%d.%d.%d", A, B, C, D));
    Clobber();
  }
}

void WidePciOurs(benchmark::State &State) {
  CHAR16 Buffer[BufferUnits];
  UINT32 Device = 0x1F;
  UINT32 Function = 2;
  for (auto _ : State) {
    Opaque(Device);
    Opaque(Function);
    // The size goes in as bytes, 256 for 128 CHAR16 units, whereas the FormatVariadic calls above
    // pass a count of units.
    Keep(FormatWide(Buffer, sizeof Buffer, u"Pci(0x%X,0x%X)", Device, Function));
    Clobber();
  }
}

void WidePciPeer(benchmark::State &State) {
  wchar_t Buffer[BufferUnits];
  unsigned Device = 0x1F;
  unsigned Function = 2;
  for (auto _ : State) {
    Opaque(Device);
    Opaque(Function);
    // swprintf counts its capacity in wchar_t elements, so BufferUnits is right and sizeof Buffer
    // would claim more room than there is. Where wchar_t has 32 bits, the peer also stores twice
    // as many bytes per character as FormatWide.
    Keep(std::swprintf(Buffer, BufferUnits, L"Pci(0x%X,0x%X)", Device, Function));
    Clobber();
  }
}

// The text buffer's benchmarks allocate from LibraryPool, the C library's
// allocator.
// One piece into a fresh record, the block released again: measure, allocate,
// print, free.
void AppendOnePiece(benchmark::State &State) {
  LibraryPool Pool;
  UINT32 Device = 0x1F;
  UINT32 Function = 2;
  for (auto _ : State) {
    Opaque(Device);
    Opaque(Function);
    TextBuffer Text = {nullptr, 0, 0};
    Keep(TextBufferAppend(&Text, u"Pci(0x%x,0x%x)", Device, Function));
    PoolFree(Text.Text);
    Clobber();
  }
}

// A vendor node's data: 200 "%02x" pieces into one record, grown by the
// text buffer's own rule (the walker's reserve is not there).
void Append200Pieces(benchmark::State &State) {
  LibraryPool Pool;
  constexpr int Pieces = 200;
  UINT8 Byte = 0xA5;
  for (auto _ : State) {
    TextBuffer Text = {nullptr, 0, 0};
    for (int I = 0; I < Pieces; I++) {
      Opaque(Byte);
      TextBufferAppend(&Text, u"%02x", Byte);
    }
    Keep(Text.Length);
    PoolFree(Text.Text);
    Clobber();
  }
  State.SetItemsProcessed(State.iterations() * Pieces);
}

}  // namespace

BENCH_PAIR(Pci, "Format/Pci", PciOurs, PciPeer);
BENCH_PAIR(Decimal, "Format/Decimal", DecimalOurs, DecimalPeer);
BENCH_PAIR(Guid, "Format/Guid", GuidOurs, GuidPeer);
// The key must repeat the pair's name exactly, as the ratio table looks goals up by it. With 0.07,
// a peer time of 200 ns allows ours at most 14 ns.
BENCH_GOAL(Guid, "Format/Guid", 0.07);
BENCH_PAIR(Hd, "Format/HdPiece", HdOurs, HdPeer);
BENCH_PAIR(Ipv4, "Format/Ipv4", Ipv4Ours, Ipv4Peer);
BENCH_PAIR(WidePci, "FormatWide/Pci", WidePciOurs, WidePciPeer);
// Without a peer only the "/ours" benchmark is registered, and the table prints dashes in place of
// a ratio.
BENCH_PAIR(AppendOne, "TextBuffer/OnePiece", AppendOnePiece, nullptr);
BENCH_PAIR(Append200, "TextBuffer/200Pieces", Append200Pieces, nullptr);
