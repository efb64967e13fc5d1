// The host's notices of changes to the folders of an index (inotify), so
// that a lookup learns of a change made from outside with one read of the
// notices instead of a stat of each folder on its way. Only a folder whose
// every change passes through this host's kernel is watched: a local disk
// or memory file system, reached by a path without a symbolic link. Another
// (FAT through FUSE, a network share, an overlay) keeps to its stamp.
//
// Each watched folder's path is watched too, for a folder on it that is
// moved or removed, so that the path names the folder the index read.
//
// Only the changes of a folder's entries are asked for, never those of
// the files in it: a watch of those would cost every open, read and close
// in the folder a look at it, and each copy a notice. An entry's status is
// asked of the host at each lookup that wants it anyway. Two changes send
// no notice the index hears: something mounted over a watched folder, and
// a change of the folder's own permissions. Until the index is read again
// (every drive forgets it at each disk prompt), it still says what the
// folder held; a file that cannot be reached then is refused as it is
// opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

// A change of a folder's entries that the index made itself: its notice
// says nothing new.
enum class OwnChange : std::uint8_t { created, moved_in, removed };

// What a notice asks the index to read again: the folder itself, the folder
// and every folder below it, or everything.
enum class Stale : std::uint8_t { folder, tree, everything };

class FolderWatch {
public:
  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch &) = delete;
  FolderWatch &operator=(const FolderWatch &) = delete;

  // Starts watching folder and the folders on its path; false when its
  // every change would not be noticed, and it must be asked for its stamp.
  bool watch(const std::string &folder);
  // Whether any folder is watched: else there is nothing to read.
  bool watching() const { return !paths_.empty(); }
  // The index's own change of name in folder, made just now.
  void expect(const std::string &folder, OwnChange change,
              std::string_view name);
  // Reads the notices that came, one read when there is nothing new, and
  // hands stale(path, scope) each folder that changed from outside.
  template <class F> void take(F stale) {
    if (watching())
      take_notices([](void *f, std::string_view p,
                      Stale s) { (*static_cast<F *>(f))(p, s); },
                   &stale);
  }

private:
  using Report = void (*)(void *, std::string_view, Stale);
  struct Expected {
    std::uint32_t mask;
    std::string name;
  };
  struct Watched {
    std::string path;
    bool entries = false; // its entries' changes asked for, not only its own
    std::vector<Expected> expected;
  };
  bool open();
  int add(const std::string &path, bool entries);
  void drop(int wd);
  void drop_tree(std::string_view path);
  void take_notices(Report report, void *to);
  void take_one(int wd, std::uint32_t mask, std::string_view name,
                Report report, void *to);

  int fd_ = -1;
  bool opened_ = false;
  std::unordered_map<int, Watched> watched_;   // by watch descriptor
  std::unordered_map<std::string, int> paths_; // the same, by path
  std::size_t expected_ = 0;                   // in all of watched_
};

} // namespace sim
