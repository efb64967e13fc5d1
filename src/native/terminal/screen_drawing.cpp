// The display drawn on the terminal: each cell as its glyph in its colours,
// the cursor as the BIOS has it, and at the end the last screen printed as
// plain text.
#include <cstdio>
#include <cwchar>

#include "native/terminal/colours.h"
#include "native/terminal/glyphs.h"
#include "native/terminal/terminal_state.h"
#include "native/terminal/terminfo.h"

namespace native {

namespace {

struct Page {
  const u8 *cells; // character, attribute
  int rows, columns;
};

Page page_of(const sim::Display &d) {
  return Page{d.memory() + d.page_offset(), d.rows, d.columns};
}

// Without a Unicode locale only ASCII is safe to show.
char32_t shown_glyph(u8 c) {
  char32_t g = glyph_of(c);
  if (terminal_state.unicode || g == ' ' || (g > 0x20 && g < 0x7F))
    return g;
  return '?';
}

// Colour pairs are made as attributes first appear: a terminal may offer
// fewer pairs than the PC has combinations.
short pair_of(const CellLook &look) {
  if (look.foreground < 0)
    return 0;
  std::size_t key = static_cast<std::size_t>((look.background & 7) * 16 +
                                             (look.foreground & 15));
  if (terminal_state.pairs[key] == 0 &&
      terminal_state.next_pair < COLOR_PAIRS) {
    init_pair(terminal_state.next_pair, look.foreground, look.background);
    terminal_state.pairs[key] = terminal_state.next_pair++;
  }
  return terminal_state.pairs[key];
}

attr_t attributes_of(const CellLook &look) {
  return (look.bold ? A_BOLD : 0) | (look.blink ? A_BLINK : 0) |
         (look.reverse ? A_REVERSE : 0);
}

void draw_cell(int row, int column, u8 c, u8 attribute) {
  CellLook look = look_of(attribute, has_colors() ? COLORS : 0);
  wchar_t text[2] = {static_cast<wchar_t>(shown_glyph(c)), 0};
  cchar_t cell;
  setcchar(&cell, text, attributes_of(look), pair_of(look), nullptr);
  mvwadd_wch(stdscr, row, column, &cell);
}

// A start line with bit 5 set, or one below the end line, shows nothing;
// a tall cursor shows as the terminal's block.
int visibility_of(u16 type) {
  int start = type >> 8, end = type & 0x1F;
  if (start & 0x20 || start > end)
    return 0;
  return end - start >= 4 ? 2 : 1;
}

// A terminal shorter than the PC's screen shows its top rows, or, when the
// cursor is below them, the rows down to the cursor's.
int top_row_shown(int cursor_row, int rows) {
  int shown = LINES < rows ? LINES : rows;
  return cursor_row < shown ? 0 : cursor_row - shown + 1;
}

// Trailing blanks on black carry nothing worth printing.
int used_columns(const Page &p, int row) {
  int n = p.columns;
  while (n > 0) {
    const u8 *cell = p.cells + (row * p.columns + n - 1) * 2;
    bool blank = cell[0] == ' ' || cell[0] == 0 || cell[0] == 0xFF;
    if (!blank || (cell[1] & 0xF0) != 0)
      break;
    --n;
  }
  return n;
}

void put_capability(const char *name, int value = -1) {
  std::fputs(capability(name, value).c_str(), stdout);
}

void put_look(u8 attribute) {
  CellLook look = look_of(attribute, has_colors() ? COLORS : 0);
  put_capability("sgr0");
  if (look.foreground >= 0) {
    put_capability("setaf", look.foreground);
    put_capability("setab", look.background);
  }
  if (look.bold)
    put_capability("bold");
  if (look.blink)
    put_capability("blink");
  if (look.reverse)
    put_capability("rev");
}

void put_glyph(u8 c) {
  char bytes[4];
  int n = utf8_of(shown_glyph(c), bytes);
  std::fwrite(bytes, 1, static_cast<std::size_t>(n), stdout);
}

} // namespace

void draw_display(const sim::Machine &m) {
  show_progress(m);
  const sim::Display &d = m.display;
  Page p = page_of(d);
  std::size_t size = static_cast<std::size_t>(p.rows * p.columns * 2);
  u8 row = d.cursor_row[d.page & 7], column = d.cursor_column[d.page & 7];
  bool same =
      !terminal_state.stale && terminal_state.drawn.size() == size &&
      std::equal(p.cells, p.cells + size, terminal_state.drawn.begin()) &&
      terminal_state.drawn_cursor_type == d.cursor_type &&
      terminal_state.drawn_row == row && terminal_state.drawn_column == column;
  if (m.bells != terminal_state.bells_seen) {
    terminal_state.bells_seen = m.bells;
    beep();
  }
  if (same)
    return;
  if (terminal_state.stale)
    wclear(stdscr);
  int top = top_row_shown(row, p.rows);
  for (int r = top; r < p.rows && r - top < LINES; ++r)
    for (int c = 0; c < p.columns; ++c) {
      const u8 *cell = p.cells + (r * p.columns + c) * 2;
      draw_cell(r - top, c, cell[0], cell[1]);
    }
  int visibility = visibility_of(d.cursor_type);
  curs_set(visibility);
  if (visibility)
    wmove(stdscr, row - top, column);
  wrefresh(stdscr);
  terminal_state.drawn.assign(p.cells, p.cells + size);
  terminal_state.drawn_cursor_type = d.cursor_type;
  terminal_state.drawn_row = row;
  terminal_state.drawn_column = column;
  terminal_state.stale = false;
}

// The last row worth keeping: the one above the cursor's, or the lowest
// written below it.
int last_row_kept(const sim::Display &d, const Page &p) {
  int last = d.cursor_row[d.page & 7] - 1;
  for (int r = 0; r < p.rows; ++r)
    if (used_columns(p, r) > 0 && r > last)
      last = r;
  return last;
}

// The rows down to the cursor's, and any written below it, as the run left
// them; the shell's prompt then comes where the cursor was.
void print_last_screen(const sim::Machine &m) {
  const sim::Display &d = m.display;
  Page p = page_of(d);
  int last = last_row_kept(d, p);
  for (int r = 0; r <= last && r < p.rows; ++r) {
    int shown_attribute = -1;
    for (int c = 0; c < used_columns(p, r); ++c) {
      const u8 *cell = p.cells + (r * p.columns + c) * 2;
      if (cell[1] != shown_attribute) {
        put_look(cell[1]);
        shown_attribute = cell[1];
      }
      put_glyph(cell[0]);
    }
    put_capability("sgr0");
    std::putchar('\n');
  }
  std::fflush(stdout);
}

// The drawing as it stands, the cursor below its last row kept and the rest
// cleared, where the shell's prompt comes.
void leave_last_screen_standing(const sim::Machine &m) {
  const sim::Display &d = m.display;
  Page p = page_of(d);
  int top = top_row_shown(d.cursor_row[d.page & 7], p.rows);
  int below = last_row_kept(d, p) - top + 1;
  int row = below < LINES ? below : LINES - 1;
  put_capability("sgr0");
  std::fputs(capability("cup", row, 0).c_str(), stdout);
  put_capability("ed");
  if (below >= LINES)
    std::putchar('\n');
  std::fflush(stdout);
}

} // namespace native
