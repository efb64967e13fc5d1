#include "platform/sim/drives/image_drive.h"

#include <algorithm>

namespace sim {

namespace {

// Faults kept between two takes: one entry's copy meets a few at most.
constexpr std::size_t fault_limit = 16;

DriveEntry entry_of(const FatEntry &e) {
  DriveEntry d;
  d.name = e.name;
  d.attributes = e.attributes;
  d.time = e.time;
  d.date = e.date;
  d.size = e.directory() ? 0 : e.size;
  return d;
}

} // namespace

// A file of the diskette read a block at a time: its chain is walked once,
// when it is opened, and the medium asked after each block. Once the drive
// has read another diskette, the file is gone with its own: what is left
// of it fails with 30.
class ImageFileReader : public FileReader {
public:
  ImageFileReader(ImageDrive &drive, DosNames file, std::vector<u32> chain,
                  u32 size)
      : drive_(drive), file_(std::move(file)), chain_(std::move(chain)),
        size_(size), loads_(drive.loads_) {}
  u16 read(u8 *into, std::size_t n, std::size_t *got) override {
    *got = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - at_));
    if (*got == 0)
      return 0;
    if (drive_.loads_ != loads_)
      return drive_.noted(dos_error_read_fault, file_,
                          {MediumFault::Kind::changed, 0, ""});
    u16 error = drive_.read_block(file_, chain_, at_, into, *got);
    if (error)
      *got = 0;
    at_ += *got;
    return error;
  }

private:
  ImageDrive &drive_;
  DosNames file_;
  std::vector<u32> chain_;
  std::uint64_t size_, at_ = 0;
  u32 loads_;
};

u16 ImageDrive::noted(u16 error, const DosNames &names, MediumFault fault) {
  if (faults_.size() < fault_limit)
    faults_.push_back({0, names, std::move(fault)});
  return error;
}

u16 ImageDrive::ready(const DosNames &names) {
  if (loaded_ && !read_afresh_ && (!medium_ || medium_->unchanged()))
    return 0;
  read_afresh_ = false;
  loaded_ = false;
  image_ = {};
  ++loads_;
  if (u16 error = medium_->open())
    return noted(error, names, medium_->fault());
  std::string fault = read_fat_medium(medium_, &image_);
  if (!fault.empty()) {
    MediumFault f = medium_->fault();
    if (f.kind == MediumFault::Kind::no_diskette)
      return noted(dos_error_not_ready, names, f);
    if (f.kind == MediumFault::Kind::none)
      f = {MediumFault::Kind::not_a_volume, 0, fault};
    return noted(dos_error_read_fault, names, f);
  }
  loaded_ = true;
  return 0;
}

void ImageDrive::take_faults(std::vector<DriveFault> *faults) {
  faults->insert(faults->end(), faults_.begin(), faults_.end());
  faults_.clear();
}

u16 ImageDrive::look_up(const DosNames &names, DriveEntry *entry) {
  if (u16 error = ready(names))
    return error;
  if (names.empty()) {
    *entry = DriveEntry{};
    entry->attributes = DriveEntry::directory_bit;
    return 0;
  }
  FatEntry e;
  u16 error = find_fat_entry(image_, names, &e);
  if (!error)
    *entry = entry_of(e);
  return error;
}

// DOS's listing of a directory, in name order; of equal names (which only
// a damaged directory holds) the first, the one a lookup finds.
u16 ImageDrive::list(const DosNames &dir, std::vector<DriveEntry> *entries) {
  entries->clear();
  if (u16 error = ready(dir))
    return error;
  u16 error = 0;
  const FatDirectory *d = find_fat_directory(image_, dir, &error);
  if (!d)
    return error;
  for (const FatEntry &e : d->entries)
    entries->push_back(entry_of(e));
  std::stable_sort(
      entries->begin(), entries->end(),
      [](const DriveEntry &a, const DriveEntry &b) { return a.name < b.name; });
  entries->erase(std::unique(entries->begin(), entries->end(),
                             [](const DriveEntry &a, const DriveEntry &b) {
                               return a.name == b.name;
                             }),
                 entries->end());
  return 0;
}

u16 ImageDrive::open_file(const DosNames &file, FatEntry *e,
                          std::vector<u32> *chain) {
  if (u16 error = ready(file))
    return error;
  u16 error = find_fat_entry(image_, file, e);
  if (!error && e->directory())
    error = dos_error_access_denied;
  if (!error && (error = fat_file_chain(image_, *e, chain)) != 0 && medium_)
    return noted(error, file, {MediumFault::Kind::damaged, 0, ""});
  return error;
}

u16 ImageDrive::open_reader(const DosNames &file,
                            std::unique_ptr<FileReader> *reader) {
  FatEntry e;
  std::vector<u32> chain;
  u16 error = open_file(file, &e, &chain);
  if (!error)
    *reader = std::make_unique<ImageFileReader>(*this, file, std::move(chain),
                                                e.size);
  return error;
}

// The medium is asked after the clusters are read, as it was before them
// when the file was opened: a change between the two leaves no file of
// mixed bytes.
u16 ImageDrive::read_block(const DosNames &file, const std::vector<u32> &chain,
                           std::uint64_t at, u8 *into, std::size_t n) {
  if (!medium_)
    return read_fat_range(image_, chain, at, into, n);
  medium_->forget_fault();
  u16 error = read_fat_range(image_, chain, at, into, n);
  if (error == dos_error_not_ready)
    return noted(error, file, medium_->fault());
  if (read_afresh_ || !medium_->unchanged()) {
    read_afresh_ = true;
    return noted(dos_error_read_fault, file,
                 {MediumFault::Kind::changed, 0, ""});
  }
  if (error == dos_error_read_fault) {
    MediumFault f = medium_->fault();
    if (f.kind == MediumFault::Kind::none)
      f.kind = MediumFault::Kind::damaged; // by the volume's own tables
    return noted(error, file, f);
  }
  return error;
}

std::string ImageDrive::holds() const {
  std::string volume =
      loaded_ && !image_.label.empty() ? " (volume " + image_.label + ")" : "";
  if (!medium_)
    return loaded_ ? "a diskette" + volume : "";
  return (medium_->is_device() ? "the diskette in " : "the image ") +
         medium_->path().string() + volume;
}

} // namespace sim
