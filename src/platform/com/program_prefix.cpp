// The program segment prefix and the environment block it points to.
#include "platform/pc.h"

#include "base/dos_records.h"
#include "platform/com/far_memory.h"

const u8 *command_tail() {
  // In a .COM the PSP is at offset 0 of the program's own segment.
  return reinterpret_cast<const u8 *>(
      std::uintptr_t{offsetof(ProgramSegmentPrefix, tail)});
}

u8 environment_byte(u16 i) {
  if (i >= 0x8000)
    return 0;
  u16 environment =
      far_word(program_segment(), offsetof(ProgramSegmentPrefix, environment));
  return far_byte(environment, i);
}
