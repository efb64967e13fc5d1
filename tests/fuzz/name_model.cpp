/*
 * Builds the expected full path in stages: it takes off the drive, puts the current directory
 * before a relative name, cuts the result into components, resolves dots, shortens each component
 * to 8.3 and joins them again. Any stage may refuse the name by returning nothing. A separate
 * function reads a name out of a catalogue line's fixed columns.
 */
#include "name_model.h"

#include <vector>

#include "support/character_rules.h"

namespace fuzz {

namespace {

constexpr std::size_t longest_path = 129;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool separator(char c) { return c == '\\' || c == '/'; }
bool forbidden(char c) {
  return test::refused_in_a_name(static_cast<unsigned char>(c));
}

struct Component {
  std::string name;
  std::string separator; // the one that ended it, empty for the last
};

// A component made 8.3: nothing when it is refused.
std::optional<std::string> short_form_of(const std::string &c) {
  std::size_t dot = c.find('.');
  std::size_t base_end = dot == std::string::npos ? c.size() : dot;
  std::string base, extension;
  bool has_dot;
  // ABCDEFGHIJKL becomes ABCDEFGH.IJK, but ABCDEFGHIJ.TXT is refused: its extension, IJ.TXT, still
  // holds a dot.
  if (base_end > 8) { // the ninth character starts the extension
    base = c.substr(0, 8);
    extension = c.substr(8);
    has_dot = true;
  } else {
    base = c.substr(0, base_end);
    has_dot = dot != std::string::npos;
    extension = has_dot ? c.substr(dot + 1) : "";
  }
  if (extension.find('.') != std::string::npos)
    return std::nullopt;
  return has_dot ? base + "." + extension.substr(0, 3) : base;
}

} // namespace

std::optional<std::string>
model_full_path_of(const std::string &name, char current_drive,
                   std::optional<std::string> (*cwd)(char drive)) {
  char drive = current_drive;
  std::string rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = upper(rest[0]);
    rest = rest.substr(2);
  }
  char root = '\\';
  // Only a relative name asks cwd, so a rooted name keeps even an unknown drive.
  if (rest.empty() || !separator(rest[0])) {
    std::optional<std::string> dir = cwd(drive);
    if (!dir)
      return std::nullopt;
    if (!dir->empty() && dir->back() != '\\')
      *dir += '\\';
    rest = *dir + rest;
  } else {
    root = rest[0];
    rest = rest.substr(1);
  }
  // Cut into components, each with the separator after it.
  std::vector<Component> pieces(1);
  // Doubled separators make empty components, which are kept along with their separators.
  for (char c : rest) {
    if (separator(c)) {
      pieces.back().separator = std::string(1, c);
      pieces.emplace_back();
    } else if (forbidden(c)) {
      return std::nullopt;
    } else {
      pieces.back().name += upper(c);
    }
  }
  std::vector<Component> kept;
  for (const Component &p : pieces) {
    if (p.name == ".")
      continue;
    if (p.name == "..") {
      if (kept.empty())
        return std::nullopt;
      // Drops the parent together with its separator: A\B\..\C leaves A\C.
      kept.pop_back();
      continue;
    }
    // Must follow the two dot cases above, which it would otherwise refuse.
    if (!p.name.empty() && p.name[0] == '.')
      return std::nullopt;
    std::optional<std::string> short_name = short_form_of(p.name);
    if (!short_name)
      return std::nullopt;
    kept.push_back({*short_name, p.separator});
  }
  std::string path = std::string(1, drive) + ":" + root;
  for (const Component &k : kept)
    path += k.name + k.separator;
  // Measured after dots and shortening, so a longer name may still fit.
  if (path.size() > longest_path)
    return std::nullopt;
  return path;
}

std::optional<std::string> model_entry_name_of(const std::string &line) {
  if (line.size() <= 12)
    return line;
  // The name runs to the first blank and the extension sits in columns 10 to 12: "README   TXT
  // 1234" gives README.TXT.
  std::string columns = line.substr(0, 12);
  std::size_t blank = columns.find(' ');
  if (blank == std::string::npos)
    return std::nullopt;
  return columns.substr(0, blank) + "." + columns.substr(9, 3);
}

} // namespace fuzz
