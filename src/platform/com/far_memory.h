// Memory outside the program's own segment: display memory, the BIOS data
// area, the BIOS model byte, the environment block. FS carries the segment,
// since the compiled code relies on DS = ES = SS and never touches FS.
#pragma once

#include "platform/pc.h"

inline constexpr u16 bios_data_segment = 0x0040;

inline u8 far_byte(u16 segment, u16 offset) {
  u8 b;
  asm volatile("movw %1, %%fs\n\t"
               "movb %%fs:(%%di), %0"
               : "=q"(b)
               : "r"(segment), "D"(offset));
  return b;
}

inline u16 far_word(u16 segment, u16 offset) {
  u16 w;
  asm volatile("movw %1, %%fs\n\t"
               "movw %%fs:(%%di), %0"
               : "=r"(w)
               : "r"(segment), "D"(offset));
  return w;
}

inline void far_put_word(u16 segment, u16 offset, u16 w) {
  asm volatile("movw %0, %%fs\n\t"
               "movw %2, %%fs:(%%di)"
               :
               : "r"(segment), "D"(offset), "r"(w)
               : "memory");
}

// A .COM runs with every segment register at its program segment prefix.
inline u16 program_segment() {
  u16 s;
  asm("movw %%ds, %0" : "=r"(s));
  return s;
}

// A near pointer's offset in the program's segment.
inline u16 near_offset(const void *p) {
  return static_cast<u16>(reinterpret_cast<std::uintptr_t>(p));
}
