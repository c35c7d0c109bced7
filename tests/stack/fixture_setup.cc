// Stack fixture: two SMI handlers whose addresses the set-up hands out, one
// with a frame over the handler limit.
typedef int (*Handler)(int);
extern "C" __attribute__((noinline)) int SmallHandler(int Seed) { return Seed + 1; }
extern "C" __attribute__((noinline)) int LargeHandler(int Seed) {
  volatile char Buffer[512];
  Buffer[Seed] = 1;
  return Buffer[Seed / 2];
}
extern "C" void Register(Handler);
extern "C" void RegisterAll() {
  Register(SmallHandler);
  Register(LargeHandler);
}
