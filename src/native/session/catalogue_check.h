// The catalogue read before the first prompt: a slip in the third disk list
// should not stop a run after two diskettes were restored.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace native {

// Runs the program once on the drives that are already there (every drive
// but the diskette drives, the source and the image drives), every prompt
// answered at once and each COPY a stand-in that copies nothing, so that
// QUILDO.CFG and the disk lists it names are read with the walk's own
// rules. Empty when that walk gets through, fails before its first prompt
// (the run itself fails there too, with nothing copied), or stops at a
// disk list on a drive that is not there yet; else the lines for standard
// error that name the first line the walk would refuse, as a failed run's
// would.
std::vector<std::string> catalogue_problem(const sim::Machine &m,
                                           void (*entry)());

} // namespace native
