#include "native/host_machine.h"

#include <system_error>

namespace terminal {

namespace {

constexpr std::size_t tail_limit = 126; // the PSP holds 127 bytes with CR
constexpr char drive_variable[] = "QUILDO_DRIVE_";

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool names_directory(const std::filesystem::path &p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

} // namespace

std::string command_tail_of(int argc, const char *const *argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i)
    tail += std::string(" ") + argv[i];
  return tail.substr(0, tail_limit);
}

std::map<char, std::filesystem::path>
drives_of(const std::vector<std::string> &environment,
          const std::filesystem::path &cwd) {
  std::map<char, std::filesystem::path> drives;
  drives['C'] = cwd;
  std::size_t prefix = sizeof drive_variable - 1;
  for (const std::string &entry : environment) {
    std::size_t equals = entry.find('=');
    if (equals != prefix + 1 || entry.compare(0, prefix, drive_variable) != 0)
      continue;
    char drive = upper(entry[prefix]);
    if (drive < 'A' || drive > 'Z')
      continue;
    std::filesystem::path dir = entry.substr(equals + 1);
    if (!dir.empty() && names_directory(dir))
      drives[drive] = std::filesystem::absolute(dir);
    else
      drives.erase(drive);
  }
  return drives;
}

std::vector<std::string>
environment_block_of(const std::vector<std::string> &environment) {
  std::vector<std::string> block = environment;
  for (const std::string &entry : environment)
    if (entry.compare(0, 8, "COMSPEC=") == 0)
      return block;
  block.push_back("COMSPEC=Z:\\COMMAND.COM");
  return block;
}

Geometry geometry_for(int terminal_columns, int terminal_rows) {
  Geometry g{0, 0};
  if (terminal_columns < 40 || terminal_rows < 25)
    return g;
  g.columns = terminal_columns >= 80 ? 80 : 40;
  g.rows = terminal_rows >= 50 ? 50 : terminal_rows >= 43 ? 43 : 25;
  return g;
}

} // namespace terminal
