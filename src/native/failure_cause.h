// What failed, in one line, when the program ended with its usage text:
// told from what the simulated PC saw the program do, since the screen only
// shows that something did.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace terminal {

// For a run that ended with exit code 1: the file or call that failed and
// why, such as "C:\QUILDO.CFG: file not found".
std::string failure_cause(const sim::Machine &m);

} // namespace terminal
