// The console writer against a plain model of the screen rules, on every
// geometry the program runs on: random lines and colours never write
// outside display memory (the simulated PC stops at once when they do), and
// the screen, the output position and the BIOS cursor follow the model,
// the bottom line included.
//
// Input: a byte that picks the geometry, then steps: a byte k, then for
// k % 4 == 0 two colour bytes, for 1 an empty line, else a length byte and
// that many bytes of the line.
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "platform/sim/machine.h"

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

struct Cell {
  u8 c, attr;
};

// The screen as the rules describe it.
struct Model {
  int columns = 80, rows = 25;
  int row = 1, column = 1;
  u8 attr = 0x07;
  u32 bells = 0;
  std::vector<Cell> cells; // rows × columns, row-major

  Cell &at(int r, int c) {
    return cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))];
  }
  void blank_row(int r) {
    for (int c = 1; c <= columns; ++c)
      at(r, c) = Cell{' ', attr};
  }
  void clear() {
    for (int r = 1; r <= rows; ++r)
      blank_row(r);
    row = column = 1;
  }
  void line_end() {
    column = 1;
    if (row < rows - 1) {
      ++row;
      return;
    }
    for (int r = 1; r < rows - 1; ++r)
      for (int c = 1; c <= columns; ++c)
        at(r, c) = at(r + 1, c);
    blank_row(rows - 1);
    row = rows - 1;
  }
  void put(u8 c) {
    if (column == columns + 1)
      line_end();
    at(row, column++) = Cell{c, attr};
  }
  void character(u8 c) {
    switch (c) {
    case 0x07:
      ++bells;
      break;
    case 0x09:
      do
        put(' ');
      while ((column - 1) % 8 != 0);
      break;
    case 0x0A:
    case 0x0D:
      line_end();
      break;
    case 0x0B:
      row = column = 1;
      break;
    case 0x0C:
      clear();
      break;
    case 0x1C:
      if (column < columns)
        ++column;
      else if (row < rows - 1)
        ++row, column = 1;
      break;
    case 0x1D:
      if (column > 1)
        --column;
      else if (row >= 2 && row <= rows - 1)
        --row, column = columns;
      break;
    case 0x1E:
      if (row >= 2 && row <= rows - 1)
        --row;
      break;
    case 0x1F:
      if (row <= rows - 2)
        ++row;
      break;
    default:
      put(c);
    }
  }
  void line(const std::string &t) {
    int room = columns - (column - 1);
    if (column != 1 && static_cast<int>(t.size()) > room)
      line_end();
    for (char c : t)
      character(static_cast<u8>(c));
    line_end();
  }
};

// step says what was done last, for the message.
template <class Step>
void compare(const sim::Machine &m, Model &model, Step step) {
  for (int r = 1; r <= model.rows; ++r)
    for (int c = 1; c <= model.columns; ++c) {
      u16 cell = m.display.cell(r, c);
      Cell want = model.at(r, c);
      if ((cell & 0xFF) != want.c || (cell >> 8) != want.attr)
        fuzz::broken("cell " + std::to_string(r) + "," + std::to_string(c) +
                     " differs from the model after " + step());
    }
  int shown_column =
      model.column > model.columns ? model.columns : model.column;
  u8 page = m.display.page;
  if (m.display.cursor_row[page] != model.row - 1 ||
      m.display.cursor_column[page] != shown_column - 1)
    fuzz::broken("the BIOS cursor is not at the output position after " +
                 step());
  if (m.bells != model.bells)
    fuzz::broken("the bells differ after " + step());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0)
    return 0;
  const Geometry &g = geometries[data[0] % std::size(geometries)];
  static sim::Machine m;
  m = sim::Machine{};
  m.display.adapter = g.adapter;
  m.display.mode = g.mode;
  m.display.columns = g.columns;
  m.display.rows = g.rows;
  m.display.page = g.page;
  m.display.colour_memory.fill(0x4F); // the clear must reach every cell
  m.display.mono_memory.fill(0x4F);
  sim::attach(m);
  start_failure_handling();
  start_string_space();
  start_console();
  clear_screen();
  Model model;
  model.columns = g.columns;
  model.rows = g.rows;
  model.cells.resize(static_cast<std::size_t>(g.columns * g.rows));
  model.clear();
  compare(m, model, [] { return std::string("the clear"); });
  std::size_t i = 1;
  for (int step = 1; i < size; ++step) {
    u8 k = data[i++];
    if (k % 4 == 0) {
      int f = i < size ? data[i++] % 32 : 7;
      int b = i < size ? data[i++] % 16 : 0;
      set_colours(f, b);
      model.attr =
          static_cast<u8>((f & 0x0F) | (b & 0x07) << 4 | (f & 0x10) << 3);
      continue;
    }
    std::string line;
    if (k % 4 != 1) {
      std::size_t n = i < size ? data[i++] : 0;
      line.assign(reinterpret_cast<const char *>(data + i),
                  std::min(n, size - i));
      i += line.size();
    }
    write_line(fuzz::text_of(line));
    release_text(TextMark{0});
    model.line(line);
    compare(m, model, [&] {
      return "step " + std::to_string(step) + ", the line " + fuzz::shown(line);
    });
  }
  sim::detach();
  return 0;
}
