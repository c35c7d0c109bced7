// A non-local return to a live frame, for the entry point's exit path.
//
// SaveJumpContext and ResumeJumpContext are written in assembly and take their
// arguments in RCX and RDX (Microsoft x64) on the host as well as in the image.
#pragma once

#include "uefi/base.h"

// The state that the x64 UEFI calling convention makes callee-saved, plus the
// resume address. The assembly depends on this exact field order (offsets below).
// RFLAGS, the x87 state and the volatile registers are not kept.
struct JumpContext {
  UINT64 Rbx;
  UINT64 Rsp;  // the caller's stack pointer after SaveJumpContext has returned
  UINT64 Rbp;
  UINT64 Rdi;
  UINT64 Rsi;
  UINT64 R12;
  UINT64 R13;
  UINT64 R14;
  UINT64 R15;
  UINT64 Rip;    // where SaveJumpContext returns to
  UINT64 Mxcsr;  // low 32 bits hold MXCSR; the high 32 bits are never written or read
  UINT8 Xmm[10][16];  // XMM6 to XMM15, no alignment required
};
static_assert(__builtin_offsetof(JumpContext, Rbx) == 0, "JumpContext layout");
static_assert(__builtin_offsetof(JumpContext, Rsp) == 8, "JumpContext layout");
static_assert(__builtin_offsetof(JumpContext, R15) == 64, "JumpContext layout");
static_assert(__builtin_offsetof(JumpContext, Rip) == 72, "JumpContext layout");
static_assert(__builtin_offsetof(JumpContext, Mxcsr) == 80, "JumpContext layout");
static_assert(__builtin_offsetof(JumpContext, Xmm) == 88, "JumpContext layout");
static_assert(sizeof(JumpContext) == 248, "JumpContext layout");

extern "C" {

// Fills Context and returns 0. When ResumeJumpContext is later called on the
// same context, this call returns again, with the value given there. The frame
// that called SaveJumpContext must still be live at that point.
EFIAPI __attribute__((returns_twice)) UINTN SaveJumpContext(JumpContext *Context);

// Reloads the saved state and makes SaveJumpContext return Value (non-zero).
[[noreturn]] EFIAPI void ResumeJumpContext(JumpContext *Context, UINTN Value);

// Validation hook that SaveJumpContext runs on its argument before storing
// anything. Accepts every context and changes nothing.
EFIAPI void CheckJumpContext(JumpContext *Context);

}  // extern "C"
