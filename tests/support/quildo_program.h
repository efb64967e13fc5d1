// QUILDO as the simulated PC runs it: the program's entry, and its string
// space in use for the machine's peak.
#pragma once

#include "platform/sim/run/run.h"
#include "run/run.h"
#include "text/text.h"

inline constexpr sim::Program quildo_program{program_entry, string_space_used};
