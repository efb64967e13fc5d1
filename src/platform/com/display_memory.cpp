// Cells written straight into display memory, ES at the display segment.
#include "platform/pc.h"

void write_display_cells(u16 segment, u16 offset, const u8 *chars, u16 count,
                         u8 attr, bool wait_retrace) {
  if (count == 0)
    return;
  u16 ax = static_cast<u16>(attr << 8);
  if (wait_retrace) {
    // A CGA shows snow when display memory is written outside a retrace:
    // each cell waits for the next horizontal retrace (status port 3DAh
    // bit 0 clear, then set); once a vertical retrace (bit 3) is seen there
    // is time enough for all the rest.
    asm volatile("pushw %%es\n\t"
                 "movw %[seg], %%es\n\t"
                 "movw $0x3DA, %%dx\n"
                 "1:\n\t"
                 "cli\n"
                 "2:\n\t"
                 "inb %%dx, %%al\n\t"
                 "testb $8, %%al\n\t"
                 "jnz 4f\n\t"
                 "testb $1, %%al\n\t"
                 "jnz 2b\n"
                 "3:\n\t"
                 "inb %%dx, %%al\n\t"
                 "testb $8, %%al\n\t"
                 "jnz 4f\n\t"
                 "testb $1, %%al\n\t"
                 "jz 3b\n\t"
                 "lodsb\n\t"
                 "stosw\n\t"
                 "sti\n\t"
                 "loop 1b\n\t"
                 "jmp 6f\n"
                 "4:\n\t"
                 "sti\n"
                 "5:\n\t"
                 "lodsb\n\t"
                 "stosw\n\t"
                 "loop 5b\n"
                 "6:\n\t"
                 "popw %%es"
                 : "+a"(ax), "+S"(chars), "+D"(offset), "+c"(count)
                 : [seg] "r"(segment)
                 : "edx", "cc", "memory");
    return;
  }
  asm volatile("pushw %%es\n\t"
               "movw %[seg], %%es\n"
               "1:\n\t"
               "lodsb\n\t"
               "stosw\n\t"
               "loop 1b\n\t"
               "popw %%es"
               : "+a"(ax), "+S"(chars), "+D"(offset), "+c"(count)
               : [seg] "r"(segment)
               : "cc", "memory");
}
