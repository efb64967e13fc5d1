// What failed, in one line, when the program ended with its usage text:
// told from the program's own word of what it was at (pc.h's RunFailure),
// since the screen only shows that something did.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace native {

// For a run that ended with exit code 1: where it failed and why, such as
// "C:\QUILDO.CFG line 1: NUL is a device, not a disk list file".
std::string failure_cause(const sim::RunRecord &m);

// As failure_cause, and for a file not found on a folder drive which host
// folder that drive is, so that the user sees where it was looked for:
// "C:\QUILDO.CFG: file not found (C: is /home/me/backups)".
std::string failure_cause(const sim::Machine &m);

// The line's bytes in double quotes, as the code page shows them in UTF-8,
// each control byte and each byte that is no character of the code page
// shown as \xNN.
std::string quoted(const std::string &bytes);

// For a run that ended with exit code 1 on a name a catalogue line gives,
// when that line is UTF-8 rather than code page bytes: the line that says
// so and how to convert the file; else empty.
std::string failure_hint(const sim::RunRecord &m);

// That the DOS text file dos_file is UTF-8 and how to convert it.
std::string utf8_hint(const std::string &dos_file);

} // namespace native
