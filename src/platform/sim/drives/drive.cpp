#include "platform/sim/drives/drive.h"

namespace sim {

u16 DriveFiles::locate(const DosNames &names, bool *directory) {
  DriveEntry e;
  u16 error = look_up(names, &e);
  *directory = error == 0 && e.directory();
  return error;
}

u16 DriveFiles::write(const DosNames &, std::span<const u8>, bool) {
  return dos_error_write_protected;
}

u16 DriveFiles::write_from_host(const DosNames &, const std::filesystem::path &,
                                std::uint64_t, DosStamp) {
  return dos_error_write_protected;
}

u16 DriveFiles::write_from_reader(const DosNames &, FileReader &, std::uint64_t,
                                  DosStamp) {
  return dos_error_write_protected;
}

u16 DriveFiles::remove(const DosNames &) { return dos_error_write_protected; }

u16 DriveFiles::look_up_host(const DosNames &names, DriveEntry *entry,
                             std::filesystem::path *path) {
  path->clear();
  return look_up(names, entry);
}

std::filesystem::path Drive::folder() const {
  return files ? files->host_folder() : std::filesystem::path();
}

} // namespace sim
