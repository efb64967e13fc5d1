// SCRTIME rounds: writes rounds screens of 23 full-width lines with the
// program's line writer, first lines that go into display memory as one
// block, then the same lines with a 01h at the front, which sends them
// character by character; the emulated cycles of each (the time-stamp
// counter, which needs a Pentium) go to C:\SCRTIME.TXT as
// "block <cycles> <lines>" and "character <cycles> <lines>".
#include "console/console.h"
#include "console/screen.h"
#include "run/ending.h"
#include "run/failure.h"
#include "text/text.h"
#include "timing.h"

namespace {

constexpr u8 line_length = 80;
constexpr u8 lines_per_screen = 23;

u8 line[line_length];

u16 rounds_asked() {
  char word[8];
  if (!first_word(word, sizeof word))
    return 20;
  u16 n = 0;
  for (char *p = word; *p >= '0' && *p <= '9'; ++p)
    n = static_cast<u16>(n * 10 + (*p - '0'));
  return n == 0 ? u16{20} : n;
}

// The model's row goes back to 1 instead of a clear, so that only the
// lines are timed and none of them scrolls.
u32 cycles_for_screens(u16 rounds) {
  Text t{line, line_length};
  u32 start = cycle_count().low;
  for (u16 r = 0; r < rounds; ++r) {
    screen.row = 1;
    for (u8 i = 0; i < lines_per_screen; ++i)
      write_line(t);
  }
  return cycle_count().low - start;
}

u16 put_result(char *out, const char *name, u32 cycles, u32 lines) {
  u16 n = 0;
  while (*name)
    out[n++] = *name++;
  out[n++] = ' ';
  n = static_cast<u16>(n + put_decimal(cycles, out + n));
  out[n++] = ' ';
  n = static_cast<u16>(n + put_decimal(lines, out + n));
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

} // namespace

void program_entry() {
  start_failure_handling();
  start_string_space();
  start_console();
  clear_screen();
  u16 rounds = rounds_asked();
  for (u8 i = 0; i < line_length; ++i)
    line[i] = static_cast<u8>('A' + i % 26);
  u32 block = cycles_for_screens(rounds);
  line[0] = 0x01;
  u32 character = cycles_for_screens(rounds);
  u32 lines = u32{rounds} * lines_per_screen;
  char text[64];
  u16 n = put_result(text, "block", block, lines);
  n = static_cast<u16>(n + put_result(text + n, "character", character, lines));
  u16 handle = 0, count = 0;
  if (create_file("C:\\SCRTIME.TXT", &handle) != 0 ||
      dos_write(handle, text, n, &count) != 0 || dos_close(handle) != 0)
    leave_program(1);
  leave_program(0);
}
