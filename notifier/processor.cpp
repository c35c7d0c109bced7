/*
 * Wraps single x86-64 instructions in inline assembly; the routines share no state.
 */
#include "notifier/processor.h"

void WriteBackInvalidateCaches() { __asm__ __volatile__("wbinvd" ::: "memory"); }

UINT32 ReadCpuidSubLeaf(UINT32 Leaf, UINT32 SubLeaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx,
                        UINT32 *Edx) {
  UINT32 A;
  UINT32 B;
  UINT32 C;
  UINT32 D;
  // CPUID overwrites all four registers whichever results the caller wants, so they land in locals
  // first and the null checks follow. ECX is loaded because some leaves select their answer by it.
  __asm__ __volatile__("cpuid" : "=a"(A), "=b"(B), "=c"(C), "=d"(D) : "a"(Leaf), "c"(SubLeaf));
  if (Eax != nullptr) {
    *Eax = A;
  }
  if (Ebx != nullptr) {
    *Ebx = B;
  }
  if (Ecx != nullptr) {
    *Ecx = C;
  }
  if (Edx != nullptr) {
    *Edx = D;
  }
  return Leaf;
}

UINT32 ReadCpuid(UINT32 Leaf, UINT32 *Eax, UINT32 *Ebx, UINT32 *Ecx, UINT32 *Edx) {
  return ReadCpuidSubLeaf(Leaf, 0, Eax, Ebx, Ecx, Edx);
}

// The memory clobber keeps the compiler from moving memory accesses across the interrupt switch.
void EnableInterrupts() { __asm__ __volatile__("sti" ::: "memory"); }

void DisableInterrupts() { __asm__ __volatile__("cli" ::: "memory"); }

UINTN ReadFlags() {
  UINTN Flags;
  __asm__ __volatile__("pushfq\n\tpopq %0" : "=r"(Flags));
  return Flags;
}

UINT64 ReadTimeStampCounter() {
  UINT32 Low;
  UINT32 High;
  __asm__ __volatile__("rdtsc" : "=a"(Low), "=d"(High));
  // High 1 and Low 2 give 0x100000002.
  return (static_cast<UINT64>(High) << 32) | Low;
}
