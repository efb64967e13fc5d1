#include "run/command_line.h"

#include "platform/host_notices.h"
#include "text/dos_names.h"
#include "trap/failure_trap.h"

namespace {
constexpr u16 tail_size = 127;
}

Text read_command_text() {
  const u8 *tail = command_tail();
  u16 i = 0;
  while (i < tail_size && tail[i] == ' ')
    ++i;
  u8 bytes[tail_size];
  u16 n = 0;
  for (; i < tail_size && tail[i] != '\r' && tail[i] != 0; ++i)
    bytes[n++] = upper_case(tail[i]);
  Text text = open_text();
  append_bytes(&text, bytes, n);
  return text;
}

CommandLine split_command_text(Text command_text) {
  i32 p = find(command_text, " "_t);
  if (p == 0) {
    note_step(RunStep::command_line, command_text.bytes, command_text.length,
              0);
    fail();
  }
  return CommandLine{left_part(command_text, p - 1),
                     right_part(command_text, command_text.length - p)};
}
