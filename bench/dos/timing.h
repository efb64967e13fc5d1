// What the timing programs share: the BIOS tick count and decimal text.
#pragma once

#include "tool.h"

// The timer interrupt updates the count's two words one after the other, so
// they are read with interrupts off.
inline u32 tick_count() {
  asm volatile("cli");
  u32 low = far_word(bios_data_segment, 0x6C);
  u32 high = far_word(bios_data_segment, 0x6E);
  asm volatile("sti");
  return high << 16 | low;
}

// Writes n as decimal digits at out; returns how many.
inline u16 put_decimal(u32 n, char *out) {
  char digits[10];
  u16 count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (u16 i = 0; i < count; ++i)
    out[i] = digits[count - 1 - i];
  return count;
}
