// The console writer against a model of the screen rules, on every
// geometry the program runs on and on both output routes: random lines and
// colours never write outside display memory (the simulated PC stops at
// once when they do); on the screen every cell, the output position, the
// BIOS cursor, the border and the bells follow the model, the bottom line
// included; redirected, standard output holds exactly the model's bytes and
// the screen stays as the clear left it.
//
// The model keeps the screen in another form than the program: the text
// window is the foot of a paper roll that only grows (a scroll adds a row
// below instead of moving cells up), the bottom line a strip of its own,
// the control codes a table of the rule's own rows, the attribute made bit
// by bit from the table of where each bit comes from.
//
// Input: a byte that picks the geometry (and, from 80h on, the redirected
// route), then steps: a byte k, then for k % 4 == 0 two colour bytes, for 1
// an empty line, else a length byte and that many bytes of the line.
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

struct Geometry {
  Adapter adapter;
  u8 mode, columns, rows, page;
};
constexpr Geometry geometries[] = {
    {Adapter::vga, 3, 80, 25, 0}, {Adapter::vga, 3, 80, 43, 0},
    {Adapter::vga, 3, 80, 50, 0}, {Adapter::vga, 1, 40, 25, 0},
    {Adapter::vga, 1, 40, 43, 0}, {Adapter::vga, 1, 40, 50, 0},
    {Adapter::ega, 3, 80, 43, 1}, {Adapter::cga, 3, 80, 25, 3},
    {Adapter::cga, 1, 40, 25, 7}, {Adapter::vga, 3, 80, 50, 3},
    {Adapter::mda, 7, 80, 25, 0}, {Adapter::ega_mono, 7, 80, 25, 0},
    {Adapter::vga, 7, 80, 25, 0}, {Adapter::ega_mono, 7, 80, 43, 0},
    {Adapter::vga, 7, 80, 50, 0},
};

// The displays whose border the colours set: a CGA, an EGA on a CGA-type or
// monochrome monitor, a monochrome adapter.
bool border_follows_colours(Adapter a) {
  return a == Adapter::cga || a == Adapter::ega_mono || a == Adapter::mda;
}

// Where each bit of the attribute comes from: bit `bit` of the foreground
// (or of the background) number.
struct AttributeBit {
  int attribute_bit;
  bool from_foreground;
  int bit;
};
constexpr AttributeBit attribute_bits[] = {
    {0, true, 0},  {1, true, 1},  {2, true, 2},  {3, true, 3},
    {4, false, 0}, {5, false, 1}, {6, false, 2}, {7, true, 4},
};

u8 attribute_of(int foreground, int background) {
  int a = 0;
  for (const AttributeBit &b : attribute_bits)
    if (((b.from_foreground ? foreground : background) >> b.bit) & 1)
      a |= 1 << b.attribute_bit;
  return static_cast<u8>(a);
}

// The control codes of the screen route and what each does.
enum class Does { bell, tab, line_end, home, clear, right, left, up, down };
struct Control {
  u8 byte;
  Does does;
};
constexpr Control controls[] = {
    {0x07, Does::bell},     {0x09, Does::tab},  {0x0A, Does::line_end},
    {0x0D, Does::line_end}, {0x0B, Does::home}, {0x0C, Does::clear},
    {0x1C, Does::right},    {0x1D, Does::left}, {0x1E, Does::up},
    {0x1F, Does::down},
};

std::optional<Does> control_of(u8 c) {
  for (const Control &k : controls)
    if (k.byte == c)
      return k.does;
  return std::nullopt;
}

struct Cell {
  u8 c, attr;
  bool operator==(const Cell &) const = default;
};
using Row = std::vector<Cell>;

struct Model {
  int columns, rows; // C and R
  u8 attr = 0x07;
  std::vector<Row> roll; // since the last clear; the window is its foot
  std::size_t top = 0;   // the roll's row shown on window row 1
  Row bottom;            // row R
  int row = 1, column = 1;
  u32 bells = 0;

  Model(int c, int r) : columns(c), rows(r) { clear(); }

  Row blanks() const {
    return Row(static_cast<std::size_t>(columns), {' ', attr});
  }
  int window_rows() const { return rows - 1; }

  void clear() {
    roll.assign(static_cast<std::size_t>(window_rows()), blanks());
    top = 0;
    bottom = blanks();
    row = column = 1;
  }
  Cell shown(int r, int c) const {
    const Row &cells =
        r == rows ? bottom : roll[top + static_cast<std::size_t>(r - 1)];
    return cells[static_cast<std::size_t>(c - 1)];
  }
  void line_end() {
    column = 1;
    if (row < window_rows()) {
      ++row;
      return;
    }
    roll.push_back(blanks());
    ++top;
    row = window_rows();
  }
  void put(u8 c) {
    if (column == columns + 1)
      line_end();
    roll[top + static_cast<std::size_t>(row - 1)]
        [static_cast<std::size_t>(column - 1)] = {c, attr};
    ++column;
  }
  void control(Does d) {
    bool inner = row >= 2 && row <= window_rows(); // rows 2 to R - 1
    switch (d) {
    case Does::bell:
      ++bells;
      return;
    case Does::tab:
      put(' ');
      while (column % 8 != 1)
        put(' ');
      return;
    case Does::line_end:
      return line_end();
    case Does::home:
      row = column = 1;
      return;
    case Does::clear:
      return clear();
    case Does::right:
      if (column < columns)
        ++column;
      else if (row < window_rows())
        ++row, column = 1;
      return;
    case Does::left:
      if (column > 1)
        --column;
      else if (inner)
        --row, column = columns;
      return;
    case Does::up:
      if (inner)
        --row;
      return;
    case Does::down:
      if (row < window_rows())
        ++row;
      return;
    }
  }
  void line(const std::string &t) {
    int room = columns - (column - 1);
    if (column != 1 && static_cast<int>(t.size()) > room)
      line_end();
    for (char ch : t) {
      u8 c = static_cast<u8>(ch);
      if (std::optional<Does> d = control_of(c))
        control(*d);
      else
        put(c);
    }
    line_end();
  }
};

// The bytes a line sends to redirected standard output: NULs gone, each CR
// and LF a CR LF, every other byte as it is, and a CR LF at the end.
std::string redirected_bytes_of(const std::string &line) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    std::size_t end = line.find_first_of("\r\n", from);
    std::string piece = line.substr(from, end - from);
    std::erase(piece, '\0');
    out += piece + "\r\n";
    if (end == std::string::npos)
      return out;
    from = end + 1;
  }
}

struct Run {
  const Geometry &g;
  sim::Machine &m;
  Model model;
  u8 border;
  bool redirected;
  std::string output; // the model's standard output
};

// step says what was done last, for the message.
template <class Step> void compare(const Run &run, Step step) {
  const sim::Machine &m = run.m;
  const Model &model = run.model;
  for (int r = 1; r <= model.rows; ++r)
    for (int c = 1; c <= model.columns; ++c) {
      u16 cell = m.display.cell(r, c);
      Cell want = model.shown(r, c);
      if ((cell & 0xFF) != want.c || (cell >> 8) != want.attr)
        fuzz::broken("cell " + std::to_string(r) + "," + std::to_string(c) +
                     " differs from the model after " + step());
    }
  // Past the right edge the cursor can only stand on column C.
  int shown_column =
      model.column > model.columns ? model.columns : model.column;
  u8 page = m.display.page;
  FUZZ_CHECK(m.display.cursor_row[page] == model.row - 1 &&
                 m.display.cursor_column[page] == shown_column - 1,
             "the BIOS cursor is not at the output position after " + step());
  FUZZ_CHECK(m.bells == model.bells, "the bells differ after " + step());
  FUZZ_CHECK(m.display.border == run.border,
             "the border differs after " + step());
  std::string got(m.stdout_.bytes.begin(), m.stdout_.bytes.end());
  FUZZ_CHECK(got == run.output, "standard output differs after " + step() +
                                    ": " + fuzz::shown(got) + ", the model's " +
                                    fuzz::shown(run.output));
}

void set_up(const Geometry &g, bool redirected, sim::Machine &m) {
  m = sim::Machine{};
  m.display.adapter = g.adapter;
  m.display.mode = g.mode;
  m.display.columns = g.columns;
  m.display.rows = g.rows;
  m.display.page = g.page;
  m.display.border = 0x3F; // only a display of border_follows_colours moves it
  m.display.colour_memory.fill(0x4F); // the clear must reach every cell
  m.display.mono_memory.fill(0x4F);
  if (redirected)
    m.stdout_.kind = sim::Stream::file;
  sim::attach(m);
}

// Colour numbers a little past their ranges, so that refusals come too.
void colours_step(Run &run, int f, int b) {
  bool refused = fuzz::raises_failure([&] { set_colours(f, b); });
  bool in_range = f <= 31 && b <= 15;
  FUZZ_CHECK(refused == !in_range,
             "set_colours(" + std::to_string(f) + ", " + std::to_string(b) +
                 (refused ? ") failed" : ") did not fail"));
  if (!in_range)
    return;
  run.model.attr = attribute_of(f, b);
  if (border_follows_colours(run.g.adapter))
    run.border = (b & 8) ? 0x10 : 0x00; // bit 3 of b on bit 4, over colour 0
}

void line_step(Run &run, const std::string &line) {
  write_line(test::text(line));
  release_text(TextMark{0});
  if (run.redirected)
    run.output += redirected_bytes_of(line);
  else
    run.model.line(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0)
    return 0;
  const Geometry &g = geometries[data[0] % std::size(geometries)];
  bool redirected = data[0] >= 0x80;
  static sim::Machine m;
  set_up(g, redirected, m);
  start_failure_handling();
  start_string_space();
  start_console();
  clear_screen();
  Run run{g, m, Model(g.columns, g.rows), 0x3F, redirected, ""};
  compare(run, [] { return std::string("the clear"); });
  std::size_t i = 1;
  for (int step = 1; i < size; ++step) {
    u8 k = data[i++];
    if (k % 4 == 0) {
      int f = i < size ? data[i++] % 40 : 7;
      int b = i < size ? data[i++] % 20 : 0;
      colours_step(run, f, b);
      compare(run, [&] {
        return "step " + std::to_string(step) + ", colours " +
               std::to_string(f) + " on " + std::to_string(b);
      });
      continue;
    }
    std::string line;
    if (k % 4 != 1) {
      std::size_t n = i < size ? data[i++] : 0;
      line.assign(reinterpret_cast<const char *>(data + i),
                  std::min(n, size - i));
      i += line.size();
    }
    line_step(run, line);
    compare(run, [&] {
      return "step " + std::to_string(step) + ", the line " + fuzz::shown(line);
    });
  }
  sim::detach();
  return 0;
}
