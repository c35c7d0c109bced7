#include "notifier/guid.h"

INTN EFIAPI CompareGuidBytes(const VOID *A, const VOID *B) {
  return GuidHalfAt(A, 0) == GuidHalfAt(B, 0) && GuidHalfAt(A, 8) == GuidHalfAt(B, 8) ? 0 : 1;
}
