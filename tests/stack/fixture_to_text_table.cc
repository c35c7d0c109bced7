// Stack fixture: a to-text table whose one entry recurses without bound, and
// one entry that enters the format engine, which a conversion re-enters.
extern "C" int Ping(int);
extern "C" __attribute__((noinline)) int Pong(int Depth) { return Depth == 0 ? 0 : Ping(Depth - 1); }
extern "C" __attribute__((noinline)) int Ping(int Depth) { return Depth == 0 ? 1 : Pong(Depth - 1); }
extern "C" int FixtureEngine(int);
extern "C" __attribute__((noinline)) int Formats(int Seed) { return FixtureEngine(Seed) + 1; }
typedef int (*Entry)(int);
extern "C" const Entry ToTextTable[] = {Ping, Formats, nullptr};
