#include "native/session/catalogue_check.h"

#include <algorithm>
#include <memory>

#include "native/drives/drive_mapping.h"
#include "native/reports/failure_cause.h"
#include "platform/host_notices.h"
#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/run/run.h"

namespace native {

namespace {

// The drive letter of a DOS path ("B:\DISK2.LST"), or 0.
char drive_of(const std::string &dos_path) {
  return dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path[0] : 0;
}

} // namespace

CatalogueLook look_at_catalogue(const sim::Machine &m, void (*entry)()) {
  sim::Machine walk;
  static_cast<sim::MachineSetup &>(walk) = m;
  std::vector<char> diskettes = diskette_drives(m.tail);
  std::erase_if(walk.drives, [&diskettes](const auto &d) {
    return d.second.folder().empty() ||
           std::find(diskettes.begin(), diskettes.end(), d.first) !=
               diskettes.end();
  });
  // Drives of their own, so that what this walk learns of the folders
  // (the unseen names it told of) is the run's to tell again. They watch
  // no folder: the walk is over in moments, and the host takes longer to
  // end a watch than the walk's stamps cost.
  for (auto &[letter, drive] : walk.drives)
    drive = sim::Drive(std::make_shared<sim::FolderDrive>(drive.folder(), 0));
  // The program reads the environment a byte a call before each COPY; the
  // stand-in needs none of it.
  walk.environment = {"COMSPEC=Z:\\COMMAND.COM"};
  walk.call_log_limit = 0; // a record for tests, which no host reads
  walk.stdin_ = {};
  walk.stdout_ = {}; // the display's, unseen: cheaper than a byte a call
  walk.keys.clear();
  walk.idle = [](sim::Machine &x) { x.keys.push_back(0x1C0D); };
  walk.interpreter = [](const std::string &, const std::vector<u8> &,
                        sim::Machine &) { return u16{0}; };
  sim::run(walk, entry);
  CatalogueLook look;
  for (const sim::RunRecord::Diskette &d : walk.diskettes)
    look.labels.push_back(d.label);
  if (walk.exit_code != 1 || !walk.run_failure || walk.disk_prompts == 0)
    return look;
  // A list the run reads from a drive that is not there yet is read when
  // its diskette comes.
  const sim::RunRecord::RunAt &at = *walk.run_failure;
  char drive = drive_of(at.step == RunStep::opening ? at.text : at.file);
  if (drive != 0 && !walk.drives.count(drive))
    return look;
  look.refused = {failure_cause(walk)};
  if (std::string hint = failure_hint(walk); !hint.empty())
    look.refused.push_back(hint);
  return look;
}

} // namespace native
