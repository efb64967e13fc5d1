// What the drives are told and what they met: the key that answers a disk
// prompt, the faults and the host names they could not name.
#pragma once

#include <vector>

#include "platform/sim/machine.h"

namespace sim {

// A key was read: when a disk prompt waits, it is the user's word that the
// diskette asked for is in, and every drive may hold another diskette now.
void answer_disk_prompt(Machine &m);
// The faults every drive met since they were last taken, drive letters
// filled in, after those no notice took yet (m.untaken_faults); the host names
// the drives could not name meanwhile join m.unseen_host_names.
std::vector<DriveFault> take_drive_faults(Machine &m);
// Only the host names, as take_drive_faults takes them.
void take_unseen_names(Machine &m);

} // namespace sim
