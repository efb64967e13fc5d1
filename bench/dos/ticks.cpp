// TICKS file: writes the BIOS tick count (0040h:006Ch, 18.2 a second) into
// file as decimal text, so that a batch file can stamp the emulated time
// before and after the work it measures. Ends with code 1 when the file
// cannot be written.
#include "timing.h"

void program_entry() {
  u32 ticks = tick_count();
  char path[80];
  u16 handle = 0;
  if (!first_word(path, sizeof path) || create_file(path, &handle) != 0)
    dos_exit(1);
  char text[12];
  u16 n = put_decimal(ticks, text);
  text[n++] = '\r';
  text[n++] = '\n';
  u16 count = 0;
  bool written = dos_write(handle, text, n, &count) == 0 && count == n;
  if (dos_close(handle) != 0 || !written)
    dos_exit(1);
  dos_exit(0);
}
