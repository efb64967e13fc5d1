// The run: one straight pass from start-up to the end of the program.
#pragma once

#include "platform/pc.h"

// Exit codes: the whole catalogue walked and restored, a failure, the user
// quit, the catalogue walked with an entry not restored.
inline constexpr u8 exit_complete = 0;
inline constexpr u8 exit_failed = 1;
inline constexpr u8 exit_quit = 2;
inline constexpr u8 exit_not_restored = 3;

// Called by the start-up code of the platform once the machine is ready.
// Never returns: every ending goes through end_run or a fatal diagnostic.
[[noreturn]] void program_entry();

// Closes the open inputs, gives back what the start-up took over, puts the
// cursor back and ends the program with code.
[[noreturn]] void end_run(u8 code);
