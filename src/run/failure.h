// The one failure trap. An operation failure jumps straight back to the frame
// that armed the trap; nothing in between may need a destructor.
#pragma once

#include "platform/pc.h"

// Raises an operation failure: to the trap while it is armed; once the trap
// is taken, the run ends with the diagnostic of an untrapped failure.
[[noreturn]] void fail();

// The failures that the trap does not take: each ends the run at once with
// its diagnostic line.
enum class Fatal : u8 {
  out_of_stack,
  string_space_corrupt,
  memory_arena_damaged,
  memory_refused,
  untrapped_failure, // an operation failure after the trap was taken
};
[[noreturn]] void fatal(Fatal which);

// Raises the stack diagnostic when less than a safe margin is left.
void check_stack();

// Nothing armed, no diagnostic under way.
void start_failure_handling();

// The jump buffer of __builtin_setjmp, and whether a failure lands there.
extern void *trap_buffer[5];
extern bool trap_armed;
