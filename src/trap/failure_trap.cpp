#include "trap/failure_trap.h"

void *trap_buffer[5];
bool trap_armed;

namespace {

FatalEnding ending;
bool diagnosing;

// Below this many bytes of stack the program stops before it runs out.
constexpr u16 stack_margin = 256;

} // namespace

void fail() {
  if (trap_armed) {
    trap_armed = false;
    __builtin_longjmp(trap_buffer, 1);
  }
  fatal(Fatal::untrapped_failure);
}

void fail_at(RunStep step, u16 code) {
  note_step(step, nullptr, 0, code);
  fail();
}

void fatal(Fatal which) {
  trap_armed = false;
  if (diagnosing)
    which = Fatal::during_diagnostic;
  diagnosing = true;
  ending(which);
  __builtin_unreachable();
}

void check_stack() {
  if (!diagnosing && stack_room() < stack_margin)
    fatal(Fatal::out_of_stack);
}

void start_trap(FatalEnding run_ending) {
  ending = run_ending;
  trap_armed = false;
  diagnosing = false;
}
