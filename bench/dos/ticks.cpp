// TICKS file: writes the BIOS tick count (0040h:006Ch, 18.2 a second) and
// the processor's time-stamp counter (high word, low word) into file as
// decimal text, so that a batch file can stamp the emulated time before and
// after the work it measures. The time-stamp counter needs a Pentium: under
// DOSBox it counts emulated cycles, so it measures what the tick count does
// with a finer grain. Ends with code 1 when the file cannot be written.
#include "timing.h"

void program_entry() {
  u32 ticks = tick_count();
  Cycles cycles = cycle_count();
  char path[80];
  u16 handle = 0;
  if (!first_word(path, sizeof path) || create_file(path, &handle) != 0)
    dos_exit(1);
  char text[40];
  u16 n = put_decimal(ticks, text);
  text[n++] = ' ';
  n = static_cast<u16>(n + put_decimal(cycles.high, text + n));
  text[n++] = ' ';
  n = static_cast<u16>(n + put_decimal(cycles.low, text + n));
  text[n++] = '\r';
  text[n++] = '\n';
  u16 count = 0;
  bool written = dos_write(handle, text, n, &count) == 0 && count == n;
  if (dos_close(handle) != 0 || !written)
    dos_exit(1);
  dos_exit(0);
}
