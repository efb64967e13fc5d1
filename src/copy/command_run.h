// Running a command through the DOS command interpreter, with the machine
// handed over to it for the time it runs.
#pragma once

#include "text/text.h"

// The interpreter's tail (length byte, "/C ", command, CR) must fit the
// 128 bytes that DOS keeps of it in the interpreter's program segment
// prefix: with a longer command the CR is lost and the interpreter reads
// on past the command's end.
inline constexpr u16 command_limit = 123;

// An operation failure when the command is too long or the interpreter
// cannot be started.
void run_command(Text command);

// The interpreter's command tail: length byte, "/C ", the command, CR.
struct InterpreterTail {
  u8 bytes[command_limit + 5];
};
InterpreterTail interpreter_tail_of(Text command);
