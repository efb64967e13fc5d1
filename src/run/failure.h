// The run's side of the failure trap: how a fatal failure ends the run.
#pragma once

#include "trap/failure_trap.h"

// Writes the diagnostic line of which, closes the inputs, gives the machine
// back and ends the program.
[[noreturn]] void end_after_fatal(Fatal which);

// Starts the trap (nothing armed) with the run's ending for fatal failures.
[[gnu::always_inline]] inline void start_failure_handling() {
  start_trap(end_after_fatal);
}
