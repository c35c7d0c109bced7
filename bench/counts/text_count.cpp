// Instruction counts of single format and scan calls against their C library
// peers on the same input, for callgrind (scripts/count-text.sh runs it).
//
//   text_count NAME ours|peer
//
// NAME is guid ("%g" against snprintf of the same GUID's fields), ipv4
// ("192.168.0.1" against inet_pton), ipv6 ("1:2:3:4:5:6:7:8" against
// inet_pton) or number ("0x1F" against strtoull); empty calls a routine that
// does nothing, the harness's own share. Calls twice to warm up, then
// once more with callgrind's collection switched on around exactly that call.
// Ours read CHAR16 text, the peers char text, as in the benchmarks.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/counts/count_toggle.h"
#include "text/format.h"
#include "text/scan.h"

namespace {

const EFI_GUID SampleGuid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
const char GuidPeerFormat[] = "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X";

char Buffer[128];
EFI_IPv4_ADDRESS Ipv4;
EFI_IPv6_ADDRESS Ipv6;
unsigned char PeerAddress[16];

unsigned long long GuidOurs() { return FormatVariadic(Buffer, sizeof Buffer, 0, "%g", &SampleGuid); }
unsigned long long GuidPeer() {
  const EFI_GUID &G = SampleGuid;
  return static_cast<unsigned long long>(
      std::snprintf(Buffer, sizeof Buffer, GuidPeerFormat, G.Data1, G.Data2, G.Data3, G.Data4[0],
                    G.Data4[1], G.Data4[2], G.Data4[3], G.Data4[4], G.Data4[5], G.Data4[6], G.Data4[7]));
}
unsigned long long Ipv4Ours() { return ParseIpv4Text(u"192.168.0.1", &Ipv4); }
unsigned long long Ipv4Peer() {
  return static_cast<unsigned long long>(inet_pton(AF_INET, "192.168.0.1", PeerAddress));
}
unsigned long long Ipv6Ours() { return ParseIpv6Text(u"1:2:3:4:5:6:7:8", &Ipv6); }
unsigned long long Ipv6Peer() {
  return static_cast<unsigned long long>(inet_pton(AF_INET6, "1:2:3:4:5:6:7:8", PeerAddress));
}
unsigned long long NumberOurs() { return ParseNumber(u"0x1F"); }
unsigned long long NumberPeer() { return std::strtoull("0x1F", nullptr, 0); }

// The harness alone: the call through the pointer and the collection toggles,
// which the script subtracts from both sides.
unsigned long long Nothing() { return 0; }

struct Pair {
  const char *Name;
  unsigned long long (*Ours)();
  unsigned long long (*Peer)();
};

const Pair Pairs[] = {
    {"guid", GuidOurs, GuidPeer},
    {"ipv4", Ipv4Ours, Ipv4Peer},
    {"ipv6", Ipv6Ours, Ipv6Peer},
    {"number", NumberOurs, NumberPeer},
    {"empty", Nothing, Nothing},
};

}  // namespace

int main(int Argc, char **Argv) {
  if (Argc != 3 || (std::strcmp(Argv[2], "ours") != 0 && std::strcmp(Argv[2], "peer") != 0)) {
    std::fprintf(stderr, "usage: text_count guid|ipv4|ipv6|number|empty ours|peer\n");
    return 2;
  }
  const bool Ours = std::strcmp(Argv[2], "ours") == 0;
  unsigned long long (*Routine)() = nullptr;
  for (const Pair &P : Pairs) {
    if (std::strcmp(P.Name, Argv[1]) == 0) {
      Routine = Ours ? P.Ours : P.Peer;
    }
  }
  if (Routine == nullptr) {
    std::fprintf(stderr, "text_count: unknown name '%s' (guid, ipv4, ipv6, number, empty)\n",
                 Argv[1]);
    return 2;
  }
  unsigned long long Result = 0;
  for (int Warm = 0; Warm < 2; Warm++) {
    Result = Routine();
  }
  COUNT_TOGGLE();
  Result = Routine();
  COUNT_TOGGLE();
  std::printf("result %llu\n", Result);
  return 0;
}
