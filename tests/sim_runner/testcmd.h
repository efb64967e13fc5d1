// T:\TESTCMD.COM, the DOSBox runs' command interpreter, as the simulated PC
// runs it: the same records in C:\TESTCMD.LOG, its copy done by the
// machine's built-in interpreter, the same TESTCMD_MODE and TESTCMD_SHORT.
// C:\TESTCMD.MEM gets the machine's own figures, those of its memory model.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace scenario {

// One start of TESTCMD with the command tail; the FCBs are execs.back()'s.
u16 run_testcmd(sim::Machine &m, const std::vector<u8> &tail);

// The tail without any " /V" word, as TESTCMD hands it on.
std::vector<u8> tail_without_verify(const std::vector<u8> &tail);

// The machine's interpreter for a scenario: T:\TESTCMD.COM and, when
// testcmd_in_root, the root's \COMMAND.COM on C: run TESTCMD; every other
// start goes as the machine itself starts it.
void use_testcmd(sim::Machine &m, bool testcmd_in_root);

} // namespace scenario
