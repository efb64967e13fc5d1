#include "platform/sim/drives/fat_short_names.h"

#include <cstring>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sim {

namespace {

std::string name_of(const __fat_dirent &d) {
  return {d.d_name, strnlen(d.d_name, sizeof d.d_name)};
}

} // namespace

bool fat_short_names(const std::filesystem::path &folder, ShortNames *names) {
  names->clear();
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Each call gives the next entry, 0 at the end: its short name, then its
  // long name, empty where it has none. Any other file system refuses the
  // call (ENOTTY, or EINVAL).
  __fat_dirent both[2];
  long n = ::ioctl(fd, VFAT_IOCTL_READDIR_BOTH, both);
  bool fat = n >= 0;
  for (; n > 0; n = ::ioctl(fd, VFAT_IOCTL_READDIR_BOTH, both))
    if (both[1].d_name[0] != 0)
      names->emplace(name_of(both[1]), name_of(both[0]));
  ::close(fd);
  return fat;
}

} // namespace sim
