// SaveJumpContext / ResumeJumpContext: a setjmp/longjmp pair for the
// Microsoft x64 convention (argument registers RCX, RDX; RBX, RBP, RDI, RSI,
// R12-R15, XMM6-XMM15 and MXCSR callee-saved). Assembled as ELF for the host
// and as COFF for the image from this one file.
//
// JumpContext offsets (see jump_context.h):
//   0 RBX   8 RSP  16 RBP  24 RDI  32 RSI  40 R12  48 R13  56 R14  64 R15
//  72 resume address  80 MXCSR (low 32 bits)  88 XMM6 ... 232 XMM15

#ifdef __ELF__
#define FUNCTION_BEGIN(Name) .globl Name; .type Name, @function; .p2align 4; Name:
#define FUNCTION_END(Name) .size Name, . - Name
#else
#define FUNCTION_BEGIN(Name) .globl Name; .def Name; .scl 2; .type 32; .endef; .p2align 4; Name:
#define FUNCTION_END(Name)
#endif

  .text

// UINTN SaveJumpContext(JumpContext *Context /* RCX */)
FUNCTION_BEGIN(SaveJumpContext)
  // Run the hook first. 8 (return address) + 40 keeps RSP 16-byte aligned at
  // the call and leaves the 32-byte home area; the context pointer is kept in
  // the slot above it. The hook preserves every callee-saved register, so the
  // values stored below are the caller's.
  subq $40, %rsp
  movq %rcx, 32(%rsp)
  call CheckJumpContext
  movq 32(%rsp), %rcx
  addq $40, %rsp

  movq %rbx, 0(%rcx)
  leaq 8(%rsp), %rax            // the caller's RSP once this call has returned
  movq %rax, 8(%rcx)
  movq %rbp, 16(%rcx)
  movq %rdi, 24(%rcx)
  movq %rsi, 32(%rcx)
  movq %r12, 40(%rcx)
  movq %r13, 48(%rcx)
  movq %r14, 56(%rcx)
  movq %r15, 64(%rcx)
  movq (%rsp), %rax             // the return address is the resume address
  movq %rax, 72(%rcx)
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
  xorl %eax, %eax
  ret
FUNCTION_END(SaveJumpContext)

// void ResumeJumpContext(JumpContext *Context /* RCX */, UINTN Value /* RDX */)
FUNCTION_BEGIN(ResumeJumpContext)
  movq 0(%rcx), %rbx
  movq 8(%rcx), %rsp
  movq 16(%rcx), %rbp
  movq 24(%rcx), %rdi
  movq 32(%rcx), %rsi
  movq 40(%rcx), %r12
  movq 48(%rcx), %r13
  movq 56(%rcx), %r14
  movq 64(%rcx), %r15
  ldmxcsr 80(%rcx)
  movdqu 88(%rcx), %xmm6
  movdqu 104(%rcx), %xmm7
  movdqu 120(%rcx), %xmm8
  movdqu 136(%rcx), %xmm9
  movdqu 152(%rcx), %xmm10
  movdqu 168(%rcx), %xmm11
  movdqu 184(%rcx), %xmm12
  movdqu 200(%rcx), %xmm13
  movdqu 216(%rcx), %xmm14
  movdqu 232(%rcx), %xmm15
  movq %rdx, %rax               // SaveJumpContext's second result
  jmpq *72(%rcx)
FUNCTION_END(ResumeJumpContext)

#ifdef __ELF__
  .section .note.GNU-stack, "", @progbits
#endif
