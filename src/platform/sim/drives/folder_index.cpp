#include "platform/sim/drives/folder_index.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/sim/drives/fat_short_names.h"
#include "platform/sim/drives/folder_aliases.h"
#include "platform/sim/drives/host_time.h"
#include "platform/sim/rules/dos_rules.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The host stamps a folder's changes with a coarse clock: a change within
// this long of a reading may leave the stamp as it was.
constexpr long coarse_clock_ns = 50'000'000;

long nanoseconds_since(const timespec &t) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec - t.tv_sec) * 1'000'000'000L + (now.tv_nsec - t.tv_nsec);
}

} // namespace

bool FolderIndex::same_stamp(const Stamp &a, const Stamp &b) {
  return a.device == b.device && a.inode == b.inode &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

bool FolderIndex::stamp_of(const std::string &folder, Stamp *s) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  *s = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  return true;
}

bool FolderIndex::read_folder(const std::string &folder, const Stamp &stamp,
                              Folder *f) {
  // Watched before it is read, and what came before taken, so that only a
  // change after the reading marks it stale.
  bool to_watch = wants_watch(*f);
  f->watched = to_watch && watch_.watch(folder);
  f->unwatchable = f->unwatchable || (to_watch && !f->watched);
  if (f->watched)
    take_notices();
  f->stale = false;
  DIR *d = opendir(folder.c_str());
  if (!d)
    return false;
  ++reads_;
  // A FAT volume names its long-named files itself; elsewhere a host name
  // that DOS cannot hold gets an alias, and keeps it while it is there.
  ShortNames fat;
  bool on_fat = fat_short_names(folder, &fat);
  ShortNames before = aliases_in(f->names);
  std::vector<FolderEntry> wanted;
  f->names.clear();
  f->unnamed.clear();
  f->stamp = stamp;
  f->racy =
      !f->watched && (nanoseconds_since(stamp.modified) < coarse_clock_ns ||
                      nanoseconds_since(stamp.changed) < coarse_clock_ns);
  while (dirent *de = readdir(d)) {
    std::string host = de->d_name;
    if (host[0] == '.')
      continue; // hidden on the host, as the drive's temporary files are
    auto short_name = fat.find(host);
    std::string name =
        dos_name_of_host(short_name == fat.end() ? host : short_name->second);
    bool unnamed = name.empty() && lacks_code_page(host);
    if (name.empty() && !unnamed && on_fat)
      continue;
    bool directory = de->d_type == DT_DIR;
    if (de->d_type == DT_UNKNOWN) {
      HostStatus s;
      if (!host_status(host_path(folder, host), &s))
        continue;
      directory = s.directory;
    } else if (de->d_type != DT_REG && de->d_type != DT_DIR) {
      continue; // a link, a FIFO, a socket or a device node
    }
    if (unnamed)
      f->unnamed.push_back(host);
    else if (name.empty())
      wanted.push_back({name, host, directory});
    else
      f->names.insert({name, host, directory});
  }
  closedir(d);
  give_aliases(std::move(wanted), before, &f->names);
  f->names.shrink();
  return true;
}

// Whether a folder that is not watched is as it was read, by its stamp
// now. A miss asks for a reading that the stamp can trust.
bool FolderIndex::fresh(const Folder &f, const Stamp &now, bool missed) const {
  return !f.stale && same_stamp(f.stamp, now) &&
         !(f.racy &&
           (missed || nanoseconds_since(now.modified) >= coarse_clock_ns));
}

// The index of folder, read again when the host changed it; nullptr when
// it is no folder. A watched folder costs no call of the host but the read
// of the notices.
FolderIndex::Folder *FolderIndex::folder_of(const std::string &folder,
                                            bool missed) {
  take_notices();
  Folder *known = known_folder(folder);
  if (known && known->watched && !known->stale)
    return known;
  Stamp stamp;
  if (!stamp_of(folder, &stamp)) {
    forget(folder);
    return nullptr;
  }
  if (known && !known->watched && fresh(*known, stamp, missed)) {
    if (++known->uses == watch_from_ && !known->unwatchable)
      start_watching(folder, *known);
    return known;
  }
  Folder &f = folders_[folder];
  ++f.uses;
  if (!read_folder(folder, stamp, &f)) {
    forget(folder);
    return nullptr;
  }
  return &f;
}

// A run looks up one folder after another, most often the one before
// again: that one is found without a hash of its path.
FolderIndex::Folder *FolderIndex::known_folder(const std::string &folder) {
  if (!last_ || last_->first != folder) {
    auto it = folders_.find(folder);
    last_ = it == folders_.end() ? nullptr : &*it;
  }
  return last_ ? &last_->second : nullptr;
}

void FolderIndex::forget(const std::string &folder) {
  last_ = nullptr;
  folders_.erase(folder);
}

bool FolderIndex::wants_watch(const Folder &f) const {
  return watch_from_ > 0 && f.uses >= watch_from_ && !f.unwatchable;
}

// The watch first, then the stamp once more: a change before the watch
// shows in the stamp, one after it in a notice. A stamp that moved has the
// folder read again at its next use, watched then.
void FolderIndex::start_watching(const std::string &folder, Folder &f) {
  if (!watch_.watch(folder)) {
    f.unwatchable = true;
    return;
  }
  take_notices();
  Stamp now;
  f.watched = stamp_of(folder, &now) && fresh(f, now, true);
  f.racy = f.racy && !f.watched;
}

void FolderIndex::take_notices() {
  watch_.take(
      [this](std::string_view path, Stale scope) { mark_stale(path, scope); });
}

void FolderIndex::mark_stale(std::string_view path, Stale scope) {
  if (scope == Stale::folder) {
    auto it = folders_.find(std::string(path));
    if (it != folders_.end())
      it->second.stale = true;
    return;
  }
  for (auto &[key, f] : folders_)
    if (scope == Stale::everything || path.empty() ||
        (key.starts_with(path) &&
         (key.size() == path.size() || path.back() == '/' ||
          key[path.size()] == '/')))
      f.stale = true;
}

// After a change of the machine's own the stamp is the machine's: the index
// already says what the change did.
void FolderIndex::take_stamp(const std::string &folder, Folder &f) {
  Stamp stamp;
  if (stamp_of(folder, &stamp)) {
    f.stamp = stamp;
    f.racy = false;
  }
}

std::string host_path(const std::string &folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.empty() || path.back() != '/')
    path += '/';
  path += name;
  return path;
}

bool host_status(const std::string &p, HostStatus *status) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
    return false;
  status->directory = S_ISDIR(st.st_mode);
  status->read_only = (st.st_mode & S_IWUSR) == 0;
  status->mode = st.st_mode & 07777;
  status->size = static_cast<std::uint64_t>(st.st_size);
  status->modified = st.st_mtim.tv_sec;
  return true;
}

bool FolderIndex::find(const std::string &folder, const std::string &dos_name,
                       FolderEntry *entry, HostStatus *status) {
  Folder *f = folder_of(folder, false);
  FolderEntry e;
  // A hit is checked against the host when its status is wanted. A miss,
  // or a hit that is gone, reads the folder again only when the reading
  // may be stale: else the stamp says that nothing has changed.
  auto status_of = [&](const FolderEntry &hit) {
    // One path's room for every lookup's.
    status_path_ = folder;
    if (status_path_.empty() || status_path_.back() != '/')
      status_path_ += '/';
    status_path_ += hit.host_name;
    return host_status(status_path_, status);
  };
  bool found = f && f->names.first(dos_name, &e) && (!status || status_of(e));
  if (!found && f && f->racy) {
    f = folder_of(folder, true);
    found = f && f->names.first(dos_name, &e) && (!status || status_of(e));
  }
  if (found)
    *entry = std::move(e);
  return found;
}

bool FolderIndex::list(const std::string &folder,
                       std::vector<FolderEntry> *entries) {
  entries->clear();
  // A listing may be looking for a file just made: as a miss does, it
  // wants a reading that the stamp can trust.
  Folder *f = folder_of(folder, true);
  if (!f)
    return false;
  *entries = f->names.all();
  std::sort(entries->begin(), entries->end(),
            [](const FolderEntry &a, const FolderEntry &b) {
              return a.dos_name != b.dos_name ? a.dos_name < b.dos_name
                                              : a.host_name < b.host_name;
            });
  return true;
}

// A watched folder's own notice of the change is the machine's, and says
// nothing new; another's stamp is taken again.
void FolderIndex::note_added(const std::string &folder, const FolderEntry &e,
                             OwnChange how) {
  Folder *f = known_folder(folder);
  if (!f)
    return; // read when first used
  f->names.insert(e);
  if (f->watched)
    watch_.expect(folder, how, e.host_name);
  else
    take_stamp(folder, *f);
}

void FolderIndex::note_removed(const std::string &folder,
                               const std::string &dos_name,
                               const std::string &host_name) {
  auto it = folders_.find(folder);
  if (it == folders_.end())
    return;
  it->second.names.remove(dos_name, host_name);
  if (it->second.watched)
    watch_.expect(folder, OwnChange::removed, host_name);
  else
    take_stamp(folder, it->second);
}

void FolderIndex::note_miss(const std::string &folder) {
  auto it = folders_.find(folder);
  if (it == folders_.end())
    return;
  for (const std::string &host : it->second.unnamed) {
    std::string path = host_path(folder, host);
    if (told_.insert(path).second)
      unseen_.push_back(path);
  }
}

bool FolderIndex::watched(const std::string &folder) const {
  auto it = folders_.find(folder);
  return it != folders_.end() && it->second.watched;
}

void FolderIndex::take_unseen(std::vector<fs::path> *paths) {
  paths->insert(paths->end(), unseen_.begin(), unseen_.end());
  unseen_.clear();
}

void FolderIndex::forget_in(const std::string &root) {
  std::string top = root, below = host_path(root, "");
  last_ = nullptr;
  std::erase_if(folders_, [&](const auto &f) {
    return f.first == top || f.first.rfind(below, 0) == 0;
  });
}

} // namespace sim
