#include "platform/sim/copy_command.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/sim/host_path.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr u16 file_not_found = 2, path_not_found = 3, invalid_drive = 15;
// DOSBox refuses a path of 80 characters or more.
constexpr std::size_t path_limit = 80;

// The bytes DOSBox lets stand in a path (the blanks it then drops).
bool name_byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c >= 0x80 ||
         std::strchr(" $#@()!%{}`~_-.*?&'+^", c) != nullptr;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string s) {
  for (char &c : s)
    c = upper(c);
  return s;
}

bool drive_present(const Machine &m, char drive) {
  return m.drives.count(drive) != 0 ||
         (drive != 0 && m.builtin_drives.find(drive) != std::string::npos);
}

// DOS keeps 8 characters of a name and 3 of its extension; DOSBox also
// drops blanks, and a dot that ends the name says only "no extension".
std::string cut_to_8_3(std::string name, Flavour flavour) {
  if (flavour == Flavour::dosbox)
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, std::min<std::size_t>(dot, 8));
  if (dot == std::string::npos || dot + 1 == name.size())
    return base;
  return base + "." + name.substr(dot + 1, 3);
}

// The 11 bytes of an FCB name: blanks fill, "*" turns the rest of its
// field into "?".
std::string fcb_form(const std::string &name) {
  std::string form(11, ' ');
  std::size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&form](const std::string &part, std::size_t at,
                      std::size_t size) {
    for (std::size_t i = 0; i < part.size() && i < size; ++i) {
      if (part[i] == '*') {
        std::fill(form.begin() + static_cast<long>(at + i),
                  form.begin() + static_cast<long>(at + size), '?');
        return;
      }
      form[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return form;
}

bool read_host_file(const fs::path &p, std::vector<u8> *bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in)
    return false;
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// "/X" followed by a blank, a tab, another switch or the end: taken out of
// the arguments, as the shell's switch scan does.
bool take_switch(std::string &args, const std::string &name) {
  for (std::size_t at = args.find('/'); at != std::string::npos;
       at = args.find('/', at + 1)) {
    std::size_t end = at + 1 + name.size();
    if (upper(args.substr(at + 1, name.size())) != name)
      continue;
    if (end < args.size() && args[end] != ' ' && args[end] != '\t' &&
        args[end] != '/')
      continue;
    args.erase(at, 1 + name.size());
    return true;
  }
  return false;
}

// The next word: up to a blank or a tab, or the text between double quotes.
std::string next_word(const std::string &args, std::size_t *at) {
  std::size_t i = *at;
  while (i < args.size() && (args[i] == ' ' || args[i] == '\t'))
    ++i;
  std::string word;
  if (i < args.size() && args[i] == '"') {
    std::size_t close = args.find('"', i + 1);
    std::size_t end = close == std::string::npos ? args.size() : close;
    word = args.substr(i + 1, end - i - 1);
    i = close == std::string::npos ? end : close + 1;
  } else {
    while (i < args.size() && args[i] != ' ' && args[i] != '\t')
      word += args[i++];
  }
  *at = i;
  return word;
}

bool is_directory(const Machine &m, const DosPath &p) {
  auto root = m.drives.find(p.drive);
  if (root == m.drives.end())
    return p.names.empty();
  HostFile f = find_host_file(root->second, p.names, m.flavour);
  return f.error == 0 && f.directory;
}

// Copies one file found by the source's pattern; the message is COPY's.
bool copy_one(const Machine &m, const DirEntry &from, DosPath to, bool verify) {
  std::vector<u8> bytes;
  if (!read_host_file(from.host, &bytes) ||
      !write_dos_file(m, to, bytes, false))
    return false;
  if (!verify)
    return true;
  std::vector<u8> back;
  auto root = m.drives.find(to.drive);
  HostFile f = find_host_file(root->second, to.names, m.flavour);
  return f.error == 0 && read_host_file(f.path, &back) && back == bytes;
}

// One source word copied to the target word; false when COPY gives up on
// the whole command.
bool copy_source(const Machine &m, std::string source,
                 const std::string &target, bool verify, std::string *out,
                 unsigned *count) {
  DosPath from, to;
  if (source.back() != ':' && full_path_of(m, source, &from) == 0 &&
      is_directory(m, from) && source.find("*.*") == std::string::npos)
    source += "\\*.*";
  if (full_path_of(m, source, &from) != 0 ||
      full_path_of(m, target, &to) != 0) {
    *out += "Illegal Path.\r\n";
    return false;
  }
  if (!to.names.empty() && to.names.back() == "*.*")
    to.names.pop_back();
  bool into_directory = is_directory(m, to);
  std::string pattern = from.names.empty() ? "" : from.names.back();
  if (!from.names.empty())
    from.names.pop_back();
  std::vector<DirEntry> entries;
  bool listed = list_directory(m, from, &entries);
  // An empty pattern matches only the "." and ".." entries DOSBox shows.
  bool found = listed && pattern.empty();
  for (const DirEntry &e : entries)
    found = found || wildcard_match(e.name, pattern);
  if (!found) {
    *out += "File " + source + " not found.\r\n";
    return false;
  }
  for (const DirEntry &e : entries) {
    if (e.directory || pattern.empty() || !wildcard_match(e.name, pattern))
      continue;
    DosPath file = to;
    if (into_directory)
      file.names.push_back(e.name);
    if (!copy_one(m, e, file, verify)) {
      *out += "Copy failure : " + target + ".\r\n";
      continue;
    }
    *out += " " + e.name + "\r\n";
    ++*count;
  }
  return true;
}

} // namespace

bool wildcard_match(const std::string &name, const std::string &pattern) {
  std::string n = fcb_form(name), p = fcb_form(pattern);
  for (std::size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i])
      return false;
  return true;
}

std::string DosPath::text() const {
  std::string s(1, drive);
  s += ":";
  for (const std::string &n : names)
    s += "\\" + n;
  return names.empty() ? s + "\\" : s;
}

u16 full_path_of(const Machine &m, const std::string &path, DosPath *p) {
  std::string rest = path;
  p->drive = static_cast<char>('A' + m.current_drive);
  if (rest.size() >= 2 && rest[1] == ':') {
    p->drive = upper(rest[0]);
    rest = rest.substr(2);
  }
  if (!drive_present(m, p->drive))
    return invalid_drive;
  if (rest.size() >= path_limit)
    return path_not_found;
  p->names.clear();
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/'))
    rest =
        m.current_dir[static_cast<std::size_t>(p->drive - 'A')] + "\\" + rest;
  std::string part;
  for (char c : rest + "\\") {
    if (c != '\\' && c != '/') {
      if (!name_byte(static_cast<unsigned char>(c)))
        return path_not_found;
      part += upper(c);
      continue;
    }
    if (part.find_first_not_of('.') == std::string::npos) {
      // "." stays, ".." goes up one, "..." two...
      for (std::size_t up = part.size(); up > 1 && !p->names.empty(); --up)
        p->names.pop_back();
    } else if (part.find('.') != part.rfind('.')) {
      return file_not_found;
    } else {
      p->names.push_back(cut_to_8_3(part, m.flavour));
    }
    part.clear();
  }
  return p->text().size() - 2 >= path_limit ? path_not_found : 0;
}

bool list_directory(const Machine &m, const DosPath &dir,
                    std::vector<DirEntry> *entries) {
  entries->clear();
  auto root = m.drives.find(dir.drive);
  if (root == m.drives.end())
    return dir.names.empty(); // a built-in drive shows an empty root
  HostFile f = find_host_file(root->second, dir.names, m.flavour);
  if (f.error != 0 || !f.directory)
    return false;
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(f.path, ec)) {
    std::error_code sec;
    if (fs::is_symlink(e.symlink_status(sec)) || sec)
      continue;
    std::string name = dos_name_of_host(e.path().filename().string());
    if (!name.empty())
      entries->push_back({name, e.path(), fs::is_directory(e.path(), sec)});
  }
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry &a, const DirEntry &b) {
              return a.name != b.name ? a.name < b.name : a.host < b.host;
            });
  return true;
}

bool write_dos_file(const Machine &m, const DosPath &p,
                    const std::vector<u8> &bytes, bool append) {
  auto root = m.drives.find(p.drive);
  if (root == m.drives.end() || p.names.empty())
    return false;
  u16 error = 0;
  std::string name = dos_component(p.names.back(), true, m.flavour, &error);
  std::vector<std::string> dir(p.names.begin(), p.names.end() - 1);
  HostFile d = find_host_file(root->second, dir, m.flavour);
  if (name.empty() || d.error != 0 || !d.directory)
    return false;
  HostFile f = find_host_file(root->second, p.names, m.flavour);
  if (f.error == 0 && f.directory)
    return false;
  // A file that is there keeps its host name; a new one gets the DOS name.
  fs::path host = f.error == 0 ? f.path : d.path / name;
  std::ofstream out(host, std::ios::binary |
                              (append ? std::ios::app : std::ios::trunc));
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string copy_files(const Machine &m, std::string args) {
  while (take_switch(args, "B") || take_switch(args, "T") ||
         take_switch(args, "A"))
    ;
  take_switch(args, "Y");
  take_switch(args, "-Y");
  bool verify = take_switch(args, "V");
  if (std::size_t slash = args.find('/'); slash != std::string::npos)
    return "Illegal switch: " + next_word(args, &slash) + ".\r\n";
  std::vector<std::string> words;
  std::size_t at = 0;
  for (std::string w = next_word(args, &at); !w.empty();
       w = next_word(args, &at))
    words.push_back(w);
  if (words.empty())
    return "Required parameter missing.\r\n";
  // Joining files with "+" is left to a real COPY.
  for (const std::string &w : words)
    if (w.find('+') != std::string::npos)
      return "";
  std::string target = words.size() > 1 ? words.back() : ".";
  if (words.size() > 1)
    words.pop_back();
  std::string out;
  unsigned count = 0;
  for (const std::string &source : words)
    if (!copy_source(m, source, target, verify, &out, &count))
      return out;
  return out + "   " + std::to_string(count) + " File(s) copied.\r\n";
}

} // namespace sim
