// Load-and-execute on the simulated PC. The machine runs no program files;
// the one program it can start is its built-in command interpreter,
// Z:\COMMAND.COM, a stand-in that carries out "/C COPY source target [/V]"
// on the mapped drives with DOSBox's own COPY rules and messages, and with
// its redirections ("> NUL"). DOSBox's shell started with /C writes nothing
// of its own to the screen and leaves the cursor where it was; so does the
// stand-in.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace sim {

// The start of path with the command tail (length byte, text, CR), as DOS
// refuses or runs it: 2 for a program that is not there (MS-DOS: 15 for a
// drive and 3 for a directory that is not there), 11 (invalid format) for a
// file that is there, since the machine cannot run host files; 0 after the
// built-in interpreter has run.
u16 start_program(Machine &m, const std::string &path,
                  const std::vector<u8> &tail);

// The built-in interpreter's run with a command tail: "/C" and one command,
// COPY (any case) carried out, any other command ignored; without "/C" it
// ends at once. m must be attached: COPY's handles are DOS's.
void run_interpreter(Machine &m, const std::vector<u8> &tail);

// Appends bytes to the file path on a mapped drive, creating it when it is
// not there; false when DOS would refuse.
bool append_to_file(Machine &m, const std::string &path,
                    const std::string &bytes);

} // namespace sim
