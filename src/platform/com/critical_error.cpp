// The program's answer to DOS critical errors (INT 24h): always "fail", so
// that the DOS call in progress returns error 53h and the program, not DOS,
// decides what happens. DOS 3.0 and later accept that answer.
#include "platform/pc.h"

// Entered by DOS with its own registers; only AL, the answer, may change.
asm(R"(
        .pushsection .text.critical_error_answer, "ax", @progbits
critical_error_answer:
        movb    $3, %al
        iret
        .popsection
)");

namespace {

// The vector found when the handling was taken; segment 0 while not taken.
u16 saved_offset;
u16 saved_segment;

} // namespace

void take_critical_error_handling() {
  if (saved_segment != 0)
    return;
  // 3524h: ES:BX the INT 24h vector. ES is the compiler's, so it is kept.
  u16 ax = 0x3524;
  u16 offset, segment;
  asm volatile("pushw %%es\n\t"
               "int $0x21\n\t"
               "movw %%es, %2\n\t"
               "popw %%es"
               : "+a"(ax), "=b"(offset), "=r"(segment));
  saved_offset = offset;
  saved_segment = segment;
  // 2524h: DS:DX the new INT 24h vector.
  ax = 0x2524;
  asm volatile("movw $critical_error_answer, %%dx\n\t"
               "int $0x21"
               : "+a"(ax)
               :
               : "edx", "memory");
}

void give_back_critical_error_handling() {
  if (saved_segment == 0)
    return;
  // 2524h with DS:DX the saved vector; DS is restored at once.
  u16 ax = 0x2524;
  asm volatile("pushw %%ds\n\t"
               "movw %1, %%ds\n\t"
               "int $0x21\n\t"
               "popw %%ds"
               : "+a"(ax)
               : "r"(saved_segment), "d"(saved_offset)
               : "memory");
  saved_segment = 0;
}
