// The catalogue read before the first prompt: a slip in the third disk list
// should not stop a run after two diskettes were restored.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace native {

// What the look at the catalogue found: the lines for standard error that
// name the first line the walk would refuse, as a failed run's would
// (empty when there is none to tell), and the disk label of each prompt
// the walk reached, in their order: every diskette of the set when the walk
// got through.
struct CatalogueLook {
  std::vector<std::string> refused;
  std::vector<std::string> labels;
};

// Runs the program once on the drives that are already there (every drive
// but the diskette drives, the source and the image drives), every prompt
// answered at once and each COPY a stand-in that copies nothing, so that
// QUILDO.CFG and the disk lists it names are read with the walk's own
// rules. Nothing is refused when that walk gets through, fails before its
// first prompt (the run itself fails there too, with nothing copied), or
// stops at a disk list on a drive that is not there yet.
CatalogueLook look_at_catalogue(const sim::Machine &m, void (*entry)());

} // namespace native
