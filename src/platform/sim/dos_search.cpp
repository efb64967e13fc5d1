// Directory searches (4Eh, 4Fh) on the mapped drives, with DOSBox's rules:
// the pattern's last name matched field by field against the 8.3 names,
// directories only when the attributes ask for them, the entries in the
// order of DOSBox's directory cache. The search state lives in the machine,
// by the transfer area, where DOS keeps it in the area's first bytes.
#include <cstring>
#include <system_error>

#include "platform/sim/copy_command.h"
#include "platform/sim/state.h"

namespace sim {

namespace {

constexpr u16 path_not_found = 3;

FoundFile found_file(const DirEntry &e) {
  FoundFile f{};
  f.attributes = e.directory ? attribute_directory : 0x20; // archive
  std::error_code ec;
  if (!e.directory)
    f.size = static_cast<u32>(std::filesystem::file_size(e.host, ec));
  std::memcpy(f.name, e.name.c_str(), std::min<std::size_t>(e.name.size(), 12));
  return f;
}

// Every entry the pattern finds, or the DOS error of a search that finds
// nothing. DOSBox ends a search that names a directory with "\" at once.
u16 find_all(const Machine &m, const std::string &pattern, u8 attributes,
             std::deque<FoundFile> *found) {
  if (!pattern.empty() && pattern.back() == '\\')
    return dos_error_no_more_files;
  DosPath p;
  if (u16 error = full_path_of(m, pattern, &p))
    return error;
  std::string name = p.names.empty() ? "" : p.names.back();
  if (!p.names.empty())
    p.names.pop_back();
  std::vector<DirEntry> entries;
  if (!list_directory(m, p, &entries))
    return path_not_found;
  for (const DirEntry &e : entries)
    if ((!e.directory || (attributes & attribute_directory)) && !name.empty() &&
        wildcard_match(e.name, name))
      found->push_back(found_file(e));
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
  return error ? " -> error " + std::to_string(error)
               : " -> " + std::string(found->name) + " " +
                     std::to_string(found->size);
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
  log_call("find_first " + std::string(pattern) + " " + hex(attributes) +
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
  log_call("find_next" + outcome(error, found));
  return error;
}

void note_not_restored(const u8 *entry, u16 length, const char *file,
                       Shortfall why, u16 error) {
  machine().not_restored.push_back(
      {std::string(reinterpret_cast<const char *>(entry), length), file, why,
       error});
}
