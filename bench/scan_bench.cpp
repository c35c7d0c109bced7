// The text scanners against the host C library's parsers on the texts that
// device path parameters carry. Ours read CHAR16 text, the peers char text.
#include <arpa/inet.h>

#include <cstdlib>

#include "bench/bench_support.h"
#include "text/scan.h"

#if HAVE_LIBUUID
#include <uuid/uuid.h>
#endif

namespace {

// Address is deduced from the parser's output parameter, so one loop serves both the IPv4 and the
// IPv6 parser.
template <class Address>
void IpOurs(benchmark::State &State, EFI_STATUS (*Parse)(const CHAR16 *, Address *), const CHAR16 *Text) {
  Address Out;
  for (auto _ : State) {
    Opaque(Text);
    Keep(Parse(Text, &Out));
    Clobber();
  }
}

void IpPeer(benchmark::State &State, int Family, const char *Text) {
  // Sized for the larger result: inet_pton writes 4 bytes for AF_INET and 16 for AF_INET6.
  unsigned char Out[16];
  for (auto _ : State) {
    Opaque(Text);
    Keep(inet_pton(Family, Text, Out));
    Clobber();
  }
}

void Ipv4Ours(benchmark::State &State) { IpOurs(State, ParseIpv4Text, u"192.168.0.1"); }
void Ipv4Peer(benchmark::State &State) { IpPeer(State, AF_INET, "192.168.0.1"); }
// The "::" has to be expanded to five zero groups here, as only three of the eight are written
// out; the full form below has no gap to fill.
void Ipv6ShortOurs(benchmark::State &State) { IpOurs(State, ParseIpv6Text, u"fe80::1:2"); }
void Ipv6ShortPeer(benchmark::State &State) { IpPeer(State, AF_INET6, "fe80::1:2"); }
void Ipv6FullOurs(benchmark::State &State) { IpOurs(State, ParseIpv6Text, u"1:2:3:4:5:6:7:8"); }
void Ipv6FullPeer(benchmark::State &State) { IpPeer(State, AF_INET6, "1:2:3:4:5:6:7:8"); }

void GuidOurs(benchmark::State &State) {
  // The same 36 characters as in GuidPeer, so the two sides differ in parser and character width,
  // not in text.
  const CHAR16 *Text = u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  EFI_GUID Guid;
  for (auto _ : State) {
    Opaque(Text);
    Keep(ParseGuidText(Text, &Guid));
    Clobber();
  }
}

#if HAVE_LIBUUID
void GuidPeer(benchmark::State &State) {
  const char *Text = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  uuid_t Uuid;
  for (auto _ : State) {
    Opaque(Text);
    Keep(uuid_parse(Text, Uuid));
    Clobber();
  }
}
#else
// Gives the name GuidPeer a meaning in a build without libuuid too, so the BENCH_PAIR line for the
// GUID needs no #if of its own.
constexpr void (*GuidPeer)(benchmark::State &) = nullptr;
#endif

void NumberOurs(benchmark::State &State) {
  const CHAR16 *Text = u"0x1F";
  for (auto _ : State) {
    Opaque(Text);
    Keep(ParseNumber(Text));
    Clobber();
  }
}

void NumberPeer(benchmark::State &State) {
  const char *Text = "0x1F";
  for (auto _ : State) {
    Opaque(Text);
    // Base 0 lets strtoull take the base from the prefix: 0x1F is read as hex and gives 31.
    Keep(std::strtoull(Text, nullptr, 0));
    Clobber();
  }
}

}  // namespace

BENCH_PAIR(Scan_Ipv4, "Scan/Ipv4/192.168.0.1", Ipv4Ours, Ipv4Peer);
BENCH_PAIR(Scan_Ipv6Short, "Scan/Ipv6/fe80::1:2", Ipv6ShortOurs, Ipv6ShortPeer);
BENCH_PAIR(Scan_Ipv6Full, "Scan/Ipv6/1:2:3:4:5:6:7:8", Ipv6FullOurs, Ipv6FullPeer);
BENCH_PAIR(Scan_Guid, "Scan/Guid", GuidOurs, GuidPeer);
BENCH_PAIR(Scan_Number, "Scan/Number/0x1F", NumberOurs, NumberPeer);
// Each goal repeats the identifier and label of a pair above; the short IPv6 pair and the GUID
// pair have none.
BENCH_GOAL(Scan_Ipv4, "Scan/Ipv4/192.168.0.1", 0.4);
BENCH_GOAL(Scan_Ipv6Full, "Scan/Ipv6/1:2:3:4:5:6:7:8", 0.5);
BENCH_GOAL(Scan_Number, "Scan/Number/0x1F", 0.5);
