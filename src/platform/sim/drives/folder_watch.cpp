#include "platform/sim/drives/folder_watch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr std::uint32_t entry_changes =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// File systems whose every change is made by this host's kernel, which
// sends the notices. A FUSE server, a network share's other clients and an
// overlay's lower folders change files without them.
bool noticed_in_full(const std::string &path) {
  struct statfs s {};
  if (statfs(path.c_str(), &s) != 0)
    return false;
  switch (static_cast<unsigned long>(s.f_type)) {
  case EXT4_SUPER_MAGIC: // ext2 and ext3 too
  case XFS_SUPER_MAGIC:
  case BTRFS_SUPER_MAGIC:
  case TMPFS_MAGIC:
  case F2FS_SUPER_MAGIC:
    return true;
  default:
    return false;
  }
}

std::uint32_t mask_of(OwnChange c) {
  switch (c) {
  case OwnChange::created:
    return IN_CREATE;
  case OwnChange::moved_in:
    return IN_MOVED_TO;
  case OwnChange::removed:
    break;
  }
  return IN_DELETE;
}

std::string joined(const std::string &folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/')
    path += '/';
  path += name;
  return path;
}

} // namespace

FolderWatch::~FolderWatch() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool FolderWatch::open() {
  if (!opened_) {
    opened_ = true;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  return fd_ >= 0;
}

// The watch descriptor of path, its own moves asked for, and its entries'
// changes when entries; -1 when it cannot be watched so.
int FolderWatch::add(const std::string &path, bool entries) {
  auto known = paths_.find(path);
  if (known != paths_.end() && (!entries || watched_[known->second].entries))
    return known->second;
  if (!noticed_in_full(path))
    return -1;
  // A symbolic link on the way fails here, as no directory.
  std::uint32_t mask =
      IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;
  if (entries)
    mask |= entry_changes;
  int wd = inotify_add_watch(fd_, path.c_str(), mask);
  if (wd < 0)
    return -1;
  // Another path to a folder watched already (a bind mount), or a path that
  // names another folder than it did with no notice of a move (a mount
  // over it): its notices could not be told apart.
  auto same = watched_.find(wd);
  if ((same != watched_.end() && same->second.path != path) ||
      (known != paths_.end() && known->second != wd)) {
    if (same == watched_.end())
      (void)inotify_rm_watch(fd_, wd);
    return -1;
  }
  Watched &w = watched_[wd];
  w.path = path;
  w.entries = w.entries || entries;
  paths_[path] = wd;
  return wd;
}

void FolderWatch::drop(int wd) {
  auto it = watched_.find(wd);
  if (it == watched_.end())
    return;
  (void)inotify_rm_watch(fd_, wd);
  auto p = paths_.find(it->second.path);
  if (p != paths_.end() && p->second == wd)
    paths_.erase(p);
  expected_ -= it->second.expected.size();
  watched_.erase(it);
}

// A folder moved or gone takes the folders below it along: their paths
// name other folders, or none, from now on.
void FolderWatch::drop_tree(std::string_view path) {
  std::vector<int> below;
  for (const auto &[wd, w] : watched_)
    if (w.path.starts_with(path) &&
        (w.path.size() == path.size() || path.back() == '/' ||
         w.path[path.size()] == '/'))
      below.push_back(wd);
  for (int wd : below)
    drop(wd);
}

bool FolderWatch::watch(const std::string &folder) {
  if (!open())
    return false;
  for (std::size_t at = folder.find('/', 1);
       at != std::string::npos && at + 1 < folder.size();
       at = folder.find('/', at + 1))
    if (add(folder.substr(0, at), false) < 0)
      return false;
  return add(folder, true) >= 0;
}

void FolderWatch::expect(const std::string &folder, OwnChange change,
                         std::string_view name) {
  auto p = paths_.find(folder);
  if (p == paths_.end() || !watched_[p->second].entries)
    return;
  watched_[p->second].expected.push_back({mask_of(change), std::string(name)});
  ++expected_;
}

void FolderWatch::take_one(int wd, std::uint32_t mask, std::string_view name,
                           Report report, void *to) {
  // Notices were lost, a folder's move among them perhaps: every folder is
  // watched again at its next reading.
  if (mask & IN_Q_OVERFLOW) {
    std::vector<int> all;
    for (const auto &[w, _] : watched_)
      all.push_back(w);
    for (int w : all)
      drop(w);
    report(to, {}, Stale::everything);
    return;
  }
  auto it = watched_.find(wd);
  if (it == watched_.end())
    return;
  Watched &w = it->second;
  if (mask & (IN_IGNORED | IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT)) {
    std::string path = w.path;
    report(to, path, Stale::tree);
    drop_tree(path);
    return;
  }
  // Hidden names are none of the index's.
  std::uint32_t kind = mask & entry_changes;
  if (!w.entries || name.empty() || name[0] == '.' || kind == 0)
    return;
  auto own = std::find_if(
      w.expected.begin(), w.expected.end(),
      [&](const Expected &e) { return e.mask == kind && e.name == name; });
  if (own != w.expected.end()) {
    w.expected.erase(own);
    --expected_;
    return;
  }
  std::string entry = joined(w.path, name);
  report(to, w.path, Stale::folder);
  report(to, entry, Stale::tree);
}

void FolderWatch::take_notices(Report report, void *to) {
  // Room for the longest notice is left: a read that leaves it found no
  // more waiting.
  constexpr std::size_t longest = sizeof(inotify_event) + NAME_MAX + 1;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    for (ssize_t at = 0; at < n;) {
      const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
      take_one(e->wd, e->mask,
               e->len ? std::string_view(e->name) : std::string_view(), report,
               to);
      at += static_cast<ssize_t>(sizeof *e + e->len);
    }
    if (static_cast<std::size_t>(n) <= sizeof buffer - longest)
      break;
  }
  // The kernel sends a notice before the change's call returns, so every
  // change the index made has had its own by now; one that did not is no
  // longer known for the index's.
  if (expected_ == 0)
    return;
  for (auto &[_, w] : watched_)
    if (!w.expected.empty()) {
      w.expected.clear();
      report(to, w.path, Stale::folder);
    }
  expected_ = 0;
}

} // namespace sim
