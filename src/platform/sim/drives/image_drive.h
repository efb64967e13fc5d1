// A drive that reads a FAT diskette (fat_image.h) from a medium: an image
// file or a block device (medium.h), read-only. Every write the machine
// asks of it answers 19, as a write-protected disk does; the medium is
// never opened for writing. Damage inside the volume answers 30, a read
// fault, for the file (or the directory) it touches only.
//
// What is in the drive is read when the drive is first used, and again
// after each change of diskette: the one the user makes at a prompt
// (diskette_changed), and any other, which every lookup, listing and read
// looks for first. A drive without a diskette answers 21, not ready; a
// file during whose read the medium changed fails with 30, never with
// bytes of two diskettes.
#pragma once

#include <memory>

#include "platform/sim/drives/drive.h"
#include "platform/sim/drives/fat_image.h"

namespace sim {

class ImageDrive : public DriveFiles {
public:
  explicit ImageDrive(std::filesystem::path path)
      : medium_(std::make_shared<Medium>(std::move(path))) {}
  // A diskette held in memory (load_fat_image), which nobody changes.
  explicit ImageDrive(FatImage image)
      : image_(std::move(image)), loaded_(true), read_afresh_(false) {}

  u16 look_up(const DosNames &names, DriveEntry *entry) override;
  u16 list(const DosNames &dir, std::vector<DriveEntry> *entries) override;
  u16 open_reader(const DosNames &file,
                  std::unique_ptr<FileReader> *reader) override;
  void diskette_changed() override { read_afresh_ = medium_ != nullptr; }
  void take_faults(std::vector<DriveFault> *faults) override;
  std::string holds() const override;
  std::filesystem::path medium_path() const override {
    return medium_ ? medium_->path() : std::filesystem::path();
  }

  // The medium of a drive made from a path.
  Medium &medium() { return *medium_; }

private:
  // The volume of the medium in the drive now: 0, or the error that the
  // call meeting it answers, with the fault noted against names.
  u16 ready(const DosNames &names);
  u16 noted(u16 error, const DosNames &names, MediumFault fault);
  // The entry of file and the clusters that hold it: 0, 2, 3, 5 for a
  // directory, or the drive's error.
  u16 open_file(const DosNames &file, FatEntry *e, std::vector<u32> *chain);
  // n bytes of file, whose clusters chain names, from byte at, on the
  // medium that was read when the file was opened.
  u16 read_block(const DosNames &file, const std::vector<u32> &chain,
                 std::uint64_t at, u8 *into, std::size_t n);
  friend class ImageFileReader;

  std::shared_ptr<Medium> medium_;
  FatImage image_;
  bool loaded_ = false, read_afresh_ = true;
  // How many times the drive began to read a diskette: a file opened on
  // one is not read from the next.
  u32 loads_ = 0;
  std::vector<DriveFault> faults_;
};

} // namespace sim
