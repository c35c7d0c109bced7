// Stack fixture: a special conversion that renders through the format engine
// again, the one recursion the analysis accepts.
extern "C" int FixtureEngine(int);
extern "C" __attribute__((noinline)) int FixtureConversion(int Seed) { return FixtureEngine(Seed) + 2; }
