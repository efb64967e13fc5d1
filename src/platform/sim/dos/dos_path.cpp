#include "platform/sim/dos/dos_path.h"

#include <algorithm>
#include <string_view>

namespace sim {

namespace {

// DOSBox refuses a path of 80 characters or more.
constexpr std::size_t path_limit = 80;

// DOS keeps 8 characters of a name and 3 of its extension; a dot that ends
// the name says only "no extension".
std::string cut_to_8_3(const std::string &name) {
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, std::min<std::size_t>(dot, 8));
  if (dot == std::string::npos || dot + 1 == name.size())
    return base;
  return base + "." + name.substr(dot + 1, 3);
}

} // namespace

std::string DosPath::text() const {
  std::string s(1, drive);
  s += ":";
  for (const std::string &n : names)
    s += "\\" + n;
  return names.empty() ? s + "\\" : s;
}

DosPath DosPath::parent() const {
  DosPath p = *this;
  if (!p.names.empty())
    p.names.pop_back();
  return p;
}

bool drive_present(const Machine &m, char drive) {
  return m.drives.count(drive) != 0 ||
         (drive != 0 && m.builtin_drives.find(drive) != std::string::npos);
}

// Every service that takes a path passes here, most of them several times
// a file: the path made whole is built once, in room reserved for it.
u16 resolve_path(const Machine &m, const std::string &path, DosPath *p) {
  std::string_view given = path;
  p->drive = static_cast<char>('A' + m.current_drive);
  if (given.size() >= 2 && given[1] == ':') {
    p->drive = upper(given[0]);
    given.remove_prefix(2);
  }
  if (!drive_present(m, p->drive))
    return dos_error_invalid_drive;
  if (given.size() >= path_limit)
    return dos_error_path_not_found;
  p->names.clear();
  std::string rest;
  if (given.empty() || (given[0] != '\\' && given[0] != '/')) {
    const std::string &current =
        m.current_dir[static_cast<std::size_t>(p->drive - 'A')];
    rest.reserve(current.size() + given.size() + 2);
    rest = current;
    rest += '\\';
  } else {
    rest.reserve(given.size() + 1);
  }
  rest += given;
  rest += '\\';
  const bool drops_blanks = rules_of(m.flavour).drops_blanks;
  std::string part;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c != '\\' && c != '/') {
      // DOSBox drops a blank before it looks at the names: "\\ \\" is an
      // empty name, ". " is ".".
      if (c == ' ' && drops_blanks)
        continue;
      if (!path_byte(static_cast<unsigned char>(c)))
        return dos_error_path_not_found;
      part += upper(c);
      continue;
    }
    if (part.find_first_not_of('.') == std::string::npos) {
      // "." stays, ".." goes up one, "..." two...
      for (std::size_t up = part.size(); up > 1 && !p->names.empty(); --up)
        p->names.pop_back();
    } else if (part.find('.') != part.rfind('.')) {
      // A second dot: no such file in the last name, no such path before.
      return i + 1 == rest.size() ? dos_error_file_not_found
                                  : dos_error_path_not_found;
    } else {
      p->names.push_back(cut_to_8_3(part));
    }
    part.clear();
  }
  // The length of the path after its drive, as text() would spell it.
  std::size_t length = p->names.empty() ? 1 : 0;
  for (const std::string &n : p->names)
    length += 1 + n.size();
  return length >= path_limit ? dos_error_path_not_found : 0;
}

const Device *device_of(const DosPath &p, Flavour flavour) {
  return p.names.empty() ? nullptr : device_named(p.names.back(), flavour);
}

std::string full_dos_path(const Machine &m, const std::string &path) {
  DosPath p;
  return resolve_path(m, path, &p) == 0 ? p.text() : "";
}

} // namespace sim
