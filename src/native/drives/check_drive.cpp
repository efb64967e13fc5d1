#include "native/drives/check_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "native/drives/content_digest.h"
#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"

namespace native {

namespace {

using sim::dos_error_access_denied;
using sim::DosNames;
using sim::DriveEntry;
using sim::MediumFault;

constexpr std::size_t block_size = 1 << 16;

// A fault the folder would have met, kept as a folder keeps its own: the
// first 16 since they were last taken.
void note_fault(std::vector<sim::DriveFault> *faults, const DosNames &names,
                MediumFault::Kind kind, int host_error = 0) {
  if (faults->size() < 16)
    faults->push_back(
        {0, names, {kind, 0, host_error ? std::strerror(host_error) : ""}});
}

bool stopping() { return sim::stop_wanted && sim::stop_wanted(); }

} // namespace

u16 CheckDrive::look_up(const DosNames &names, DriveEntry *entry) {
  if (auto w = written_.find(names); w != written_.end()) {
    *entry = w->second.entry;
    return 0;
  }
  if (removed_.count(names))
    return dos_error_file_not_found;
  return folder_->look_up(names, entry);
}

u16 CheckDrive::locate(const DosNames &names, bool *directory) {
  if (written_.count(names)) {
    *directory = false;
    return 0;
  }
  if (removed_.count(names))
    return dos_error_file_not_found;
  return folder_->locate(names, directory);
}

u16 CheckDrive::list(const DosNames &dir, std::vector<DriveEntry> *entries) {
  if (u16 error = folder_->list(dir, entries))
    return error;
  std::erase_if(*entries, [&](const DriveEntry &e) {
    DosNames names = dir;
    names.push_back(e.name);
    return removed_.count(names) || written_.count(names);
  });
  // The run's files of dir sort together, right after dir itself.
  for (auto w = written_.upper_bound(dir);
       w != written_.end() && w->first.size() > dir.size() &&
       std::equal(dir.begin(), dir.end(), w->first.begin());
       ++w)
    if (w->first.size() == dir.size() + 1)
      entries->push_back(w->second.entry);
  std::sort(
      entries->begin(), entries->end(),
      [](const DriveEntry &a, const DriveEntry &b) { return a.name < b.name; });
  return 0;
}

u16 CheckDrive::open_reader(const DosNames &file,
                            std::unique_ptr<sim::FileReader> *reader) {
  if (written_.count(file))
    return dos_error_access_denied;
  if (removed_.count(file))
    return dos_error_file_not_found;
  return folder_->open_reader(file, reader);
}

// What the folder would refuse of a write to file: 0, or its error, with
// the fault it tells of.
u16 CheckDrive::admit(const DosNames &file) {
  if (file.empty())
    return dos_error_access_denied;
  std::string host_name;
  if (!sim::host_name_of_dos(file.back(), &host_name) ||
      sim::dos_name_of_host(host_name) != file.back())
    return dos_error_access_denied;
  bool directory = false;
  if (folder_->locate(DosNames(file.begin(), file.end() - 1), &directory) !=
          0 ||
      !directory)
    return dos_error_path_not_found;
  DriveEntry old;
  if (look_up(file, &old) != 0)
    return 0;
  if (old.directory() || old.read_only()) {
    note_fault(&faults_, file,
               old.directory() ? MediumFault::Kind::directory_in_the_way
                               : MediumFault::Kind::read_only_file);
    return dos_error_access_denied;
  }
  return 0;
}

void CheckDrive::keep(const DosNames &file, std::uint64_t size,
                      sim::DosStamp stamp, std::string digest) {
  std::time_t t = 0;
  // A stamp that is no date is left out, as the host would: the file
  // would get the time it was written.
  if (!sim::host_time_of(stamp, &t))
    stamp = sim::dos_stamp_of(std::time(nullptr));
  DriveEntry entry;
  entry.name = file.back();
  entry.size = static_cast<u32>(std::min<std::uint64_t>(size, UINT32_MAX));
  entry.date = stamp.date;
  entry.time = stamp.time;
  DriveEntry old;
  growth_ += static_cast<std::int64_t>(entry.size) -
             (look_up(file, &old) == 0 ? std::int64_t{old.size} : 0);
  removed_.erase(file);
  written_[file] = {entry, std::move(digest)};
}

u16 CheckDrive::write(const DosNames &file, std::span<const u8> bytes,
                      bool append) {
  if (u16 error = admit(file))
    return error;
  DriveEntry old;
  bool grows = append && look_up(file, &old) == 0;
  std::string digest;
  // What an append adds to is not read: its digest is not known.
  if (!grows) {
    ContentDigest d;
    d.add(bytes.data(), bytes.size());
    digest = d.hex();
  }
  keep(file, (grows ? old.size : 0) + bytes.size(),
       sim::dos_stamp_of(std::time(nullptr)), digest);
  return 0;
}

// Read as the folder's own copy reads it, with no symbolic link followed.
u16 CheckDrive::write_from_host(const DosNames &file,
                                const std::filesystem::path &source,
                                std::uint64_t size, sim::DosStamp stamp) {
  if (u16 error = admit(file))
    return error;
  std::uint64_t got = 0;
  std::string digest = file_digest(source, size, &got);
  if (digest.empty()) {
    note_fault(&faults_, file, MediumFault::Kind::write_refused, errno);
    return dos_error_access_denied;
  }
  keep(file, got, stamp, std::move(digest));
  return 0;
}

u16 CheckDrive::write_from_reader(const DosNames &file, sim::FileReader &reader,
                                  std::uint64_t size, sim::DosStamp stamp) {
  if (u16 error = admit(file))
    return error;
  ContentDigest digest;
  static thread_local u8 block[block_size];
  std::uint64_t left = size;
  while (left > 0) {
    if (stopping())
      return dos_error_access_denied;
    std::size_t got = 0;
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, block_size));
    if (u16 error = reader.read(block, n, &got))
      return error;
    if (got == 0)
      break; // the source is shorter
    digest.add(block, got);
    left -= got;
  }
  keep(file, size - left, stamp, digest.hex());
  return 0;
}

u16 CheckDrive::remove(const DosNames &file) {
  DriveEntry e;
  if (u16 error = look_up(file, &e))
    return error;
  if (e.directory())
    return dos_error_access_denied;
  growth_ -= e.size;
  written_.erase(file);
  removed_.insert(file);
  return 0;
}

u16 CheckDrive::look_up_host(const DosNames &names, DriveEntry *entry,
                             std::filesystem::path *path) {
  auto w = written_.find(names);
  if (w == written_.end()) {
    if (removed_.count(names))
      return dos_error_file_not_found;
    return folder_->look_up_host(names, entry, path);
  }
  *entry = w->second.entry;
  DriveEntry there;
  if (folder_->look_up_host(names, &there, path) == 0)
    return 0;
  std::string host_name;
  sim::host_name_of_dos(names.back(), &host_name);
  if (folder_->look_up_host(DosNames(names.begin(), names.end() - 1), &there,
                            path) == 0)
    *path /= host_name;
  return 0;
}

void CheckDrive::take_faults(std::vector<sim::DriveFault> *faults) {
  folder_->take_faults(faults);
  faults->insert(faults->end(), faults_.begin(), faults_.end());
  faults_.clear();
}

std::string CheckDrive::digest_of(const DosNames &names) const {
  auto w = written_.find(names);
  return w == written_.end() ? std::string() : w->second.digest;
}

} // namespace native
