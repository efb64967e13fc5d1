// The destination of a run that checks a set without writing: the folder
// drive as it is, and beside it, never on the host, the entries of what
// the run's copies would have written. A copy reads its source whole,
// every sector as a restore would, and keeps its size, its date and time
// and the digest of its bytes; the program's own check after each copy
// then finds the file as a restore would have left it. The folder's own
// refusals (a directory or a read-only file in the way, a name it could
// not show, no such directory) are made as the folder makes them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/drives/drive.h"

namespace native {

class CheckDrive : public sim::DriveFiles {
public:
  explicit CheckDrive(std::shared_ptr<sim::DriveFiles> folder)
      : folder_(std::move(folder)) {}

  u16 look_up(const sim::DosNames &names, sim::DriveEntry *entry) override;
  u16 locate(const sim::DosNames &names, bool *directory) override;
  u16 list(const sim::DosNames &dir,
           std::vector<sim::DriveEntry> *entries) override;
  // What a copy would have written is not kept: reading it is refused.
  u16 open_reader(const sim::DosNames &file,
                  std::unique_ptr<sim::FileReader> *reader) override;
  u16 write(const sim::DosNames &file, std::span<const u8> bytes,
            bool append) override;
  u16 write_from_host(const sim::DosNames &file,
                      const std::filesystem::path &source, std::uint64_t size,
                      sim::DosStamp stamp) override;
  u16 write_from_reader(const sim::DosNames &file, sim::FileReader &reader,
                        std::uint64_t size, sim::DosStamp stamp) override;
  u16 remove(const sim::DosNames &file) override;
  // For a file a copy would have written, the host file it would be.
  u16 look_up_host(const sim::DosNames &names, sim::DriveEntry *entry,
                   std::filesystem::path *path) override;
  std::filesystem::path host_folder() const override {
    return folder_->host_folder();
  }
  std::filesystem::path medium_path() const override {
    return folder_->medium_path();
  }
  bool writable() const override { return true; }
  std::string holds() const override { return folder_->holds(); }
  void diskette_changed() override { folder_->diskette_changed(); }
  void take_faults(std::vector<sim::DriveFault> *faults) override;
  void take_unseen_names(std::vector<std::filesystem::path> *paths) override {
    folder_->take_unseen_names(paths);
  }

  // The SHA-256 digest of what the run's last copy to names would have
  // written; empty when none did, or its bytes are not all known.
  std::string digest_of(const sim::DosNames &names) const;
  // The bytes the folder's files would have grown by (less when the run
  // would have made them smaller).
  std::int64_t growth() const { return growth_; }

private:
  struct Written {
    sim::DriveEntry entry;
    std::string digest;
  };
  u16 admit(const sim::DosNames &file);
  void keep(const sim::DosNames &file, std::uint64_t size, sim::DosStamp stamp,
            std::string digest);

  std::shared_ptr<sim::DriveFiles> folder_;
  std::map<sim::DosNames, Written> written_;
  std::set<sim::DosNames> removed_;
  std::vector<sim::DriveFault> faults_;
  std::int64_t growth_ = 0;
};

} // namespace native
