// Running a command through the DOS command interpreter, with the machine
// handed over to it for the time it runs.
#pragma once

#include "text/text.h"

inline constexpr u16 command_limit = 124;

// An operation failure when the command is too long or the interpreter
// cannot be started.
void run_command(Text command);

// The interpreter's command tail: length byte, "/C ", the command, CR.
struct InterpreterTail {
  u8 bytes[command_limit + 5];
};
InterpreterTail interpreter_tail_of(Text command);
