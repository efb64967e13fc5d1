// The console device's output, as DOSBox's CON draws it on the display.
#include "platform/sim/bios/teletype.h"

#include <algorithm>

namespace sim {

namespace {

void scroll_screen_up(Display &d) {
  u8 *page = d.memory() + d.page_offset();
  std::size_t row_bytes = std::size_t{d.columns} * 2;
  std::size_t rows = d.rows;
  std::copy(page + row_bytes, page + rows * row_bytes, page);
  for (std::size_t i = (rows - 1) * row_bytes; i < rows * row_bytes; i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x07;
  }
}

} // namespace

void write_console(Machine &m, const std::string &bytes) {
  Display &d = m.display;
  u8 &row = d.cursor_row[d.page & 7], &column = d.cursor_column[d.page & 7];
  for (char c : bytes) {
    if (c == '\r' || c == '\n')
      column = 0;
    if (c == '\n')
      ++row;
    else if (c != '\r' && c != 0x07) {
      std::size_t at =
          d.page_offset() + (std::size_t{row} * d.columns + column) * 2;
      if (at < d.memory_size())
        d.memory()[at] = static_cast<u8>(c);
      if (++column == d.columns) {
        column = 0;
        ++row;
      }
    }
    if (row >= d.rows) {
      scroll_screen_up(d);
      row = static_cast<u8>(d.rows - 1);
    }
  }
}

} // namespace sim
