// Host folders as DOS sees them, read once and indexed: each folder's
// entries by their DOS name (the upper-cased 8.3 name in the code page in
// use, or the short name that a FAT volume or an alias gives a longer one).
// Only regular files and folders are there: host names that DOS cannot
// hold, hidden ones, symbolic links, FIFOs, sockets and device nodes cannot
// be seen. A name that would be one but for what the code page lacks is
// kept aside, so that a lookup that misses there can say why (unseen). A
// lookup is a hash probe. The index is kept true by the drive's own changes
// (note_added, note_removed) and read again when a change from outside
// comes: the host's notice of it says so where the folder is watched
// (folder_watch.h), else the folder's modification time or identity
// moves. Each folder drive owns the index of its folders.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

#include "platform/sim/drives/folder_names.h"
#include "platform/sim/drives/folder_watch.h"

namespace sim {

// Host names of a folder and the short names they show as.
using ShortNames = std::unordered_map<std::string, std::string>;

// What the host says of one entry now.
struct HostStatus {
  bool directory = false, read_only = false;
  unsigned mode = 0; // the host's permission bits
  std::uint64_t size = 0;
  std::time_t modified = 0;
};

// What the host says of path now; false when it is not there or is
// neither a regular file nor a folder.
bool host_status(const std::string &path, HostStatus *status);

// The host path of name in folder.
std::string host_path(const std::string &folder, std::string_view name);

class FolderIndex {
public:
  // A folder is watched (folder_watch.h) from its watch_from-th lookup on:
  // before that, and always when watch_from is 0, it is asked for its
  // stamp at each use, as a folder that cannot be watched is. A short run
  // watches nothing: the host takes milliseconds to end a watch, more than
  // the stamps of a few hundred files cost.
  static constexpr long default_watch_from = 1024;
  explicit FolderIndex(long watch_from = default_watch_from)
      : watch_from_(watch_from) {}

  // The host entry that shows as dos_name in folder; the smallest host
  // name wins when several do, so that a lookup never depends on the order
  // of the host folder. False when there is none (or folder is none); else
  // *entry says what it is, and *status, when asked for, what the host says
  // of it at this call.
  bool find(const std::string &folder, const std::string &dos_name,
            FolderEntry *entry, HostStatus *status);
  // Every visible entry of folder, sorted by DOS name, then host name;
  // false when folder cannot be read.
  bool list(const std::string &folder, std::vector<FolderEntry> *entries);
  // The drive's own changes, just made: an entry made in folder (how: by
  // a new name, or by a rename over the old one), or one taken out.
  void note_added(const std::string &folder, const FolderEntry &e,
                  OwnChange how);
  void note_removed(const std::string &folder, const std::string &dos_name,
                    const std::string &host_name);
  // Drops what the index holds of root and the folders below it: they are
  // read again at their next use.
  void forget_in(const std::string &root);
  // A lookup in folder missed: each of its host names that the code page
  // cannot name (lacks_code_page) joins those take_unseen gives, once.
  void note_miss(const std::string &folder);
  // The host paths note_miss found since the last call, and forgets them.
  void take_unseen(std::vector<std::filesystem::path> *paths);
  // How often a folder was read from the host, and whether the index of
  // folder learns of its changes by notices, for tests of the index.
  long reads() const { return reads_; }
  bool watched(const std::string &folder) const;

private:
  // A folder's identity and last change as the host keeps them.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
  };
  struct Folder {
    // Watched, it is read again only when a notice says so (stale); else
    // when its stamp moves.
    bool watched = false, stale = false;
    bool unwatchable = false; // a watch was refused
    long uses = 0;            // lookups, for watch_from
    Stamp stamp;
    // Read within the coarse clock of its last change: a change made since
    // may not show in the stamp, so a miss reads it again, and so does any
    // use once that time has passed.
    bool racy = false;
    FolderNames names;
    // Host names the code page cannot name.
    std::vector<std::string> unnamed;
  };
  Folder *folder_of(const std::string &folder, bool missed);
  Folder *known_folder(const std::string &folder);
  void forget(const std::string &folder);
  bool fresh(const Folder &f, const Stamp &now, bool missed) const;
  bool wants_watch(const Folder &f) const;
  void start_watching(const std::string &folder, Folder &f);
  bool read_folder(const std::string &folder, const Stamp &stamp, Folder *f);
  static bool stamp_of(const std::string &folder, Stamp *s);
  static bool same_stamp(const Stamp &a, const Stamp &b);
  static void take_stamp(const std::string &folder, Folder &f);
  // The notices that came since the last call, marked on the folders.
  void take_notices();
  void mark_stale(std::string_view path, Stale scope);

  std::unordered_map<std::string, Folder> folders_;
  std::pair<const std::string, Folder> *last_ = nullptr; // known_folder's
  long watch_from_;
  FolderWatch watch_;
  long reads_ = 0;
  std::string status_path_; // the host path find asks the status of
  std::unordered_set<std::string> told_; // host paths note_miss gave
  std::vector<std::filesystem::path> unseen_;
};

} // namespace sim
