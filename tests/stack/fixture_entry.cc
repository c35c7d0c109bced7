// Stack fixture: an entry point whose set-up holds a frame over the limit.
extern "C" __attribute__((noinline)) int FixtureSetUp(int Seed) {
  volatile char Buffer[7000];
  Buffer[Seed] = 1;
  return Buffer[Seed / 2];
}
extern "C" int NotifierEntry(int Seed) { return FixtureSetUp(Seed) + 1; }
