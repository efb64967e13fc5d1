// Directory searches (4Eh, 4Fh) on the drives, with DOSBox's rules: the
// path made whole by the one resolver, its last name matched as DOS matches
// patterns, directories, hidden and system files only when the attributes
// ask for them, the entries in name order after a subdirectory's "." and
// "..". The search state lives in the
// machine, by the transfer area, where DOS keeps it in the area's first bytes.
#include <cstring>

#include "platform/sim/attached.h"
#include "platform/sim/dos/drive_files.h"

namespace sim {

namespace {

constexpr u8 device_attribute = 0x40;
// An entry with any of these is found only when the search asks for it.
constexpr u8 special_attributes = 0x16; // directory, system, hidden

FoundFile found_file(const std::string &name, u8 attributes, u16 time, u16 date,
                     u32 size) {
  FoundFile f{};
  f.attributes = attributes;
  f.time = time;
  f.date = date;
  f.size = size;
  std::memcpy(f.name, name.c_str(), std::min<std::size_t>(name.size(), 12));
  return f;
}

// Every entry the pattern finds, or the DOS error of a search that finds
// nothing. DOSBox ends a search that names a directory with "\" at once,
// and finds a device under its base name in any directory that is there.
u16 find_all(const Machine &m, const std::string &pattern, u8 attributes,
             std::deque<FoundFile> *found) {
  if (!pattern.empty() && pattern.back() == '\\')
    return dos_error_no_more_files;
  DosPath p;
  if (u16 error = resolve_path(m, pattern, &p))
    return error;
  if (device_at(m, p) != nullptr) {
    found->push_back(found_file(p.last().substr(0, p.last().find('.')),
                                device_attribute, 0, 0, 0));
    return 0;
  }
  std::vector<DriveEntry> entries;
  u16 error =
      p.last().empty() ? 0 : list_directory(m, p.parent(), p.last(), &entries);
  // A drive that cannot be read says so; anything else is no such path.
  if (error == dos_error_not_ready || error == dos_error_read_fault)
    return error;
  if (error)
    return dos_error_path_not_found;
  // A subdirectory holds "." and ".." first, found when directories are
  // asked for.
  if ((attributes & attribute_directory) && p.names.size() > 1 &&
      has_wildcard(p.last()))
    for (const char *dots : {".", ".."})
      if (matches_pattern(dots, p.last()))
        found->push_back(found_file(dots, attribute_directory, 0, 0, 0));
  for (const DriveEntry &e : entries)
    if ((e.attributes & ~attributes & special_attributes) == 0)
      found->push_back(
          found_file(e.name, e.attributes, e.time, e.date, e.size));
  return found->empty() ? dos_error_no_more_files : 0;
}

u16 take_next(std::deque<FoundFile> &left, FoundFile *found) {
  if (left.empty())
    return dos_error_no_more_files;
  std::memcpy(&found->attributes, &left.front().attributes,
              sizeof *found - sizeof found->search_state);
  left.pop_front();
  return 0;
}

std::string outcome(u16 error, const FoundFile *found) {
  return answer_of(error, error ? ""
                                : std::string(found->name) + " " +
                                      std::to_string(found->size));
}

} // namespace

} // namespace sim

using namespace sim;

u16 dos_find_first(FoundFile *found, const char *pattern, u8 attributes) {
  Machine &m = machine();
  std::deque<FoundFile> &left = m.searches[found];
  left.clear();
  u16 error = injected_fault("find_first");
  if (!error)
    error = find_all(m, pattern, attributes, &left);
  if (!error)
    error = take_next(left, found);
  if (call_wanted())
    log_call("find_first", std::string(pattern) + " " + hex(attributes),
             outcome(error, found));
  return error;
}

u16 dos_find_next(FoundFile *found) {
  Machine &m = machine();
  u16 error = injected_fault("find_next");
  auto it = m.searches.find(found);
  if (!error && it == m.searches.end())
    error = dos_error_no_more_files;
  if (!error)
    error = take_next(it->second, found);
  if (call_wanted())
    log_call("find_next", "", outcome(error, found));
  return error;
}
