// Host folders as DOS sees them, read once and indexed: each folder's
// entries by their DOS name (the upper-cased 8.3 name). Only regular files
// and folders are there: host names that are no valid 8.3 name, symbolic
// links, FIFOs, sockets and device nodes cannot be seen. A lookup is a hash
// probe. The index is kept true by the machine's own changes (note_added,
// note_removed) and read again when the folder's modification time or
// identity changes. The index lives as long as the process; forget_folders
// drops it all, for tests of the index itself, and forget_folders_in what
// it holds of one folder and the folders below it.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

struct FolderEntry {
  std::string dos_name;  // "DISK1.LST"
  std::string host_name; // "disk1.lst"
  bool directory = false;
};

// What the host says of one entry now.
struct HostStatus {
  bool directory = false, read_only = false;
  unsigned mode = 0; // the host's permission bits
  std::uint64_t size = 0;
  std::time_t modified = 0;
};

// The host entry that shows as dos_name in folder; the smallest host name
// wins when several do, so that a lookup never depends on the order of the
// host folder. False when there is none (or folder is none); else *entry
// says what it is, and *status, when asked for, what the host says of it
// at this call.
bool find_in_folder(const std::filesystem::path &folder,
                    const std::string &dos_name, FolderEntry *entry,
                    HostStatus *status);

// What the host says of path now; false when it is not there or is
// neither a regular file nor a folder.
bool host_status(const std::filesystem::path &path, HostStatus *status);

// Every visible entry of folder, sorted by DOS name, then host name; false
// when folder cannot be read.
bool list_folder(const std::filesystem::path &folder,
                 std::vector<FolderEntry> *entries);

// The machine's own changes: an entry made in folder, or one taken out.
void note_added(const std::filesystem::path &folder, const FolderEntry &e);
void note_removed(const std::filesystem::path &folder,
                  const std::string &host_name);

void forget_folders();
void forget_folders_in(const std::filesystem::path &root);

// How often a folder was read from the host since the start, for tests of
// the index itself.
long folder_reads();

} // namespace sim
