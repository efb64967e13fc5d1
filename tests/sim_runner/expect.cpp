#include "expect.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "native/terminal/glyphs.h"
#include "support/drive_tree.h"

namespace scenario {

namespace fs = std::filesystem;

namespace {

const std::set<std::string> result_files = {
    "exit.txt", "screen.txt", "screen-state.txt", "stdout.bin", "drives"};

// The test interpreter's record of free memory (see the header).
const std::string memory_record = "c/TESTCMD.MEM";

// The dump's header as SCRDUMP.COM writes it: "QSCR", mode, columns, rows,
// page, cursor row and column (0-based), cursor type (little endian).
struct Dump {
  unsigned mode = 0, columns = 0, rows = 0, page = 0, cursor_row = 0,
           cursor_column = 0, cursor_type = 0;
  std::string cells; // character, attribute
  bool ok = false;
};

Dump dump_of(const std::string &b) {
  Dump d;
  if (b.size() < 12 || b.compare(0, 4, "QSCR") != 0)
    return d;
  auto at = [&b](std::size_t i) { return unsigned{static_cast<u8>(b[i])}; };
  d.mode = at(4);
  d.columns = at(5);
  d.rows = at(6);
  d.page = at(7);
  d.cursor_row = at(8);
  d.cursor_column = at(9);
  d.cursor_type = at(10) | at(11) << 8;
  d.cells = b.substr(12);
  d.ok = d.cells.size() == std::size_t{d.rows} * d.columns * 2;
  return d;
}

u8 cell_byte(const Dump &d, unsigned row, unsigned column, unsigned which) {
  return static_cast<u8>(d.cells[(row * d.columns + column) * 2 + which]);
}

// 00h and FFh have glyphs of their own here, so that neither reads as a
// blank: the file must tell every byte apart.
std::string glyph_text(u8 c) {
  char32_t g = c == 0x00   ? U'\u2400'
               : c == 0xFF ? U'\u00A0'
                           : native::glyph_of(c);
  char bytes[4];
  return std::string(bytes,
                     static_cast<std::size_t>(native::utf8_of(g, bytes)));
}

std::string hex(unsigned v, int digits) {
  char s[8];
  std::snprintf(s, sizeof s, "%0*Xh", digits, v);
  return s;
}

// "0Eh x52, 07h x28": the row's colours as runs.
std::string colour_runs(const Dump &d, unsigned row) {
  std::string runs;
  unsigned column = 0;
  while (column < d.columns) {
    u8 a = cell_byte(d, row, column, 1);
    unsigned n = 0;
    while (column + n < d.columns && cell_byte(d, row, column + n, 1) == a)
      ++n;
    runs += (runs.empty() ? "" : ", ") + hex(a, 2) + " x" + std::to_string(n);
    column += n;
  }
  return runs;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The lines of got that are not those of want, for a readable fault.
void add_line_faults(const std::string &name, const std::string &want,
                     const std::string &got, std::vector<std::string> *faults) {
  if (want == got)
    return;
  faults->push_back(name + " differs:");
  std::vector<std::string> w = lines_of(want), g = lines_of(got);
  for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
    std::string a = i < w.size() ? w[i] : "(none)";
    std::string b = i < g.size() ? g[i] : "(none)";
    if (a != b)
      faults->push_back("  line " + std::to_string(i + 1) + ": " + b +
                        "\n     expected " + a);
  }
  if (w == g)
    faults->push_back("  (line ends differ)");
}

std::string trimmed(const std::string &s) {
  std::size_t b = s.find_first_not_of(" \r\n\t");
  std::size_t e = s.find_last_not_of(" \r\n\t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The scenario's drives as the run starts from them: "c/" always.
test::Tree drives_before(const Scenario &s) {
  test::Tree t;
  for (const auto &[letter, from] : s.drives)
    t.merge(test::under(std::string(1, letter) + "/", test::tree_of(from)));
  return t;
}

test::Tree drives_after(const fs::path &out) {
  test::Tree t = test::tree_of(out / "drives");
  t.erase(memory_record);
  return t;
}

void lay_over(test::Tree *t, const test::Tree &over) {
  for (const auto &[name, bytes] : over)
    (*t)[name] = bytes;
}

} // namespace

std::string screen_text_of(const std::string &dump) {
  Dump d = dump_of(dump);
  if (!d.ok)
    return "(not a screen dump)\n";
  std::vector<std::string> rows;
  for (unsigned r = 0; r < d.rows; ++r) {
    unsigned end = d.columns;
    while (end > 0 && cell_byte(d, r, end - 1, 0) == ' ')
      --end;
    std::string text;
    for (unsigned c = 0; c < end; ++c)
      text += glyph_text(cell_byte(d, r, c, 0));
    rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  std::string text;
  for (const std::string &r : rows)
    text += r + "\n";
  return text;
}

std::string screen_state_of(const std::string &dump) {
  Dump d = dump_of(dump);
  if (!d.ok)
    return "(not a screen dump)\n";
  std::string text = "mode " + hex(d.mode, 2) + ", " +
                     std::to_string(d.columns) + " columns, " +
                     std::to_string(d.rows) + " rows, page " +
                     std::to_string(d.page) + "\n" + "cursor at row " +
                     std::to_string(d.cursor_row + 1) + ", column " +
                     std::to_string(d.cursor_column + 1) + ", type " +
                     hex(d.cursor_type, 4) + "\n";
  unsigned r = 0;
  while (r < d.rows) {
    std::string runs = colour_runs(d, r);
    unsigned last = r;
    while (last + 1 < d.rows && colour_runs(d, last + 1) == runs)
      ++last;
    text += last == r ? "row " + std::to_string(r + 1)
                      : "rows " + std::to_string(r + 1) + "-" +
                            std::to_string(last + 1);
    text += ": " + runs + "\n";
    r = last + 1;
  }
  return text;
}

std::vector<std::string> check_expect(const fs::path &dir, const Scenario &s,
                                      const fs::path &out) {
  fs::path expect = dir / "expect";
  std::vector<std::string> faults;
  if (!fs::is_directory(expect))
    return {"no expect/ folder"};
  for (const fs::directory_entry &e : fs::directory_iterator(expect))
    if (!result_files.count(e.path().filename().string()))
      faults.push_back("expect/" + e.path().filename().string() +
                       ": not a result file");
  for (const char *name : {"exit.txt", "screen.txt", "screen-state.txt"})
    if (!fs::exists(expect / name))
      faults.push_back(std::string("no expect/") + name);
  if (!faults.empty())
    return faults;

  std::string exit_want = trimmed(test::file_bytes(expect / "exit.txt"));
  std::string exit_got = trimmed(test::file_bytes(out / "exit.txt"));
  if (exit_want != exit_got)
    faults.push_back("exit code " + exit_got + ", expected " + exit_want);
  std::string dump = test::file_bytes(out / "screen.dmp");
  add_line_faults("screen.txt", test::file_bytes(expect / "screen.txt"),
                  screen_text_of(dump), &faults);
  add_line_faults("screen-state.txt",
                  test::file_bytes(expect / "screen-state.txt"),
                  screen_state_of(dump), &faults);
  bool stdout_wanted = fs::exists(expect / "stdout.bin");
  if (stdout_wanted != fs::exists(out / "stdout.bin"))
    faults.push_back(stdout_wanted ? "no standard output file"
                                   : "a standard output file not expected");
  else if (stdout_wanted && test::file_bytes(expect / "stdout.bin") !=
                                test::file_bytes(out / "stdout.bin"))
    faults.push_back("stdout.bin holds other bytes");

  test::Tree want = drives_before(s);
  lay_over(&want, test::tree_of(expect / "drives"));
  for (const std::string &d : test::differences(want, drives_after(out)))
    faults.push_back("drives: " + d);
  return faults;
}

bool write_expect(const fs::path &dir, const Scenario &s, const fs::path &out,
                  std::string *error) {
  test::Tree before = drives_before(s), after = drives_after(out);
  for (const auto &[name, bytes] : before)
    if (!after.count(name)) {
      *error = "the run lost " + name + ", which expect/ cannot tell";
      return false;
    }
  test::Tree written;
  for (const auto &[name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end() && name.ends_with("/"))
      continue; // a new folder comes with its files
    if (it == before.end() || it->second != bytes)
      written[name] = bytes;
  }
  fs::path expect = dir / "expect";
  fs::remove_all(expect);
  test::write_tree(expect / "drives", written);
  if (written.empty())
    fs::remove_all(expect / "drives");
  std::string dump = test::file_bytes(out / "screen.dmp");
  test::write_file(expect / "exit.txt",
                   trimmed(test::file_bytes(out / "exit.txt")) + "\n");
  test::write_file(expect / "screen.txt", screen_text_of(dump));
  test::write_file(expect / "screen-state.txt", screen_state_of(dump));
  if (fs::exists(out / "stdout.bin"))
    test::write_file(expect / "stdout.bin",
                     test::file_bytes(out / "stdout.bin"));
  // A new folder left empty would not survive in git: say so.
  std::vector<std::string> left = check_expect(dir, s, out);
  if (!left.empty())
    *error = "expect/ cannot tell: " + left.front();
  return left.empty();
}

} // namespace scenario
