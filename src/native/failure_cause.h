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

// The line's bytes as they stand, in double quotes, each byte outside
// printable ASCII shown as \xNN.
std::string quoted(const std::string &bytes);

} // namespace native
