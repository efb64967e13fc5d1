#include "native/drives/drive_mapping.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"

namespace native {

namespace {

namespace fs = std::filesystem;

constexpr char drive_variable[] = "QUILDO_DRIVE_";

bool names_directory(const fs::path &p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// A diskette image, or a block device such as a diskette drive.
bool names_file(const fs::path &p) {
  std::error_code ec;
  return !p.empty() && (fs::is_regular_file(p, ec) || fs::is_block_file(p, ec));
}

fs::path resolved(const fs::path &p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p : r;
}

// cwd below root as DOS names it, "" for root itself; false when cwd lies
// outside root.
bool inside(const fs::path &root, const fs::path &cwd, fs::path *below) {
  *below = resolved(cwd).lexically_relative(resolved(root));
  return !below->empty() && *below->begin() != "..";
}

void start_c_in_cwd(DriveMapping &map, const fs::path &cwd) {
  fs::path below;
  if (!inside(map.drives['C'], cwd, &below) || below == ".")
    return;
  std::string dos;
  for (const fs::path &part : below) {
    std::string name = sim::dos_name_of_host(part.string());
    if (name.empty()) {
      map.warnings.push_back("C: starts in C:\\, as the folder name \"" +
                             part.string() + "\" of " + cwd.string() +
                             (sim::lacks_code_page(part.string())
                                  ? " cannot be named in code page " +
                                        std::to_string(sim::code_page().number)
                                  : " is no DOS 8.3 name"));
      return;
    }
    dos += (dos.empty() ? "" : "\\") + name;
  }
  map.c_directory = dos;
}

std::string lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string variable_of(char drive) {
  return drive_variable + std::string(1, drive);
}

// The drive letter that word of the command tail starts with ("B:" ->
// 'B'), or 0.
char drive_of_word(const std::string &tail, int word) {
  std::size_t at = 0;
  for (int w = 0;; ++w) {
    at = tail.find_first_not_of(" \t", at);
    if (at == std::string::npos)
      return 0;
    if (w == word)
      break;
    at = tail.find_first_of(" \t", at);
  }
  char drive = sim::upper(tail[at]);
  bool named = at + 1 < tail.size() && tail[at + 1] == ':' && drive >= 'A' &&
               drive <= 'Z';
  return named ? drive : 0;
}

} // namespace

DriveMapping map_drives(const std::vector<std::string> &environment,
                        const fs::path &cwd) {
  DriveMapping map;
  map.drives['C'] = cwd;
  bool c_named = false;
  std::size_t prefix = sizeof drive_variable - 1;
  for (const std::string &entry : environment) {
    std::size_t equals = entry.find('=');
    if (equals != prefix + 1 || entry.compare(0, prefix, drive_variable) != 0)
      continue;
    char drive = sim::upper(entry[prefix]);
    if (drive < 'A' || drive > 'Z')
      continue;
    std::string value = entry.substr(equals + 1);
    map.images.erase(drive);
    if (names_directory(value)) {
      map.drives[drive] = fs::absolute(value);
      map.unusable.erase(drive);
    } else if (names_file(value)) {
      map.drives.erase(drive);
      map.unusable.erase(drive);
      map.images[drive] = fs::absolute(value);
    } else {
      map.drives.erase(drive);
      map.unusable[drive] = value;
    }
    c_named = c_named || drive == 'C';
  }
  if (c_named && map.drives.count('C'))
    start_c_in_cwd(map, cwd);
  return map;
}

bool looks_like_an_image(const fs::path &p) {
  static const char *const extensions[] = {".img", ".ima", ".dsk",
                                           ".vfd", ".flp", ".bin"};
  std::string ext = lower(p.extension().string());
  return std::any_of(std::begin(extensions), std::end(extensions),
                     [&ext](const char *e) { return ext == e; });
}

std::string nothing_at(const fs::path &p) {
  std::error_code ec;
  fs::path parent = fs::absolute(p, ec).parent_path();
  if (!fs::is_directory(parent, ec))
    return "there is no folder " + parent.string();
  if (fs::exists(p, ec))
    return "it is no folder, image file or diskette drive";
  return looks_like_an_image(p) ? "no such image file" : "no such folder";
}

std::vector<char> diskette_drives(const std::string &tail) {
  std::vector<char> drives = {'A', 'B'};
  if (char source = drive_of_word(tail, 0); source > 'B')
    drives.push_back(source);
  return drives;
}

std::string destination_problem(const std::string &tail,
                                const DriveMapping &map) {
  // With no word there is no run to refuse: the program's usage text says
  // what is missing. A destination without a drive is on the current one.
  if (tail.find_first_not_of(" \t") == std::string::npos)
    return "";
  char to = drive_of_word(tail, 1);
  if (to == 0)
    to = 'C';
  std::string drive = std::string(1, to) + ":";
  if (auto image = map.images.find(to); image != map.images.end()) {
    std::error_code ec;
    bool device = fs::is_block_file(image->second, ec);
    return drive + " is " +
           (device ? "a diskette drive (" + image->second.string() + ")"
                   : "a diskette image") +
           ", which QUILDO does not write: map " + drive + " to a folder";
  }
  std::vector<char> diskettes = diskette_drives(tail);
  if (std::find(diskettes.begin(), diskettes.end(), to) == diskettes.end())
    return "";
  bool source = to == drive_of_word(tail, 0);
  return drive + " is " +
         (source ? "the drive of the diskettes" : "a diskette drive") +
         ", which QUILDO never writes: restore onto a folder drive such as " +
         (source && to == 'D' ? "E:" : "D:");
}

std::string drive_problem(const std::string &tail, const DriveMapping &map) {
  // C: holds QUILDO.CFG, whatever the command line names.
  if (map.unusable.count('C'))
    return "drive C: cannot be used: " + variable_of('C') + "=" +
           map.unusable.at('C') + ": " + nothing_at(map.unusable.at('C'));
  for (int word = 0; word < 2; ++word) {
    char drive = drive_of_word(tail, word);
    if (drive == 0)
      continue;
    auto bad = map.unusable.find(drive);
    if (bad != map.unusable.end())
      return "drive " + std::string(1, drive) +
             ": cannot be used: " + variable_of(drive) + "=" + bad->second +
             ": " + nothing_at(bad->second);
    if (!map.drives.count(drive) && !map.images.count(drive))
      return "drive " + std::string(1, drive) + ": is not mapped: set " +
             variable_of(drive) + " to the folder it stands for";
  }
  return "";
}

} // namespace native
