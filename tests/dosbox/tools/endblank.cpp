// ENDBLANK program rest: runs program with the rest of the line and one
// blank more as its command tail, a tail that no batch line can hand over
// (DOSBox's shell trims the blanks at the end of a line). Ends with the
// program's exit code, or 255 when it cannot be started.
#include "tool.h"

extern "C" u8 image_end[];

namespace {

u8 tail[130];
u8 blank_fcb[16] = {0,   ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                    ' ', ' ', ' ', ' ', 0,   0,   0,   0};

u8 child_exit_code() {
  // 4Dh: AL the exit code of the program that ended last.
  u16 ax = 0x4D00;
  asm volatile("int $0x21" : "+a"(ax) : : "dx", "cc");
  return static_cast<u8>(ax);
}

} // namespace

void program_entry() {
  char program[80];
  if (!first_word(program, sizeof program))
    dos_exit(255);
  const u8 *own = command_tail();
  u16 i = 0;
  while (i < 126 && own[i] == ' ')
    ++i;
  while (i < 126 && own[i] != ' ' && own[i] != '\r')
    ++i;
  u16 n = 0;
  while (i < 126 && own[i] != '\r' && n < 125)
    tail[1 + n++] = own[i++];
  tail[1 + n++] = ' ';
  tail[0] = static_cast<u8>(n);
  tail[1 + n] = '\r';
  u16 largest = 0;
  dos_resize_program(paragraphs_through(image_end), &largest);
  if (dos_load_and_execute(program, tail, blank_fcb, blank_fcb) != 0)
    dos_exit(255);
  dos_exit(child_exit_code());
}
