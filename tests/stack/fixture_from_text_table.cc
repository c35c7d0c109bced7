// Stack fixture: a from-text table with a plain leaf and an entry whose frame
// grows at run time.
extern "C" __attribute__((noinline)) int Leaf(int Seed) { return Seed * 3; }
extern "C" __attribute__((noinline)) int Growing(int Seed) {
  volatile char *Room = static_cast<volatile char *>(__builtin_alloca(Seed));
  Room[0] = 1;
  return Room[0];
}
typedef int (*Entry)(int);
extern "C" const Entry FromTextTable[] = {Leaf, Growing, nullptr};
