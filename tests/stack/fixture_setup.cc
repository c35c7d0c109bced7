// Stack fixture: SMI handlers whose addresses the set-up hands out, one with a
// frame over the handler limit.
typedef int (*Handler)(int);
extern "C" __attribute__((noinline)) int SmallHandler(int Seed) { return Seed + 1; }
extern "C" __attribute__((noinline)) int LargeHandler(int Seed) {
  volatile char Buffer[512];
  Buffer[Seed] = 1;
  return Buffer[Seed / 2];
}
// A handler whose frame and its tail callee's frame would pass the limit
// together: the jump to the callee leaves after the handler's frame is gone,
// so only the larger of the two counts.
extern "C" __attribute__((noinline)) int TailCallee(int Seed) {
  volatile char Buffer[160];
  Buffer[Seed] = 2;
  return Buffer[Seed / 2];
}
extern "C" __attribute__((noinline)) int TailHandler(int Seed) {
  volatile char Buffer[160];
  Buffer[Seed] = 3;
  [[clang::musttail]] return TailCallee(Buffer[Seed / 3]);
}
extern "C" void Register(Handler);
extern "C" void RegisterAll() {
  Register(SmallHandler);
  Register(LargeHandler);
  Register(TailHandler);
}
