#include "scenario.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/rules/dos_rules.h"
#include "platform/sim/run/run.h"
#include "platform/sim/shell/redirection.h"
#include "support/drive_tree.h"
#include "support/fill_pattern.h"
#include "testcmd.h"

namespace scenario {

namespace fs = std::filesystem;

namespace {

using sim::upper;

// The keys a scenario may give, as tests/scenarios/keys.txt lists them.
const std::set<std::string> &known_keys() {
  static const std::set<std::string> keys = [] {
    std::set<std::string> k;
    std::ifstream in(fs::path(__FILE__).parent_path().parent_path() /
                     "scenarios" / "keys.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#')
        k.insert(line.substr(0, line.find(':')));
    return k;
  }();
  return keys;
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f';
}

std::string trimmed(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b]))
    ++b;
  while (e > b && blank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

// The host file of a DOS name in the root of C:, found as DOS finds it.
fs::path file_on_c(const fs::path &c, const std::string &name) {
  fs::path host;
  return sim::FolderDrive(c).host_file({upper(name)}, &host) ? host
                                                             : c / upper(name);
}

// What SETMODE.COM does in RUN.BAT: a BIOS mode set, which the program
// then finds.
void set_mode_before_the_run(sim::Machine &m, u8 mode) {
  sim::Attached attached(m);
  bios_set_mode(mode);
  m.calls.clear();
}

void fill_screen(sim::Display &d) {
  unsigned cells = unsigned{d.rows} * d.columns;
  u8 *memory = d.memory() + d.page_offset();
  for (unsigned i = 0; i < cells; ++i) {
    FillCell cell = fill_cell(i);
    memory[i * 2] = static_cast<u8>(cell.character);
    memory[i * 2 + 1] = cell.attribute;
  }
  d.cursor_row[d.page] = fill_cursor_row;
  d.cursor_column[d.page] = fill_cursor_column;
}

bool copy_tree(const fs::path &from, const fs::path &to, std::string *error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (!from.empty())
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec)
    *error = "copying " + from.string() + ": " + ec.message();
  return !ec;
}

// The support's file helpers hold bytes in strings; the machine in vectors.
void write_file(const fs::path &p, const std::vector<u8> &bytes) {
  test::write_file(p, std::string(bytes.begin(), bytes.end()));
}

std::vector<u8> file_bytes(const fs::path &p) {
  std::string bytes = test::file_bytes(p);
  return {bytes.begin(), bytes.end()};
}

// The screen as the harness's dump holds it: "QSCR", mode, columns, rows,
// page, cursor row and column (0-based), cursor type (little endian), then
// the shown page's cells.
std::vector<u8> screen_dump(const sim::Display &d) {
  std::vector<u8> b = {'Q',
                       'S',
                       'C',
                       'R',
                       d.mode,
                       d.columns,
                       d.rows,
                       d.page,
                       d.cursor_row[d.page & 7],
                       d.cursor_column[d.page & 7],
                       static_cast<u8>(d.cursor_type & 0xFF),
                       static_cast<u8>(d.cursor_type >> 8)};
  const u8 *page = d.memory() + d.page_offset();
  b.insert(b.end(), page, page + std::size_t{d.rows} * d.columns * 2);
  return b;
}

// What SET does to the environment: the entry of that name (upper-cased)
// taken out, and put back at the end unless the value is empty.
void set_variable(std::vector<std::string> &environment,
                  const std::string &entry) {
  std::size_t eq = entry.find('=');
  std::string name = upper(entry.substr(0, eq)) + "=";
  std::string value = eq == std::string::npos ? "" : entry.substr(eq + 1);
  std::erase_if(environment, [&name](const std::string &e) {
    return e.compare(0, name.size(), name) == 0;
  });
  if (!value.empty())
    environment.push_back(name + value);
}

bool redirected_to_file(const std::string &name) {
  return !name.empty() && upper(name) != "NUL";
}

} // namespace

bool read_scenario(const fs::path &dir, Scenario *s, std::string *error) {
  std::ifstream in(dir / "scenario.txt", std::ios::binary);
  if (!in) {
    *error = "no scenario.txt";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (trimmed(line).empty())
      continue;
    std::size_t eq = line.find('=');
    std::string key = line.substr(0, eq);
    if (eq == std::string::npos || !known_keys().count(key)) {
      *error = "scenario.txt line " + std::to_string(number) + ": " + line;
      return false;
    }
    std::string value = line.substr(eq + 1);
    if (key == "env")
      s->env.push_back(value);
    else if (!s->keys.emplace(key, value).second) {
      *error = "scenario.txt: " + key + "= given twice";
      return false;
    }
  }
  for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (e.is_directory() && name.size() == 1 && std::isalpha(name[0]))
      s->drives[static_cast<char>(std::tolower(name[0]))] = e.path();
  }
  s->drives.emplace('c', fs::path());
  return true;
}

std::string shell_tail(const std::string &tail, const std::string &stdout_name,
                       const std::string &stdin_name) {
  std::string line = "T:\\QUILDO" + tail;
  if (!stdout_name.empty())
    line += " > " + stdout_name;
  if (!stdin_name.empty())
    line += " < " + stdin_name;
  // DOSBox's shell trims the line again once the redirections are out.
  line = trimmed(sim::split_redirections(trimmed(line)).command);
  std::size_t end = line.find_first_of(" /\t=");
  std::string args = end == std::string::npos ? "" : line.substr(end);
  if (!args.empty() && args[0] != ' ')
    args = " " + args;
  return args.substr(0, 126);
}

bool set_up_machine(const Scenario &s, const fs::path &work, sim::Machine *m,
                    std::string *error) {
  for (const auto &[letter, from] : s.drives) {
    fs::path to = work / "drives" / std::string(1, letter);
    if (!copy_tree(from, to, error))
      return false;
    m->drives[static_cast<char>(std::toupper(letter))] = to;
  }
  auto key = [&](const char *k) {
    auto it = s.keys.find(k);
    return it == s.keys.end() ? std::string() : it->second;
  };
  fs::path c = work / "drives" / "c";
  if (key("columns") == "40")
    set_mode_before_the_run(*m, 1);
  if (key("fill") == "1")
    fill_screen(m->display);
  for (const std::string &e : s.env)
    set_variable(m->environment, e);
  // RUN.BAT runs with T: mounted for the harness's programs.
  m->builtin_drives += "T";
  std::string root_command = key("comspec_root");
  if (!root_command.empty() && root_command != "testcmd") {
    *error = "comspec_root=" + root_command + ": testcmd only";
    return false;
  }
  use_testcmd(*m, !root_command.empty());
  std::istringstream typed(key("keys"));
  for (std::string word; typed >> word;)
    m->keys.push_back(static_cast<u16>(std::stoul(word, nullptr, 16)));
  std::string out = key("stdout"), in = key("stdin");
  if (redirected_to_file(out)) {
    m->stdout_.kind = sim::Stream::file;
    m->stdout_.dos_path = "C:\\" + upper(out);
    write_file(file_on_c(c, out), {}); // the shell creates it first
  } else if (!out.empty())
    m->stdout_.kind = sim::Stream::nul;
  if (redirected_to_file(in)) {
    m->stdin_.kind = sim::Stream::file;
    m->stdin_.dos_path = "C:\\" + upper(in);
    m->stdin_.bytes = file_bytes(file_on_c(c, in));
  } else if (!in.empty())
    m->stdin_.kind = sim::Stream::nul;
  m->tail = shell_tail(key("tail"), out, in);
  if (key("tail_end_blank") == "1" && m->tail.size() < 126)
    m->tail += " "; // what ENDBLANK.COM adds under DOSBox
  return true;
}

bool write_results(const Scenario &s, const sim::Machine &m,
                   const fs::path &work, const fs::path &out,
                   std::string *error) {
  fs::path c = work / "drives" / "c";
  auto it = s.keys.find("stdout");
  std::string stdout_name = it == s.keys.end() ? "" : it->second;
  if (redirected_to_file(stdout_name)) {
    write_file(file_on_c(c, stdout_name), m.stdout_.bytes);
    write_file(out / "stdout.bin", m.stdout_.bytes);
  }
  write_file(out / "screen.dmp", screen_dump(m.display));
  int code = m.exit_code ? *m.exit_code : 0;
  std::string exit_text = std::to_string(code < 3 ? code : 3) + "\n";
  write_file(out / "exit.txt", {exit_text.begin(), exit_text.end()});
  return copy_tree(work / "drives", out / "drives", error);
}

} // namespace scenario
