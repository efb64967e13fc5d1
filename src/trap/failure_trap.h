// The one failure trap, at the bottom of the logic: everything above raises
// failures into it, and it knows nothing of what is above. An operation
// failure jumps straight back to the frame that armed the trap; nothing in
// between may need a destructor. What ending a run takes (the diagnostic
// line, closing the inputs, giving the machine back) is handed in by the
// run before anything can fail.
#pragma once

#include "platform/host_notices.h"
#include "platform/pc.h"

// Raises an operation failure: to the trap while it is armed; once the trap
// is taken, the run ends with the diagnostic of an untrapped failure.
[[noreturn]] void fail();
// Tells the host the step that failed and what it failed with (a DOS error
// code, or the fault of the step's own kind), then raises the failure.
[[noreturn]] void fail_at(RunStep step, u16 code = 0);

// The failures that the trap does not take: each ends the run at once with
// its diagnostic line.
enum class Fatal : u8 {
  out_of_stack,
  string_space_corrupt,
  memory_arena_damaged,
  memory_refused,
  untrapped_failure, // an operation failure after the trap was taken
  // Any failure while a diagnostic is being written: the run ends without
  // more output, so that a failing device cannot loop.
  during_diagnostic,
};
[[noreturn]] void fatal(Fatal which);

// Raises the stack diagnostic when less than a safe margin is left.
void check_stack();

// What the run does with a failure that the trap does not take: write the
// diagnostic of which (none for during_diagnostic), close what is open and
// end the program. It never returns.
using FatalEnding = void (*)(Fatal which);

// Nothing armed, no diagnostic under way; ending serves every fatal failure
// from here on.
void start_trap(FatalEnding ending);

// The jump buffer of __builtin_setjmp, and whether a failure lands there.
extern void *trap_buffer[5];
extern bool trap_armed;
