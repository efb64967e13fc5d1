#include "platform/sim/image_drive.h"

#include <algorithm>

namespace sim {

namespace {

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

u16 ImageDrive::look_up(const DosNames &names, DriveEntry *entry) {
  if (names.empty()) {
    *entry = DriveEntry{};
    entry->attributes = DriveEntry::directory_bit;
    return 0;
  }
  FatEntry e;
  u16 error = find_fat_entry(*image_, names, &e);
  if (!error)
    *entry = entry_of(e);
  return error;
}

// DOS's listing of a directory, in name order; of equal names (which only
// a damaged directory holds) the first, the one a lookup finds.
u16 ImageDrive::list(const DosNames &dir, std::vector<DriveEntry> *entries) {
  entries->clear();
  u16 error = 0;
  const FatDirectory *d = find_fat_directory(*image_, dir, &error);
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

u16 ImageDrive::read(const DosNames &file, std::vector<u8> *bytes) {
  bytes->clear();
  FatEntry e;
  u16 error = find_fat_entry(*image_, file, &e);
  if (!error && e.directory())
    error = dos_error_access_denied;
  if (!error)
    error = read_fat_file(*image_, e, bytes);
  return error;
}

} // namespace sim
