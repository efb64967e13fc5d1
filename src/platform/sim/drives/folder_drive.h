// A drive kept as a host folder. Host names are matched case-insensitively
// through the folder index (folder_index.h); only host names that are valid
// 8.3 names in the code page in use can be seen (a file DOS makes gets the
// UTF-8 name of its DOS name), and nothing outside the folder can be reached:
// no symbolic link is followed. A file is written to a temporary file beside
// its final name (unnamed where the host can make one, else hidden as
// .quildo-PID-N) and put in its place when whole; the mode a file system
// cannot keep is not kept, as cp does. A hidden temporary file of a run
// that is gone is removed by the next write into its folder.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/sim/drives/drive.h"
#include "platform/sim/drives/folder_index.h"

namespace sim {

// The temporary files of stopped runs that writes of this process removed,
// for a host to tell its user.
extern std::vector<std::filesystem::path> removed_leftovers;

class FolderDrive : public DriveFiles {
public:
  // watch_from: as FolderIndex takes it.
  explicit FolderDrive(const std::filesystem::path &root,
                       long watch_from = FolderIndex::default_watch_from)
      : root_(root.string()), index_(watch_from) {}

  u16 look_up(const DosNames &names, DriveEntry *entry) override;
  u16 locate(const DosNames &names, bool *directory) override;
  u16 list(const DosNames &dir, std::vector<DriveEntry> *entries) override;
  u16 open_reader(const DosNames &file,
                  std::unique_ptr<FileReader> *reader) override;
  u16 write(const DosNames &file, std::span<const u8> bytes,
            bool append) override;
  u16 write_from_host(const DosNames &file, const std::filesystem::path &source,
                      std::uint64_t size, DosStamp stamp) override;
  u16 write_from_reader(const DosNames &file, FileReader &reader,
                        std::uint64_t size, DosStamp stamp) override;
  u16 remove(const DosNames &file) override;
  u16 look_up_host(const DosNames &names, DriveEntry *entry,
                   std::filesystem::path *path) override;
  // The host file that holds file; false for a directory or none.
  bool host_file(const DosNames &file, std::filesystem::path *path);
  std::filesystem::path host_folder() const override { return root_; }
  bool writable() const override { return true; }
  std::string holds() const override { return "the folder " + root_; }
  // A folder can stand for a diskette drive (a FAT mount point, whose root
  // keeps no time of its own to show a change): after a change its index
  // is read again.
  void diskette_changed() override { index_.forget_in(root_); }
  // The writes it refused, and why.
  void take_faults(std::vector<DriveFault> *faults) override;
  void take_unseen_names(std::vector<std::filesystem::path> *paths) override;
  // How often the drive read a folder from the host: the measure of its
  // index that its tests hold it to.
  long folder_reads() const { return index_.reads(); }

  // Called when a write's bytes are all in the temporary file, just before
  // it is renamed over the final name: a test stops the machine there.
  std::function<void()> before_rename;

private:
  std::string root_;
  FolderIndex index_;
  std::vector<DriveFault> faults_;
};

} // namespace sim
