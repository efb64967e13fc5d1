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
                                std::uint64_t) {
  return dos_error_write_protected;
}

u16 DriveFiles::write_from_reader(const DosNames &, FileReader &,
                                  std::uint64_t) {
  return dos_error_write_protected;
}

u16 DriveFiles::remove(const DosNames &) { return dos_error_write_protected; }

u16 DriveFiles::set_stamp(const DosNames &, u16, u16) {
  return dos_error_write_protected;
}

bool DriveFiles::host_file(const DosNames &, std::filesystem::path *) {
  return false;
}

std::filesystem::path Drive::folder() const {
  return files ? files->host_folder() : std::filesystem::path();
}

} // namespace sim
