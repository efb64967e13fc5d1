#include "run/failure.h"

#include "catalogue/line_input.h"
#include "console/console.h"
#include "run/ending.h"
#include "text/text.h"

void *trap_buffer[5];
bool trap_armed;

namespace {

// A failure while a diagnostic is being written ends the run without more
// output, so a failing device cannot loop.
bool diagnosing;

// Below this many bytes of stack the program stops before it runs out.
constexpr u16 stack_margin = 256;

Text message_of(Fatal which) {
  switch (which) {
  case Fatal::out_of_stack:
    return "Out of stack space"_t;
  case Fatal::string_space_corrupt:
    return "String space corrupt"_t;
  case Fatal::memory_arena_damaged:
    return "DOS memory-arena error"_t;
  case Fatal::memory_refused:
    return "Far heap corrupt"_t;
  case Fatal::untrapped_failure:
    break;
  }
  return "Operation failed while ending the run"_t;
}

} // namespace

void fail() {
  if (trap_armed) {
    trap_armed = false;
    __builtin_longjmp(trap_buffer, 1);
  }
  fatal(Fatal::untrapped_failure);
}

void fatal(Fatal which) {
  trap_armed = false;
  if (diagnosing)
    leave_program(exit_failed);
  diagnosing = true;
  write_blank_line();
  write_line(message_of(which));
  write_line("Hit any key to return to system"_t);
  close_all_inputs();
  leave_program(exit_failed);
}

void check_stack() {
  if (!diagnosing && stack_room() < stack_margin)
    fatal(Fatal::out_of_stack);
}

void start_failure_handling() {
  trap_armed = false;
  diagnosing = false;
}
