// The program's memory block and its stack.
#include "platform/pc.h"

#include "base/dos_records.h"
#include "platform/com/far_memory.h"

// From the linker script: the lowest byte the stack may reach.
extern "C" u8 stack_bottom[];

namespace {

// The block's size as last set; 0 until first asked, since DOS fixed it
// before the program started.
u16 block_paragraphs;

} // namespace

u16 program_paragraphs() {
  if (block_paragraphs == 0)
    block_paragraphs =
        static_cast<u16>(far_word(program_segment(),
                                  offsetof(ProgramSegmentPrefix, memory_end)) -
                         program_segment());
  return block_paragraphs;
}

u16 paragraphs_through(const void *end) {
  // Offsets in a .COM count from the program segment prefix.
  return static_cast<u16>((reinterpret_cast<std::uintptr_t>(end) + 15) >> 4);
}

const void *end_of_block(u16 paragraphs) {
  // The block starts at the program segment prefix, offset 0.
  return reinterpret_cast<const void *>(std::uintptr_t{paragraphs} * 16);
}

u16 dos_resize_program(u16 paragraphs, u16 *largest) {
  // 4Ah: ES the block (the PSP), BX the new size; CF, AX and in BX the
  // largest size possible on refusal.
  u16 ax = 0x4A00;
  u16 bx = paragraphs;
  bool failed;
  asm volatile("pushw %%es\n\t"
               "pushw %%ds\n\t"
               "popw %%es\n\t"
               "int $0x21\n\t"
               "popw %%es"
               : "+a"(ax), "+b"(bx), "=@ccc"(failed)
               :
               : "memory");
  if (failed) {
    *largest = bx;
    return ax;
  }
  block_paragraphs = paragraphs;
  return 0;
}

u16 stack_room() {
  u16 sp;
  asm volatile("movw %%sp, %0" : "=r"(sp));
  return static_cast<u16>(sp - near_offset(stack_bottom));
}
