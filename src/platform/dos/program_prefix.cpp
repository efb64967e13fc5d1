// The program segment prefix and the environment block it points to.
#include "platform/pc.h"

#include "platform/dos/far_memory.h"

const u8 *command_tail() {
  // In a .COM the PSP is at offset 0 of the program's own segment.
  return reinterpret_cast<const u8 *>(std::uintptr_t{0x81});
}

u8 environment_byte(u16 i) {
  if (i >= 0x8000)
    return 0;
  // PSP:2Ch holds the environment's segment.
  return far_byte(far_word(program_segment(), 0x2C), i);
}
