// Stack fixture: a format engine whose directives call a special conversion.
extern "C" int FixtureConversion(int);
extern "C" __attribute__((noinline)) int FixtureEngine(int Seed) {
  return Seed > 0 ? FixtureConversion(Seed - 1) : 0;
}
