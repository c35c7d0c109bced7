#include "notifier/guid.h"

INTN CompareGuidBytes(const VOID *A, const VOID *B) {
  const UINT8 *Left = static_cast<const UINT8 *>(A);
  const UINT8 *Right = static_cast<const UINT8 *>(B);
  for (UINTN Index = 0; Index < 16; Index++) {
    if (Left[Index] != Right[Index]) {
      return 1;
    }
  }
  return 0;
}
