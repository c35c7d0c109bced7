// SaveJumpContext / ResumeJumpContext: the two returns, the stored layout and
// the restored register state.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "notifier/jump_context.h"

// ---- A register-level probe, in assembly --------------------------------------
//
// JumpProbe(Context, Dump) (Microsoft x64: RCX, RDX) loads known values into
// every callee-saved register, MXCSR and XMM6-15, calls SaveJumpContext on
// Context, and on the first return clobbers all of them (and moves RSP) before
// resuming with JumpProbeResumeValue. On the second return it writes RAX, the
// callee-saved registers, RSP, MXCSR and XMM6-15 to Dump, restores the caller's
// state and returns. JumpProbeResumePoint is the address right after the call;
// JumpProbeFirstRsp the RSP seen there on the first return.

extern "C" {
// Declared extern first so that the const definitions below have external
// linkage: the probe reads them by symbol.
extern const UINT64 JumpProbeKnownGpr[8];
extern const UINT64 JumpProbeKnownXmm[20];
extern const UINT32 JumpProbeKnownMxcsr;
extern const UINT32 JumpProbeClobberMxcsr;
extern const UINT64 JumpProbeResumeValue;

const UINT64 JumpProbeKnownGpr[8] = {
    0xB1B1000000000001ULL,  // RBX
    0xB2B2000000000002ULL,  // RBP
    0xB3B3000000000003ULL,  // RDI
    0xB4B4000000000004ULL,  // RSI
    0xB5B5000000000005ULL,  // R12
    0xB6B6000000000006ULL,  // R13
    0xB7B7000000000007ULL,  // R14
    0xB8B8000000000008ULL,  // R15
};
// XMM6 to XMM15, low quadword first.
const UINT64 JumpProbeKnownXmm[20] = {
    0x6C6C000000000006ULL, 0x4848000000000006ULL, 0x6C6C000000000007ULL, 0x4848000000000007ULL,
    0x6C6C000000000008ULL, 0x4848000000000008ULL, 0x6C6C000000000009ULL, 0x4848000000000009ULL,
    0x6C6C00000000000AULL, 0x484800000000000AULL, 0x6C6C00000000000BULL, 0x484800000000000BULL,
    0x6C6C00000000000CULL, 0x484800000000000CULL, 0x6C6C00000000000DULL, 0x484800000000000DULL,
    0x6C6C00000000000EULL, 0x484800000000000EULL, 0x6C6C00000000000FULL, 0x484800000000000FULL,
};
// Round toward zero, all exceptions masked; the clobber value is the reset default.
const UINT32 JumpProbeKnownMxcsr = 0x7F80;
const UINT32 JumpProbeClobberMxcsr = 0x1F80;
const UINT64 JumpProbeResumeValue = 0x5A5A5A5A12345678ULL;
UINT64 JumpProbeFirstRsp;
UINT64 JumpProbeContextSlot;
UINT64 JumpProbeDumpSlot;
extern const UINT8 JumpProbeResumePoint[];

EFIAPI void JumpProbe(VOID *Context, VOID *Dump);
}

// Dump layout written by JumpProbe.
struct ProbeDump {
  UINT64 Rax;
  UINT64 Gpr[8];  // RBX RBP RDI RSI R12 R13 R14 R15
  UINT64 Rsp;
  UINT64 Mxcsr;  // low 32 bits
  UINT8 Xmm[10][16];
};

asm(R"(
  .text
  .globl JumpProbe
  .type JumpProbe, @function
  .p2align 4
JumpProbe:
  pushq %rbx
  pushq %rbp
  pushq %rdi
  pushq %rsi
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  # 32 home bytes, XMM6-15 at 32, MXCSR at 192; RSP ends 16-byte aligned.
  subq $200, %rsp
  movdqu %xmm6, 32(%rsp)
  movdqu %xmm7, 48(%rsp)
  movdqu %xmm8, 64(%rsp)
  movdqu %xmm9, 80(%rsp)
  movdqu %xmm10, 96(%rsp)
  movdqu %xmm11, 112(%rsp)
  movdqu %xmm12, 128(%rsp)
  movdqu %xmm13, 144(%rsp)
  movdqu %xmm14, 160(%rsp)
  movdqu %xmm15, 176(%rsp)
  stmxcsr 192(%rsp)
  movq %rcx, JumpProbeContextSlot(%rip)
  movq %rdx, JumpProbeDumpSlot(%rip)

  leaq JumpProbeKnownGpr(%rip), %rax
  movq 0(%rax), %rbx
  movq 8(%rax), %rbp
  movq 16(%rax), %rdi
  movq 24(%rax), %rsi
  movq 32(%rax), %r12
  movq 40(%rax), %r13
  movq 48(%rax), %r14
  movq 56(%rax), %r15
  leaq JumpProbeKnownXmm(%rip), %rax
  movdqu 0(%rax), %xmm6
  movdqu 16(%rax), %xmm7
  movdqu 32(%rax), %xmm8
  movdqu 48(%rax), %xmm9
  movdqu 64(%rax), %xmm10
  movdqu 80(%rax), %xmm11
  movdqu 96(%rax), %xmm12
  movdqu 112(%rax), %xmm13
  movdqu 128(%rax), %xmm14
  movdqu 144(%rax), %xmm15
  ldmxcsr JumpProbeKnownMxcsr(%rip)

  call SaveJumpContext
  .globl JumpProbeResumePoint
JumpProbeResumePoint:
  testq %rax, %rax
  jnz 2f

  movq %rsp, JumpProbeFirstRsp(%rip)
  movabsq $0xDEADDEADDEADDEAD, %rax
  movq %rax, %rbx
  movq %rax, %rbp
  movq %rax, %rdi
  movq %rax, %rsi
  movq %rax, %r12
  movq %rax, %r13
  movq %rax, %r14
  movq %rax, %r15
  pcmpeqd %xmm6, %xmm6
  pcmpeqd %xmm7, %xmm7
  pcmpeqd %xmm8, %xmm8
  pcmpeqd %xmm9, %xmm9
  pcmpeqd %xmm10, %xmm10
  pcmpeqd %xmm11, %xmm11
  pcmpeqd %xmm12, %xmm12
  pcmpeqd %xmm13, %xmm13
  pcmpeqd %xmm14, %xmm14
  pcmpeqd %xmm15, %xmm15
  ldmxcsr JumpProbeClobberMxcsr(%rip)
  subq $64, %rsp
  movq JumpProbeContextSlot(%rip), %rcx
  movq JumpProbeResumeValue(%rip), %rdx
  call ResumeJumpContext
  ud2

2:
  movq JumpProbeDumpSlot(%rip), %rcx
  movq %rax, 0(%rcx)
  movq %rbx, 8(%rcx)
  movq %rbp, 16(%rcx)
  movq %rdi, 24(%rcx)
  movq %rsi, 32(%rcx)
  movq %r12, 40(%rcx)
  movq %r13, 48(%rcx)
  movq %r14, 56(%rcx)
  movq %r15, 64(%rcx)
  movq %rsp, 72(%rcx)
  stmxcsr 80(%rcx)
  movdqu %xmm6, 88(%rcx)
  movdqu %xmm7, 104(%rcx)
  movdqu %xmm8, 120(%rcx)
  movdqu %xmm9, 136(%rcx)
  movdqu %xmm10, 152(%rcx)
  movdqu %xmm11, 168(%rcx)
  movdqu %xmm12, 184(%rcx)
  movdqu %xmm13, 200(%rcx)
  movdqu %xmm14, 216(%rcx)
  movdqu %xmm15, 232(%rcx)

  movdqu 32(%rsp), %xmm6
  movdqu 48(%rsp), %xmm7
  movdqu 64(%rsp), %xmm8
  movdqu 80(%rsp), %xmm9
  movdqu 96(%rsp), %xmm10
  movdqu 112(%rsp), %xmm11
  movdqu 128(%rsp), %xmm12
  movdqu 144(%rsp), %xmm13
  movdqu 160(%rsp), %xmm14
  movdqu 176(%rsp), %xmm15
  ldmxcsr 192(%rsp)
  addq $200, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rsi
  popq %rdi
  popq %rbp
  popq %rbx
  ret
  .size JumpProbe, . - JumpProbe
  .section .note.GNU-stack, "", @progbits
  .text
)");

namespace {

UINT64 ReadU64At(const UINT8 *Base, std::size_t Offset) {
  UINT64 Value;
  std::memcpy(&Value, Base + Offset, 8);
  return Value;
}

TEST(JumpContextLayout, FieldOffsets) {
  struct Case {
    const char *Field;
    std::size_t Actual;
    std::size_t Expected;
  };
  const Case Cases[] = {
      {"RBX", offsetof(JumpContext, Rbx), 0},     {"RSP", offsetof(JumpContext, Rsp), 8},
      {"RBP", offsetof(JumpContext, Rbp), 16},    {"RDI", offsetof(JumpContext, Rdi), 24},
      {"RSI", offsetof(JumpContext, Rsi), 32},    {"R12", offsetof(JumpContext, R12), 40},
      {"R13", offsetof(JumpContext, R13), 48},    {"R14", offsetof(JumpContext, R14), 56},
      {"R15", offsetof(JumpContext, R15), 64},    {"resume", offsetof(JumpContext, Rip), 72},
      {"MXCSR", offsetof(JumpContext, Mxcsr), 80}, {"XMM6", offsetof(JumpContext, Xmm), 88},
      {"size", sizeof(JumpContext), 248},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Field);
    EXPECT_EQ(C.Actual, C.Expected);
  }
}

TEST(SaveJumpContext, ReturnsZeroThenTheResumedValue) {
  const UINTN Values[] = {1, 0x1234, 0x8000000000000000ULL, ~0ULL};
  for (UINTN Value : Values) {
    SCOPED_TRACE(testing::Message() << std::hex << "value 0x" << Value);
    JumpContext Context;
    volatile int Returns = 0;
    volatile UINTN First = 0xFFFF;
    UINTN Result = SaveJumpContext(&Context);
    Returns = Returns + 1;
    if (Returns == 1) {
      First = Result;
      ResumeJumpContext(&Context, Value);
    }
    EXPECT_EQ(Returns, 2);
    EXPECT_EQ(First, 0u);
    EXPECT_EQ(Result, Value);
  }
}

// Resuming from frames below the saving one unwinds them.
[[gnu::noinline]] int ResumeFromDepth(JumpContext *Context, int Depth) {
  volatile UINT8 Padding[512];
  Padding[0] = static_cast<UINT8>(Depth);
  if (Depth < 0) {
    return 0;  // not reached: depth 0 resumes
  }
  if (Depth == 0) {
    ResumeJumpContext(Context, static_cast<UINTN>(-1));
  }
  return ResumeFromDepth(Context, Depth - 1) + Padding[0];
}

TEST(ResumeJumpContext, UnwindsNestedFrames) {
  JumpContext Context;
  volatile int Returns = 0;
  volatile UINT64 Sentinel = 0x0123456789ABCDEFULL;
  UINTN Result = SaveJumpContext(&Context);
  Returns = Returns + 1;
  if (Returns == 1) {
    ResumeFromDepth(&Context, 8);
  }
  EXPECT_EQ(Result, static_cast<UINTN>(-1));
  EXPECT_EQ(Returns, 2);
  EXPECT_EQ(Sentinel, 0x0123456789ABCDEFULL);
}

// The context is placed at offset 0 and 8 of a 16-byte-aligned buffer, so the
// XMM area is misaligned once and aligned once.
TEST(JumpProbe, StoresTheDocumentedLayoutAndRestoresEveryCalleeSavedRegister) {
  const std::size_t Placements[] = {0, 8};
  for (std::size_t Placement : Placements) {
    SCOPED_TRACE(testing::Message() << "context at buffer offset " << Placement);
    alignas(16) UINT8 Buffer[sizeof(JumpContext) + 32];
    std::memset(Buffer, 0xCC, sizeof Buffer);
    UINT8 *Context = Buffer + Placement;
    ProbeDump Dump;
    std::memset(&Dump, 0, sizeof Dump);
    JumpProbe(Context, &Dump);

    // What SaveJumpContext stored, read at the documented byte offsets.
    const char *Names[8] = {"RBX", "RBP", "RDI", "RSI", "R12", "R13", "R14", "R15"};
    const std::size_t GprOffsets[8] = {0, 16, 24, 32, 40, 48, 56, 64};
    for (int I = 0; I < 8; I++) {
      SCOPED_TRACE(Names[I]);
      EXPECT_EQ(ReadU64At(Context, GprOffsets[I]), JumpProbeKnownGpr[I]);
      EXPECT_EQ(Dump.Gpr[I], JumpProbeKnownGpr[I]) << "restored";
    }
    EXPECT_EQ(ReadU64At(Context, 8), JumpProbeFirstRsp) << "stored RSP";
    EXPECT_EQ(ReadU64At(Context, 72), reinterpret_cast<UINT64>(JumpProbeResumePoint));
    UINT32 StoredMxcsr;
    std::memcpy(&StoredMxcsr, Context + 80, 4);
    EXPECT_EQ(StoredMxcsr, JumpProbeKnownMxcsr);
    // The high half of the MXCSR slot is left as it was.
    EXPECT_EQ(ReadU64At(Context, 80) >> 32, 0xCCCCCCCCULL);
    EXPECT_EQ(std::memcmp(Context + 88, JumpProbeKnownXmm, 160), 0) << "stored XMM6-15";
    EXPECT_EQ(Context[sizeof(JumpContext)], 0xCC) << "nothing written past the context";
    if (Placement > 0) {
      EXPECT_EQ(Buffer[Placement - 1], 0xCC) << "nothing written before the context";
    }

    // The state seen after the second return.
    EXPECT_EQ(Dump.Rax, JumpProbeResumeValue);
    EXPECT_EQ(Dump.Rsp, JumpProbeFirstRsp);
    EXPECT_EQ(static_cast<UINT32>(Dump.Mxcsr), JumpProbeKnownMxcsr);
    EXPECT_EQ(std::memcmp(Dump.Xmm, JumpProbeKnownXmm, 160), 0) << "restored XMM6-15";
  }
}

}  // namespace
