#include "platform/sim/drives/folder_drive.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/sim/drives/folder_index.h"
#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"
#include "platform/sim/rules/dos_time.h"

namespace sim {

std::vector<std::filesystem::path> removed_leftovers;

namespace {

namespace fs = std::filesystem;

// Where names lie on the host: the entry's host path, the folder that holds
// it and its host name there (none for the root), and what it is.
struct Found {
  u16 error = 0;
  std::string path, folder, host_name;
  HostStatus status;
};

// The host status of the last name is asked for only with_status; the
// index knows which entries are directories.
Found find(FolderIndex &index, const std::string &root, const DosNames &names,
           bool with_status = false) {
  Found f;
  f.path = root;
  f.status.directory = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    FolderEntry e;
    bool found = index.find(f.path, names[i], &e,
                            last && with_status ? &f.status : nullptr);
    if (!(last && with_status))
      f.status.directory = e.directory;
    if (!found || (!last && !f.status.directory)) {
      f.error = last ? dos_error_file_not_found : dos_error_path_not_found;
      if (!found)
        index.note_miss(f.path);
      return f;
    }
    f.folder = std::move(f.path);
    f.host_name = std::move(e.host_name);
    f.path = host_path(f.folder, f.host_name);
  }
  return f;
}

DriveEntry entry_of(const std::string &name, const HostStatus &s) {
  DriveEntry e;
  e.name = name;
  e.attributes = s.directory ? DriveEntry::directory_bit : 0x20;
  if (s.read_only && !s.directory)
    e.attributes |= DriveEntry::read_only_bit;
  e.size = s.directory || s.size > 0xFFFFFFFFu ? 0 : static_cast<u32>(s.size);
  DosStamp stamp = dos_stamp_of(s.modified);
  e.date = stamp.date;
  e.time = stamp.time;
  return e;
}

// Copies up to size bytes from in to out by the host's own copy, falling
// back on large reads and writes where it has none.
bool copy_bytes(int in, int out, std::uint64_t size) {
  // In steps the host does in a few milliseconds, so that a stop signal
  // ends even the copy of a large file at once.
  constexpr std::uint64_t step = 8 << 20;
  while (size > 0) {
    if (stop_wanted && stop_wanted())
      return false;
    ssize_t n =
        copy_file_range(in, nullptr, out, nullptr, std::min(size, step), 0);
    if (n > 0) {
      size -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0)
      return true; // the source is shorter
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
        errno != EOPNOTSUPP)
      return false;
    static thread_local char block[1 << 16];
    while (size > 0) {
      if (stop_wanted && stop_wanted())
        return false;
      ssize_t r = ::read(in, block, size < sizeof block ? size : sizeof block);
      if (r < 0)
        return false;
      if (r == 0)
        return true;
      for (ssize_t done = 0; done < r;) {
        ssize_t w = ::write(out, block + done, static_cast<size_t>(r - done));
        if (w <= 0)
          return false;
        done += w;
      }
      size -= static_cast<std::uint64_t>(r);
    }
  }
  return true;
}

bool write_all(int fd, std::span<const u8> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0)
      return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// A host file opened for reading only when it is a regular file: a FIFO
// that took its place would block the open, a device would read without
// end. -1 otherwise; *size its size at the open.
int open_regular(const char *path, std::uint64_t *size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// The file as it was when it was opened, as a reader takes it, so that the
// copy needs no call to find its end; one that says it is empty is read to
// its end, as the host's own files that are made as they are read say so.
bool copy_host_file(const char *from, int out, std::uint64_t size) {
  std::uint64_t held = 0;
  int in = open_regular(from, &held);
  if (in < 0)
    return false;
  bool ok = copy_bytes(in, out, held != 0 ? std::min(size, held) : size);
  ::close(in);
  return ok;
}

mode_t new_file_mode() {
  static const mode_t mode = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

// A file being written: unnamed while its bytes go in where the host can
// make one (so that nothing of it stays when the process is killed), named
// with a hidden name that no DOS name matches just before its rename.
struct Temporary {
  int fd = -1;
  std::string name; // empty while unnamed
};

// The hidden names of temporary files: ".quildo-PID-N", so that a later
// run can tell one that a stopped run left from a user's file.
const std::string temporary_prefix = ".quildo-";

std::string temporary_name(const std::string &folder, unsigned n) {
  static const std::string own =
      temporary_prefix + std::to_string(::getpid()) + "-";
  return host_path(folder, own + std::to_string(n));
}

// The temporary files in folder whose process is gone: a run that was
// killed while it wrote them. Each folder is looked at once.
void remove_leftovers(const std::string &folder) {
  static std::unordered_set<std::string> looked_at;
  if (!looked_at.insert(folder).second)
    return;
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(temporary_prefix, 0) != 0)
      continue;
    char *end = nullptr;
    long pid = std::strtol(name.c_str() + temporary_prefix.size(), &end, 10);
    bool ours = pid > 0 && *end == '-' && end[1] != 0;
    for (const char *c = end + 1; ours && *c; ++c)
      ours = *c >= '0' && *c <= '9';
    if (ours && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH &&
        ::unlink(e.path().c_str()) == 0)
      removed_leftovers.push_back(e.path());
  }
}

Temporary temporary_in(const std::string &folder, mode_t mode) {
  // An unnamed file is named through /proc, which may not be there.
  static const bool can_name = ::access("/proc/self/fd", X_OK) == 0;
  Temporary t;
  if (can_name)
    t.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (t.fd >= 0)
    return t;
  // A file system without unnamed files (FAT, a network share): a hidden
  // name from the start.
  for (unsigned n = 0; n < 100 && t.fd < 0; ++n) {
    t.name = temporary_name(folder, n);
    t.fd =
        ::open(t.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (t.fd < 0 && errno != EEXIST)
      break;
  }
  if (t.fd < 0)
    t.name.clear();
  return t;
}

// Names an unnamed file name in folder, which must not be there yet: by
// its descriptor where the host allows that (newer kernels do for a file
// the process made), else through /proc.
bool link_as(const Temporary &t, const std::string &name) {
  static bool by_descriptor = true;
  if (by_descriptor) {
    if (::linkat(t.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
      return true;
    if (errno != EPERM && errno != ENOENT && errno != EINVAL)
      return false;
    by_descriptor = false;
  }
  std::string self = "/proc/self/fd/" + std::to_string(t.fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

// Gives an unnamed file a hidden name of its own in folder.
bool name_temporary(Temporary *t, const std::string &folder) {
  if (!t->name.empty())
    return true;
  for (unsigned n = 0; n < 100; ++n) {
    std::string name = temporary_name(folder, n);
    if (link_as(*t, name)) {
      t->name = name;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

// Puts the whole file t under final_path: a new name is linked to an
// unnamed file at once; otherwise the file gets a hidden name first, which
// is renamed over the final one. *how says which.
bool put_in_place(Temporary *t, const std::string &folder,
                  const std::string &final_path, bool exists, OwnChange *how) {
  *how = OwnChange::created;
  if (!exists && t->name.empty() && link_as(*t, final_path))
    return true;
  *how = OwnChange::moved_in;
  if (!name_temporary(t, folder))
    return false;
  if (::rename(t->name.c_str(), final_path.c_str()) == 0)
    return true;
  ::unlink(t->name.c_str());
  return false;
}

// Writes the file names names: fill puts its whole content into a
// temporary file in the same folder, which then takes the final name, so
// that a stop at any moment leaves the file as it was or whole.
// A refused write, with why, noted for the host: 5, access denied.
u16 refused(std::vector<DriveFault> *faults, const DosNames &names,
            MediumFault::Kind kind, int host_error = 0) {
  if (faults->size() < 16)
    faults->push_back(
        {0, names, {kind, 0, host_error ? std::strerror(host_error) : ""}});
  return dos_error_access_denied;
}

// The DOS stamp given to a written file, by its descriptor (fd >= 0) or
// its path; one that is no date is left out, as the host cannot keep it.
void give_stamp(int fd, const std::string &path, const DosStamp *stamp) {
  std::time_t t = 0;
  if (!stamp || !host_time_of(*stamp, &t))
    return;
  const timespec times[2] = {{t, 0}, {t, 0}};
  if (fd >= 0)
    (void)::futimens(fd, times);
  else
    (void)::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

template <class Fill>
u16 commit(FolderIndex &index, const std::string &root, const DosNames &names,
           Fill fill, const DosStamp *stamp,
           const std::function<void()> &before_rename,
           std::vector<DriveFault> *faults) {
  if (names.empty())
    return dos_error_access_denied;
  const std::string &name = names.back();
  std::string new_host_name;
  if (!host_name_of_dos(name, &new_host_name) ||
      dos_name_of_host(new_host_name) != name)
    return dos_error_access_denied; // no name the folder could show
  Found dir = find(index, root, DosNames(names.begin(), names.end() - 1));
  if (dir.error || !dir.status.directory)
    return dos_error_path_not_found;
  FolderEntry old;
  HostStatus old_status;
  bool exists = index.find(dir.path, name, &old, &old_status);
  // DOS writes neither a directory nor a read-only file.
  if (exists && old_status.directory)
    return refused(faults, names, MediumFault::Kind::directory_in_the_way);
  if (exists && old_status.read_only)
    return refused(faults, names, MediumFault::Kind::read_only_file);
  std::string host_name = exists ? old.host_name : new_host_name;
  std::string final_path = host_path(dir.path, host_name);
  // A replaced file keeps its permissions, a new one gets the usual ones.
  mode_t mode =
      exists ? static_cast<mode_t>(old_status.mode & 07777) : new_file_mode();
  remove_leftovers(dir.path);
  Temporary t = temporary_in(dir.path, mode);
  if (t.fd < 0)
    return refused(faults, names, MediumFault::Kind::write_refused, errno);
  // An unnamed file is made with the mode a new file wants. A file system
  // that keeps no modes refuses them, and the copy goes on as cp's does.
  bool ok = (!exists && t.name.empty()) || ::fchmod(t.fd, mode) == 0 ||
            errno == ENOSYS || errno == EPERM || errno == ENOTSUP ||
            errno == EOPNOTSUPP;
  int cause = ok ? 0 : errno;
  if (ok && !(ok = fill(t.fd, exists ? final_path : std::string())))
    cause = errno;
  // An unnamed file is the kernel's own and takes its stamp before its
  // name; a file system without them (FAT through FUSE among them) may
  // change the time when the file is closed, so it is given after.
  bool unnamed = t.name.empty();
  if (ok && unnamed)
    give_stamp(t.fd, final_path, stamp);
  if (ok && before_rename)
    before_rename();
  OwnChange how = OwnChange::created;
  if (ok && !(ok = put_in_place(&t, dir.path, final_path, exists, &how)))
    cause = errno;
  if (!ok && !t.name.empty())
    ::unlink(t.name.c_str());
  if (::close(t.fd) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  if (!ok)
    return refused(faults, names,
                   cause == ENOSPC || cause == EDQUOT
                       ? MediumFault::Kind::no_room
                       : MediumFault::Kind::write_refused,
                   cause);
  if (!unnamed)
    give_stamp(-1, final_path, stamp);
  index.note_added(dir.path, {name, host_name, false}, how);
  return 0;
}

} // namespace

u16 FolderDrive::look_up(const DosNames &names, DriveEntry *entry) {
  Found f = find(index_, root_, names, true);
  if (f.error)
    return f.error;
  *entry = entry_of(names.empty() ? "" : names.back(), f.status);
  return 0;
}

u16 FolderDrive::look_up_host(const DosNames &names, DriveEntry *entry,
                              fs::path *path) {
  path->clear();
  Found f = find(index_, root_, names, true);
  if (f.error)
    return f.error;
  *entry = entry_of(names.empty() ? "" : names.back(), f.status);
  *path = std::move(f.path);
  return 0;
}

u16 FolderDrive::locate(const DosNames &names, bool *directory) {
  Found f = find(index_, root_, names);
  *directory = f.error == 0 && f.status.directory;
  return f.error;
}

u16 FolderDrive::list(const DosNames &dir, std::vector<DriveEntry> *entries) {
  entries->clear();
  Found d = find(index_, root_, dir);
  std::vector<FolderEntry> found;
  if (d.error || !d.status.directory || !index_.list(d.path, &found))
    return dos_error_path_not_found;
  for (const FolderEntry &e : found) {
    HostStatus s;
    // Several host names may show as one DOS name: the first one counts,
    // as it does for a lookup.
    if ((entries->empty() || entries->back().name != e.dos_name) &&
        host_status(host_path(d.path, e.host_name), &s))
      entries->push_back(entry_of(e.dos_name, s));
  }
  return 0;
}

// A host file read as it is now, to the size it had when it was opened: a
// file that grows meanwhile gives no more, one that shrinks ends early.
class FolderFileReader : public FileReader {
public:
  FolderFileReader(int fd, std::uint64_t size) : fd_(fd), left_(size) {}
  ~FolderFileReader() override { ::close(fd_); }
  FolderFileReader(const FolderFileReader &) = delete;
  FolderFileReader &operator=(const FolderFileReader &) = delete;

  u16 read(u8 *into, std::size_t n, std::size_t *got) override {
    *got = 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
    while (*got < n) {
      ssize_t r = ::read(fd_, into + *got, n - *got);
      if (r < 0 && errno == EINTR)
        continue;
      if (r < 0)
        return dos_error_access_denied;
      if (r == 0) {
        left_ = 0;
        break;
      }
      *got += static_cast<std::size_t>(r);
    }
    left_ -= *got;
    return 0;
  }

private:
  int fd_;
  std::uint64_t left_;
};

u16 FolderDrive::open_reader(const DosNames &file,
                             std::unique_ptr<FileReader> *reader) {
  Found f = find(index_, root_, file, true);
  if (f.error)
    return f.error;
  if (f.status.directory)
    return dos_error_access_denied;
  std::uint64_t held = 0;
  int in = open_regular(f.path.c_str(), &held);
  if (in < 0)
    return dos_error_access_denied;
  *reader = std::make_unique<FolderFileReader>(in, f.status.size);
  return 0;
}

u16 FolderDrive::write(const DosNames &file, std::span<const u8> bytes,
                       bool append) {
  return commit(
      index_, root_, file,
      [&](int fd, const std::string &old) {
        return (!append || old.empty() ||
                copy_host_file(old.c_str(), fd, UINT64_MAX)) &&
               write_all(fd, bytes);
      },
      nullptr, before_rename, &faults_);
}

u16 FolderDrive::write_from_host(const DosNames &file, const fs::path &source,
                                 std::uint64_t size, DosStamp stamp) {
  return commit(
      index_, root_, file,
      [&](int fd, const std::string &) {
        return copy_host_file(source.c_str(), fd, size);
      },
      &stamp, before_rename, &faults_);
}

// A block at a time, so that a file of any size costs one block of memory.
u16 FolderDrive::write_from_reader(const DosNames &file, FileReader &reader,
                                   std::uint64_t size, DosStamp stamp) {
  u16 read_error = 0;
  u16 error = commit(
      index_, root_, file,
      [&](int fd, const std::string &) {
        static thread_local u8 block[1 << 16];
        for (std::uint64_t left = size; left > 0;) {
          if (stop_wanted && stop_wanted())
            return false;
          std::size_t got = 0;
          std::size_t n = static_cast<std::size_t>(
              std::min<std::uint64_t>(left, sizeof block));
          if ((read_error = reader.read(block, n, &got)) != 0)
            return false;
          if (got == 0)
            break; // the source is shorter
          if (!write_all(fd, {block, got}))
            return false;
          left -= got;
        }
        return true;
      },
      &stamp, before_rename, &faults_);
  return read_error ? read_error : error;
}

void FolderDrive::take_unseen_names(std::vector<fs::path> *paths) {
  index_.take_unseen(paths);
}

void FolderDrive::take_faults(std::vector<DriveFault> *faults) {
  faults->insert(faults->end(), faults_.begin(), faults_.end());
  faults_.clear();
}

u16 FolderDrive::remove(const DosNames &file) {
  Found f = find(index_, root_, file);
  if (f.error)
    return f.error;
  if (f.status.directory || ::unlink(f.path.c_str()) != 0)
    return dos_error_access_denied;
  index_.note_removed(f.folder, file.back(), f.host_name);
  return 0;
}

bool FolderDrive::host_file(const DosNames &file, fs::path *path) {
  Found f = find(index_, root_, file);
  if (f.error || f.status.directory)
    return false;
  *path = f.path;
  return true;
}

// The drive of a machine's drives['C'] = "/some/folder".
Drive::Drive(std::filesystem::path folder)
    : files(std::make_shared<FolderDrive>(std::move(folder))) {}

} // namespace sim
