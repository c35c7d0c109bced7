#pragma once

#include "uefi/base.h"

// 0 when the 16 bytes at A equal the 16 bytes at B, non-zero otherwise. Either
// address may be unaligned.
INTN CompareGuidBytes(const VOID *A, const VOID *B);
