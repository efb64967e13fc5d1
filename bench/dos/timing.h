// What the timing programs share: the BIOS tick count, the time-stamp
// counter and decimal text.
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

// The processor's time-stamp counter (a Pentium's), low and high word.
// Under DOSBox it follows emulated time at the fixed cycle rate, so that it
// counts emulated cycles.
struct Cycles {
  u32 low, high;
};
inline Cycles cycle_count() {
  Cycles c;
  asm volatile("rdtsc" : "=a"(c.low), "=d"(c.high));
  return c;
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
