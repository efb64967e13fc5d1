// The change of diskette at the key that answers a disk prompt, and what
// the drives met meanwhile.
#include "platform/sim/drive_changes.h"

namespace sim {

void answer_disk_prompt(Machine &m) {
  if (!m.disk_wanted)
    return;
  Machine::DiskWanted wanted = std::move(*m.disk_wanted);
  m.disk_wanted.reset();
  for (auto &[letter, drive] : m.drives)
    if (drive.files)
      drive.files->diskette_changed();
  take_unseen_names(m); // before the changer puts another drive in
  if (m.change_diskette)
    m.change_diskette(m, wanted);
}

void take_unseen_names(Machine &m) {
  for (auto &[letter, drive] : m.drives)
    if (drive.files)
      drive.files->take_unseen_names(&m.unseen_host_names);
}

std::vector<DriveFault> take_drive_faults(Machine &m) {
  take_unseen_names(m);
  std::vector<DriveFault> faults = std::move(m.untaken_faults);
  m.untaken_faults.clear();
  for (auto &[letter, drive] : m.drives) {
    std::size_t from = faults.size();
    if (drive.files)
      drive.files->take_faults(&faults);
    for (std::size_t i = from; i < faults.size(); ++i)
      faults[i].drive = letter;
  }
  return faults;
}

} // namespace sim
