// The last steps of every ending.
#pragma once

#include "run/run.h"

// Gives back what the start-up took over (critical-error handling, the
// Ctrl-Break setting, the cursor) and ends the program with code.
[[noreturn]] void leave_program(u8 code);
