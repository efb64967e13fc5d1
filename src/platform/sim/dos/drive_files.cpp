#include "platform/sim/dos/drive_files.h"

#include <algorithm>
#include <limits>

namespace sim {

namespace {

// A built-in drive: an empty root, and nothing can be written there.
class EmptyDrive : public DriveFiles {
public:
  u16 look_up(const DosNames &names, DriveEntry *entry) override {
    if (!names.empty())
      return names.size() > 1 ? dos_error_path_not_found
                              : dos_error_file_not_found;
    *entry = DriveEntry{};
    entry->attributes = DriveEntry::directory_bit;
    return 0;
  }
  u16 list(const DosNames &dir, std::vector<DriveEntry> *entries) override {
    entries->clear();
    return dir.empty() ? 0 : dos_error_path_not_found;
  }
  u16 open_reader(const DosNames &file,
                  std::unique_ptr<FileReader> *) override {
    DriveEntry e;
    u16 error = look_up(file, &e);
    return error ? error : dos_error_access_denied;
  }
};

DriveFiles &kind_of(const Machine &m, char drive) {
  static EmptyDrive empty;
  auto it = m.drives.find(drive);
  return it == m.drives.end() || !it->second.files ? empty : *it->second.files;
}

std::optional<std::uint64_t> *free_bytes_of(Machine &m, char drive) {
  auto it = m.drives.find(drive);
  return it == m.drives.end() ? nullptr : &it->second.free_bytes;
}

// The bytes that p can take: as many as the drive has free, plus those the
// file now holds when it is to be replaced.
std::uint64_t room_for(Machine &m, const DosPath &p, bool append) {
  auto *free = free_bytes_of(m, p.drive);
  if (!free || !*free)
    return std::numeric_limits<std::uint64_t>::max();
  DriveEntry old;
  bool replaced = !append && look_up(m, p, &old) == 0 && !old.directory();
  return **free + (replaced ? old.size : 0);
}

// What a write of n bytes that succeeded leaves free.
void take_room(Machine &m, const DosPath &p, std::uint64_t room,
               std::uint64_t n) {
  auto *free = free_bytes_of(m, p.drive);
  if (free && *free)
    **free = room - n;
}

} // namespace

u16 look_up(const Machine &m, const DosPath &p, DriveEntry *entry) {
  return kind_of(m, p.drive).look_up(p.names, entry);
}

const Device *device_at(const Machine &m, const DosPath &p) {
  const Device *d = device_of(p, m.flavour);
  bool directory = false;
  return d && locate(m, p.parent(), &directory) == 0 && directory ? d : nullptr;
}

u16 locate(const Machine &m, const DosPath &p, bool *directory) {
  return kind_of(m, p.drive).locate(p.names, directory);
}

u16 list_directory(const Machine &m, const DosPath &dir,
                   const std::string &pattern,
                   std::vector<DriveEntry> *entries) {
  DriveFiles &kind = kind_of(m, dir.drive);
  if (has_wildcard(pattern)) {
    u16 error = kind.list(dir.names, entries);
    std::erase_if(*entries, [&pattern](const DriveEntry &e) {
      return !matches_pattern(e.name, pattern);
    });
    return error;
  }
  entries->clear();
  DriveEntry e;
  u16 error = kind.look_up(dir.names, &e);
  if (error == dos_error_not_ready || error == dos_error_read_fault)
    return error;
  if (error || !e.directory())
    return dos_error_path_not_found;
  DosNames names = dir.names;
  names.push_back(pattern);
  if (!pattern.empty() && kind.look_up(names, &e) == 0)
    entries->push_back(e);
  return 0;
}

u16 open_file_reader(const Machine &m, const DosPath &p,
                     std::unique_ptr<FileReader> *reader) {
  return kind_of(m, p.drive).open_reader(p.names, reader);
}

u16 write_file(Machine &m, const DosPath &p, std::span<const u8> bytes,
               bool append) {
  if (write_protected(m, p.drive))
    return dos_error_write_protected;
  std::uint64_t room = room_for(m, p, append);
  std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room));
  u16 error = kind_of(m, p.drive).write(p.names, bytes.first(n), append);
  if (!error)
    take_room(m, p, room, n);
  return error;
}

u16 look_up_host(const Machine &m, const DosPath &p, DriveEntry *entry,
                 std::filesystem::path *host) {
  return kind_of(m, p.drive).look_up_host(p.names, entry, host);
}

u16 write_copy(Machine &m, const DosPath &to, const CopySource &source,
               DosStamp stamp) {
  if (write_protected(m, to.drive))
    return dos_error_write_protected;
  std::uint64_t room = room_for(m, to, false);
  bool limited = room != std::numeric_limits<std::uint64_t>::max();
  std::uint64_t n = std::min(source.size, room);
  DriveFiles &kind = kind_of(m, to.drive);
  u16 error = 0;
  // A host file is copied whole where no limit counts: it may have grown
  // since it was found, and the host copies what it holds.
  if (!source.host.empty()) {
    n = limited ? n : room;
    error = kind.write_from_host(to.names, source.host, n, stamp);
  } else {
    error = kind.write_from_reader(to.names, *source.reader, n, stamp);
  }
  if (!error && limited)
    take_room(m, to, room, n);
  return error;
}

u16 remove_file(Machine &m, const DosPath &p) {
  if (write_protected(m, p.drive))
    return dos_error_write_protected;
  DriveEntry e;
  if (u16 error = look_up(m, p, &e))
    return error;
  u16 error = kind_of(m, p.drive).remove(p.names);
  auto *free = free_bytes_of(m, p.drive);
  if (!error && free && *free)
    **free += e.size;
  return error;
}

bool write_protected(const Machine &m, char drive) {
  auto it = m.drives.find(drive);
  return it != m.drives.end() && it->second.write_protected();
}

} // namespace sim
