// TICKS file: writes the BIOS tick count (0040h:006Ch, 18.2 a second) into
// file as decimal text, so that a batch file can stamp the emulated time
// before and after the work it measures. Ends with code 1 when the file
// cannot be written.
#include "tool.h"

namespace {

// The timer interrupt updates the count's two words one after the other, so
// they are read with interrupts off.
u32 tick_count() {
  asm volatile("cli");
  u32 low = far_word(bios_data_segment, 0x6C);
  u32 high = far_word(bios_data_segment, 0x6E);
  asm volatile("sti");
  return high << 16 | low;
}

u16 decimal(u32 n, char *out) {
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

} // namespace

void program_entry() {
  u32 ticks = tick_count();
  char path[80];
  u16 handle = 0;
  if (!first_word(path, sizeof path) || create_file(path, &handle) != 0)
    dos_exit(1);
  char text[12];
  u16 n = decimal(ticks, text);
  text[n++] = '\r';
  text[n++] = '\n';
  u16 count = 0;
  bool written = dos_write(handle, text, n, &count) == 0 && count == n;
  if (dos_close(handle) != 0 || !written)
    dos_exit(1);
  dos_exit(0);
}
