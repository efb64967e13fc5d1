#include "platform/sim/host_path.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr u16 file_not_found = 2, path_not_found = 3;

bool name_character(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("$#@()!%{}`~_-&'^", c) != nullptr;
}

std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The host entry of directory dir that shows as name; the smallest host
// name wins when several do, so that a lookup never depends on the order of
// the host directory.
fs::path find_entry(const fs::path &dir, const std::string &name) {
  std::error_code ec;
  fs::path found;
  for (const fs::directory_entry &e : fs::directory_iterator(dir, ec)) {
    std::error_code sec;
    if (fs::is_symlink(e.symlink_status(sec)) || sec)
      continue;
    std::string host = e.path().filename().string();
    if (dos_name_of_host(host) != name)
      continue;
    if (found.empty() || host < found.filename().string())
      found = e.path();
  }
  return found;
}

} // namespace

std::string dos_name_of_host(const std::string &host_name) {
  std::string name = upper(host_name);
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 ||
      (dot != std::string::npos && ext.empty()))
    return "";
  for (char c : base + ext)
    if (!name_character(static_cast<unsigned char>(c)))
      return "";
  return name;
}

std::string dos_component(const std::string &component, bool last,
                          Flavour flavour, u16 *error) {
  *error = last ? file_not_found : path_not_found;
  std::string c;
  for (char ch : upper(component)) {
    unsigned char u = static_cast<unsigned char>(ch);
    if (u == ' ' && flavour == Flavour::dosbox)
      continue; // DOSBox drops blanks from names
    if (u == '*' || u == '?')
      return "";
    if (u != '.' && u != ' ' && u < 0x80 && !name_character(u)) {
      *error = path_not_found;
      return "";
    }
    c += ch;
  }
  if (c.empty() || c == "." || c == "..") {
    *error = path_not_found;
    return "";
  }
  std::size_t dot = c.find('.');
  std::string base = c.substr(0, std::min<std::size_t>(dot, 8));
  if (dot == std::string::npos)
    return base;
  std::string ext = c.substr(dot + 1);
  if (ext.find('.') != std::string::npos || base.empty())
    return "";
  ext = ext.substr(0, 3);
  return ext.empty() ? base : base + "." + ext;
}

HostFile find_host_file(const fs::path &root,
                        const std::vector<std::string> &components,
                        Flavour flavour) {
  HostFile f;
  f.path = root;
  f.directory = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string name = dos_component(components[i], last, flavour, &f.error);
    if (name.empty())
      return f;
    fs::path next = find_entry(f.path, name);
    std::error_code ec;
    bool directory = !next.empty() && fs::is_directory(next, ec);
    if (next.empty() || (!last && !directory)) {
      f.error = last ? file_not_found : path_not_found;
      return f;
    }
    f.path = next;
    f.directory = directory;
  }
  f.error = 0;
  return f;
}

} // namespace sim
