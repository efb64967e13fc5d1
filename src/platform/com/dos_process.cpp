// INT 21h: starting the command interpreter, and ending the program.
#include "platform/pc.h"

#include "platform/com/far_memory.h"

// Real MS-DOS gives back only CS:IP from load-and-execute, so the frame the
// program needs lives where CS reaches it.
asm(R"(
        .pushsection .bss.exec_frame, "aw", @nobits
        .p2align 2
exec_saved_esp: .skip 4
exec_saved_ebp: .skip 4
exec_saved_ss:  .skip 2
exec_saved_ds:  .skip 2
exec_saved_es:  .skip 2
        .popsection
)");

namespace {

// The 4B00h parameter block: environment segment (0: a copy of ours), then
// far pointers (offset, segment) to the tail and the two FCBs.
struct ExecBlock {
  u16 environment;
  u16 tail_offset, tail_segment;
  u16 fcb1_offset, fcb1_segment;
  u16 fcb2_offset, fcb2_segment;
};

} // namespace

u8 dos_parse_file_name(const char *text, u8 options, u8 *fcb,
                       const char **rest) {
  // 29h: AL options, DS:SI the text, ES:DI the FCB; AL the result and SI
  // the first byte not parsed.
  u16 ax = static_cast<u16>(0x2900 | options);
  const char *si = text;
  u8 *di = fcb;
  asm volatile("pushw %%es\n\t"
               "pushw %%ds\n\t"
               "popw %%es\n\t"
               "int $0x21\n\t"
               "popw %%es"
               : "+a"(ax), "+S"(si), "+D"(di)
               :
               : "memory", "cc");
  *rest = si;
  return static_cast<u8>(ax);
}

// Never inlined: the call takes every register, and a caller that keeps a
// frame or base pointer (one with __builtin_setjmp) would leave the
// compiler too few for it.
[[gnu::noinline]] u16 dos_load_and_execute(const char *path, const u8 *tail,
                                           const u8 *fcb1, const u8 *fcb2) {
  // 4B00h: DS:DX the path, ES:BX the parameter block; CF and AX on refusal.
  // Every register but CS:IP may come back destroyed.
  u16 segment = program_segment();
  ExecBlock block{0,       near_offset(tail), segment, near_offset(fcb1),
                  segment, near_offset(fcb2), segment};
  u16 ax = 0x4B00;
  const char *dx = path;
  ExecBlock *bx = &block;
  bool failed;
  asm volatile("movl %%esp, %%cs:exec_saved_esp\n\t"
               "movl %%ebp, %%cs:exec_saved_ebp\n\t"
               "movw %%ss, %%cs:exec_saved_ss\n\t"
               "movw %%ds, %%cs:exec_saved_ds\n\t"
               "movw %%es, %%cs:exec_saved_es\n\t"
               "int $0x21\n\t"
               "movw %%cs:exec_saved_ss, %%ss\n\t"
               "movl %%cs:exec_saved_esp, %%esp\n\t"
               "movl %%cs:exec_saved_ebp, %%ebp\n\t"
               "movw %%cs:exec_saved_ds, %%ds\n\t"
               "movw %%cs:exec_saved_es, %%es\n\t"
               "cld"
               : "+a"(ax), "+d"(dx), "+b"(bx), "=@ccc"(failed)
               :
               : "ecx", "esi", "edi", "memory");
  return failed ? ax : 0;
}

void dos_exit(u8 code) {
  // 4Ch: AL the exit code.
  asm volatile("int $0x21" : : "a"(static_cast<u16>(0x4C00 | code)));
  __builtin_unreachable();
}

void dos_end_without_code() {
  // INT 20h: needs CS at the PSP, which a .COM always has.
  asm volatile("int $0x20");
  __builtin_unreachable();
}
