// INT 10h and the display memory, with the BIOS's own rules: the scroll's
// line count 0 blanks the window, 09h runs on through memory past the end of
// a row, a mode set blanks the memory and homes every cursor.
#include <cstdio>
#include <cstring>

#include "platform/sim/attached.h"

namespace sim {

namespace {

bool text_mode(u8 mode) { return mode <= 3 || mode == 7; }

u8 columns_of_mode(u8 mode) {
  switch (mode) {
  case 0:
  case 1:
  case 4:
  case 5:
  case 0x0D:
  case 0x13:
    return 40;
  default:
    return 80;
  }
}

u8 pages_of(const Display &d) {
  if (d.monochrome())
    return 1;
  if (d.adapter == Adapter::cga || d.adapter == Adapter::mda)
    return d.columns == 40 ? 8 : 4;
  return 8;
}

// The cell at 0-based row and column of the shown page, in memory.
std::size_t cell_index(const Display &d, int row, int col) {
  return d.page_offset() + static_cast<std::size_t>(row * d.columns + col) * 2;
}

void put_cell(Display &d, std::size_t at, u8 c, u8 attr) {
  d.memory()[at] = c;
  d.memory()[at + 1] = attr;
}

} // namespace

u16 Display::page_size() const {
  if (monochrome())
    return 0x1000;
  unsigned bytes = unsigned{rows} * columns * 2;
  return static_cast<u16>((bytes + 0xFF) & ~0xFFu);
}

u16 Display::page_offset() const {
  return static_cast<u16>(page * page_size());
}

const u8 *Display::memory() const {
  return monochrome() ? mono_memory.data() : colour_memory.data();
}
u8 *Display::memory() {
  return monochrome() ? mono_memory.data() : colour_memory.data();
}
std::size_t Display::memory_size() const {
  return monochrome() ? mono_memory.size() : colour_memory.size();
}

u16 Display::cell(int row, int col) const {
  std::size_t at = cell_index(*this, row - 1, col - 1);
  if (row < 1 || col < 1 || col > columns || at + 1 >= memory_size())
    return 0;
  return static_cast<u16>(memory()[at] | memory()[at + 1] << 8);
}

std::string Display::row_text(int row) const {
  std::string s;
  for (int c = 1; c <= columns; ++c)
    s += static_cast<char>(cell(row, c) & 0xFF);
  return s;
}

} // namespace sim

using namespace sim;

VideoState bios_video_state() {
  const Display &d = machine().display;
  return VideoState{d.mode, d.columns, d.page};
}

u8 bios_rows() {
  const Display &d = machine().display;
  bool ega_or_vga = d.adapter == Adapter::ega ||
                    d.adapter == Adapter::ega_mono || d.adapter == Adapter::vga;
  return ega_or_vga ? d.rows : 25;
}

u16 bios_page_offset() { return machine().display.page_offset(); }

Adapter bios_adapter() { return machine().display.adapter; }

void bios_set_mode(u8 mode) {
  Display &d = machine().display;
  bool clear = !(mode & 0x80);
  d.mode = mode & 0x7F;
  d.columns = columns_of_mode(d.mode);
  d.rows = 25;
  d.page = 0;
  for (int p = 0; p < 8; ++p)
    d.cursor_row[p] = d.cursor_column[p] = 0;
  d.cursor_type = d.monochrome() ? 0x0B0C : 0x0607;
  if (clear) {
    if (d.monochrome())
      d.mono_memory = blank_text_memory<0x8000>();
    else if (text_mode(d.mode))
      d.colour_memory = blank_text_memory<0x8000>();
    else
      d.colour_memory.fill(0);
  }
  log_call("set mode", hex(mode));
}

void bios_select_page(u8 page) {
  Display &d = machine().display;
  if (page < pages_of(d))
    d.page = page;
}

CursorState bios_cursor(u8 page) {
  const Display &d = machine().display;
  return CursorState{d.cursor_row[page & 7], d.cursor_column[page & 7],
                     d.cursor_type};
}

void bios_set_cursor_position(u8 page, u8 row, u8 column) {
  Display &d = machine().display;
  d.cursor_row[page & 7] = row;
  d.cursor_column[page & 7] = column;
}

void bios_set_cursor_type(u16 type) { machine().display.cursor_type = type; }

void bios_scroll_up(u8 lines, u8 attr, u8 top, u8 left, u8 bottom, u8 right) {
  Display &d = machine().display;
  if (bottom >= d.rows)
    bottom = static_cast<u8>(d.rows - 1);
  if (right >= d.columns)
    right = static_cast<u8>(d.columns - 1);
  if (top > bottom || left > right)
    return;
  int height = bottom - top + 1;
  int n = lines == 0 || lines > height ? height : lines;
  std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
  u8 *memory = d.memory();
  for (int r = top; r <= bottom; ++r) {
    u8 *to = memory + cell_index(d, r, left);
    if (r + n <= bottom) {
      std::memmove(to, memory + cell_index(d, r + n, left), width);
      continue;
    }
    for (std::size_t i = 0; i < width; i += 2) {
      to[i] = ' ';
      to[i + 1] = attr;
    }
  }
}

void bios_write_char_attr(u8 page, u8 c, u8 attr, u16 count) {
  Display &d = machine().display;
  std::size_t at = static_cast<std::size_t>(page & 7) * d.page_size() +
                   (std::size_t{d.cursor_row[page & 7]} * d.columns +
                    d.cursor_column[page & 7]) *
                       2;
  if (at + std::size_t{count} * 2 > d.memory_size()) {
    char what[96];
    std::snprintf(what, sizeof what,
                  "INT 10h 09h: %u cells from offset %zXh run past display "
                  "memory",
                  count, at);
    stop_on_misuse(what);
  }
  for (u16 i = 0; i < count; ++i)
    put_cell(d, at + i * 2u, c, attr);
}

void bios_set_border(u8 colour) { machine().display.border = colour; }

void write_display_cells(u16 segment, u16 offset, const u8 *chars, u16 count,
                         u8 attr, bool wait_retrace) {
  Display &d = machine().display;
  u8 *memory = segment == 0xB800   ? d.colour_memory.data()
               : segment == 0xB000 ? d.mono_memory.data()
                                   : nullptr;
  std::size_t size =
      segment == 0xB800 ? d.colour_memory.size() : d.mono_memory.size();
  if (!memory || offset % 2 != 0 ||
      std::size_t{offset} + std::size_t{count} * 2 > size) {
    char what[112];
    std::snprintf(what, sizeof what,
                  "display write of %u cells at %04X:%04X lies outside the "
                  "display memory",
                  count, segment, offset);
    stop_on_misuse(what);
  }
  for (u16 i = 0; i < count; ++i) {
    memory[offset + i * 2u] = chars[i];
    memory[offset + i * 2u + 1] = attr;
  }
  if (wait_retrace)
    d.retrace_waits += count;
}
