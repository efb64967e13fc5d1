// Whole runs on the simulated PC with random QUILDO.CFG and disk list files
// and random keys: every run ends with exit code 0, 1, 2 or 3, never waits
// for a key that cannot come, closes what it opened, hands the interpreter
// only the copy command of a name that an entry line gave, says of no other
// entry that it was not restored (and of some, exactly when the code is 3),
// and changes nothing outside the destination directory.
//
// Input, cut at each "\n--\n": the settings (command line, standard input
// and output, screen width, where the interpreter leaves the cursor, the
// machine's flavour),
// QUILDO.CFG, C:\DISK1.LST, C:\SETS\DISK2.LST, B:\DISK3.LST, the keys.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "line_model.h"
#include "name_model.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"
#include "support/quildo_program.h"
#include "support/usage_text.h"

namespace {

namespace fs = std::filesystem;

struct CommandLine {
  const char *tail, *source, *destination;
};
const CommandLine command_lines[] = {
    {" B: D:\\FILES", "B:", "D:\\FILES"},
    {"   b: d:\\files", "B:", "D:\\FILES"},
    {" B: D:\\FILES\\", "B:", "D:\\FILES\\"},
    {" A:\\SAVE\\ D:\\FILES", "A:\\SAVE\\", "D:\\FILES"},
    {" B:", nullptr, nullptr}, // no blank: the usage text
};

struct Run {
  const CommandLine *command_line;
  std::set<std::string> names; // what the entry lines can give, trimmed
  fs::path source, destination;
  bool move_cursor;
};
Run run;

std::string upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  return s;
}

bool matches(const std::string &pattern, const std::string &name) {
  if (pattern.empty())
    return name.empty();
  if (pattern[0] == '*')
    return matches(pattern.substr(1), name) ||
           (!name.empty() && matches(pattern, name.substr(1)));
  return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
         matches(pattern.substr(1), name.substr(1));
}

// One file copied, the copy tried again when a signal (libFuzzer's timer)
// interrupts it: a copy that fails for that is no fault of the program.
void copy_one(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  do
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  while (ec == std::errc::interrupted);
  FUZZ_CHECK(!ec, "the stand-in COPY failed: " + ec.message());
}

// COPY of the files that name (under the source drive's root) gives, into
// the destination directory under their own names.
void copy_files(const std::string &name) {
  std::string path = upper(name);
  for (char &c : path)
    if (c == '/')
      c = '\\';
  std::size_t cut = path.rfind('\\');
  std::string directory = cut == std::string::npos ? "" : path.substr(0, cut);
  std::string pattern = path.substr(cut == std::string::npos ? 0 : cut + 1);
  if (directory.find('.') != std::string::npos || pattern.empty())
    return; // COPY would find nothing that this set holds
  fs::path from = run.source / directory;
  if (!fs::is_directory(from))
    return;
  for (const auto &entry : fs::directory_iterator(from)) {
    std::string file = upper(entry.path().filename().string());
    if (entry.is_regular_file() && matches(pattern, file))
      copy_one(entry.path(), run.destination / file);
  }
}

u16 interpreter(const std::string &, const std::vector<u8> &tail,
                sim::Machine &m) {
  std::string text(tail.begin() + 4, tail.end() - 1);
  for (char c : text)
    FUZZ_CHECK(static_cast<u8>(c) >= 0x20,
               "a control byte reached the interpreter: " + fuzz::shown(text));
  std::vector<std::string> words = fuzz::words_of(text);
  const CommandLine &cl = *run.command_line;
  FUZZ_CHECK(words.size() == 6 && words[0] == "Copy" &&
                 words[2] == cl.destination && words[3] == "/V" &&
                 words[4] == ">" && words[5] == "NUL",
             "the interpreter was handed " + fuzz::shown(text));
  std::string source = words[1];
  FUZZ_CHECK(source.rfind(cl.source, 0) == 0 &&
                 run.names.count(source.substr(std::string(cl.source).size())),
             "no entry line gave the name in " + fuzz::shown(text));
  if (source.rfind("B:", 0) == 0)
    copy_files(source.substr(2));
  if (run.move_cursor) { // as a COPY that printed something would
    std::size_t n = m.execs.size();
    m.display.cursor_row[m.display.page] =
        static_cast<u8>((n * 7) % m.display.rows);
    m.display.cursor_column[m.display.page] =
        static_cast<u8>((n * 13) % m.display.columns);
  }
  return 0;
}

void add_names(const std::string &list) {
  fuzz::ModelLines lines = fuzz::model_lines_of(list, false);
  for (const std::string &line : lines.lines)
    if (std::optional<std::string> name = fuzz::model_entry_name_of(line))
      run.names.insert(name->substr(0, name->find_last_not_of(' ') + 1));
}

std::deque<u16> keys_of(const std::string &bytes) {
  std::deque<u16> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    u8 c = static_cast<u8>(bytes[i]);
    if (c == 0 && i + 1 < bytes.size()) // an extended key: its scan code
      keys.push_back(static_cast<u16>(static_cast<u8>(bytes[++i]) << 8));
    else
      keys.push_back(static_cast<u16>(0x1C00 | c));
  }
  keys.push_back(0x011B); // ESC: a prompt always gets its answer in the end
  return keys;
}

void check_usage_text(const sim::Machine &m) {
  if (m.stdout_.kind == sim::Stream::file) {
    std::string want;
    for (const std::string &line : test::usage_lines())
      want += line + "\r\n";
    std::string got(m.stdout_.bytes.begin(), m.stdout_.bytes.end());
    FUZZ_CHECK(got.size() >= want.size() &&
                   got.substr(got.size() - want.size()) == want,
               "a failure without the usage text at the end of the output");
  } else if (m.stdout_.kind == sim::Stream::console &&
             m.display.columns == 80) {
    int below = m.display.cursor_row[m.display.page] + 1;
    FUZZ_CHECK(below > 4, "the usage text is not above the cursor");
    for (int i = 0; i < 4; ++i) {
      std::string row = m.display.row_text(below - 4 + i);
      row.erase(row.find_last_not_of(' ') + 1);
      // Lines write only their own cells. Where the interpreter moved the
      // cursor, earlier text may stand around the usage text: the first
      // line may start mid-row where it fits the rest of the row, and every
      // line may leave older text behind it. Otherwise the rows hold the
      // usage text alone.
      const std::string &want =
          test::usage_lines()[static_cast<std::size_t>(i)];
      std::size_t at = row.find(want);
      bool right = !run.move_cursor ? row == want
                   : i == 0         ? at != std::string::npos
                                    : at == 0;
      FUZZ_CHECK(right, "usage line " + std::to_string(i + 1) + " reads " +
                            fuzz::shown(row));
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  static test::TempDir dir("fuzz-run");
  std::vector<std::string> part = fuzz::parts_of(data, size, 6);
  std::string settings = part[0] + std::string(3, '\0');
  u8 choice = static_cast<u8>(settings[1]);
  run = Run{};
  run.command_line =
      &command_lines[static_cast<u8>(settings[0]) % std::size(command_lines)];
  run.move_cursor = choice & 0x20;
  for (int i = 2; i <= 4; ++i)
    add_names(part[static_cast<std::size_t>(i)]);

  dir.fresh();
  dir.write("b/README.TXT", "readme\r\n");
  dir.write("b/BUDGET.CSV", "1,2,3\r\n");
  dir.write("b/SUB/IN.TXT", "inner\r\n");
  dir.write("b/DISK3.LST", part[4]);
  dir.write("c/QUILDO.CFG", part[1]);
  dir.write("c/DISK1.LST", part[2]);
  dir.write("c/SETS/DISK2.LST", part[3]);
  dir.write("d/OTHER.TXT", "not to be touched\r\n");
  fs::create_directories(dir.path / "d/FILES");
  run.source = dir.path / "b";
  run.destination = dir.path / "d/FILES";
  std::map<std::string, std::string> before = test::tree_of(dir.path);

  static sim::Machine m;
  m = sim::Machine{};
  // Either machine: MS-DOS's, or DOSBox's (the one the native program
  // uses), whose NUL hands out zero bytes for ever.
  m.flavour = choice & 0x40 ? sim::Flavour::dosbox : sim::Flavour::ms_dos;
  m.drives = {
      {'B', dir.path / "b"}, {'C', dir.path / "c"}, {'D', dir.path / "d"}};
  m.tail = run.command_line->tail;
  m.keys = keys_of(part[5]);
  m.key_poll_limit = 1000;
  const sim::Stream::Kind kinds[] = {sim::Stream::console, sim::Stream::file,
                                     sim::Stream::nul};
  m.stdin_.kind = kinds[(choice & 3) % 3];
  m.stdin_.bytes.assign(part[5].begin(), part[5].end());
  m.stdout_.kind = kinds[((choice >> 2) & 3) % 3];
  if (choice & 0x10) {
    m.display.mode = 1;
    m.display.columns = 40;
  }
  m.interpreter = interpreter;
  sim::run(m, quildo_program);

  if (std::getenv("QUILDO_FUZZ_TRACE")) { // to see what a seed does
    std::fprintf(stderr, "exit %d, %zu commands\n", m.exit_code.value_or(-1),
                 m.execs.size());
    for (int r = 1; r <= m.display.rows; ++r)
      std::fprintf(stderr, "|%s|\n", m.display.row_text(r).c_str());
  }
  FUZZ_CHECK(m.misuse.empty(), "the machine was misused: " + m.misuse[0]);
  // A catalogue line may name CON: reading it waits for typing, as DOS
  // would, and that is no hang of the program's own.
  FUZZ_CHECK(m.key_ran_out_message.empty() ||
                 m.key_ran_out_message.find("read the console") !=
                     std::string::npos,
             m.key_ran_out_message);
  if (m.key_ran_out_message.empty()) {
    FUZZ_CHECK(m.exit_code && *m.exit_code <= 3,
               "exit code " + std::to_string(m.exit_code.value_or(255)));
    FUZZ_CHECK(*m.exit_code != 3 || !m.not_restored.empty(),
               "exit code 3 with every entry restored");
    FUZZ_CHECK(*m.exit_code != 0 || m.not_restored.empty(),
               "exit code 0 with an entry not restored");
    FUZZ_CHECK(m.left_open.empty(), "left open: " + m.left_open[0]);
    if (*m.exit_code == 1)
      check_usage_text(m);
  }
  for (const sim::Machine::NotRestored &n : m.not_restored) {
    const std::string source = run.command_line->source;
    std::string name = n.entry.substr(std::min(source.size(), n.entry.size()));
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    FUZZ_CHECK(n.entry.rfind(source, 0) == 0 && run.names.count(name),
               "not restored, yet no entry line gave " + fuzz::shown(n.entry));
  }
  std::set<std::pair<std::string, std::string>> sources; // name, bytes
  for (const auto &[name, bytes] : before)
    if (name.rfind("b/", 0) == 0)
      sources.insert({fs::path(name).filename().string(), bytes});
  std::map<std::string, std::string> after = test::tree_of(dir.path);
  for (const auto &[name, bytes] : after) {
    if (name.rfind("d/FILES/", 0) == 0 && name != "d/FILES/") {
      FUZZ_CHECK(sources.count({name.substr(8), bytes}),
                 "the destination holds " + name + ", no copy from B:");
      continue;
    }
    FUZZ_CHECK(before.count(name) && before[name] == bytes,
               "the run made or changed " + name);
  }
  for (const auto &[name, bytes] : before)
    FUZZ_CHECK(after.count(name), "the run removed " + name);
  return 0;
}
