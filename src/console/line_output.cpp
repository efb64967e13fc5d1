// Line output on both routes: display memory for the screen, one DOS write
// per byte when standard output is redirected.
#include "console/console.h"
#include "console/screen.h"
#include "trap/failure_trap.h"

namespace {

constexpr u8 bell = 0x07, tab = 0x09, line_feed = 0x0A, home = 0x0B,
             form_feed = 0x0C, carriage_return = 0x0D, right = 0x1C,
             left = 0x1D, up = 0x1E, down = 0x1F;

u16 cell_offset() {
  return static_cast<u16>(
      screen.page_offset +
      ((screen.row - 1) * screen.columns + (screen.column - 1)) * 2);
}

void put_cells(const u8 *chars, u16 count) {
  write_display_cells(screen.segment, cell_offset(), chars, count,
                      screen.attribute, screen.adapter == Adapter::cga);
  screen.column = static_cast<u8>(screen.column + count);
}

void put_character(u8 c) {
  if (screen.column > screen.columns)
    end_screen_line();
  put_cells(&c, 1);
}

void move_right() {
  if (screen.column < screen.columns)
    ++screen.column;
  else if (screen.row < screen.rows - 1) {
    ++screen.row;
    screen.column = 1;
  }
}

// From past the right edge (column C + 1) one column left is column C.
void move_left() {
  if (screen.column > 1)
    --screen.column;
  else if (screen.row >= 2 && screen.row <= screen.rows - 1) {
    --screen.row;
    screen.column = screen.columns;
  }
}

void write_character(u8 c) {
  switch (c) {
  case bell:
    dos_direct_console_output(bell);
    break;
  case tab:
    do
      put_character(' ');
    while ((screen.column - 1) % 8 != 0);
    break;
  case line_feed:
  case carriage_return:
    end_screen_line();
    break;
  case home:
    screen.row = screen.column = 1;
    break;
  case form_feed:
    clear_screen();
    break;
  case right:
    move_right();
    break;
  case left:
    move_left();
    break;
  case up:
    if (screen.row >= 2 && screen.row <= screen.rows - 1)
      --screen.row;
    break;
  case down:
    if (screen.row <= screen.rows - 2)
      ++screen.row;
    break;
  default:
    put_character(c);
  }
}

bool plain_block(Text t) {
  if (t.length > screen.columns - (screen.column - 1))
    return false;
  for (u16 i = 0; i < t.length; ++i)
    if (t.bytes[i] < 0x20)
      return false;
  return true;
}

void write_screen_line(Text t) {
  if (screen.column != 1 && t.length > screen.columns - (screen.column - 1))
    end_screen_line();
  if (plain_block(t)) {
    if (t.length != 0)
      put_cells(t.bytes, t.length);
  } else
    for (u16 i = 0; i < t.length; ++i)
      write_character(t.bytes[i]);
  end_screen_line();
  place_bios_cursor();
}

// A refused or short write loses the byte; only a critical error of the
// device stops the run.
void put_byte(u8 b) {
  u16 count = 0;
  if (dos_write(1, &b, 1, &count) == dos_error_critical)
    fail();
}

void put_line_end() {
  put_byte(carriage_return);
  put_byte(line_feed);
}

// Every line ends with a line end, so each one starts at column 1 of the
// redirected output and the fit rule never breaks it.
void write_redirected_line(Text t) {
  for (u16 i = 0; i < t.length; ++i) {
    u8 b = t.bytes[i];
    if (b == 0)
      continue;
    if (b == carriage_return || b == line_feed)
      put_line_end();
    else
      put_byte(b);
  }
  put_line_end();
}

} // namespace

void write_line(Text t) {
  check_stack();
  if (screen.redirected)
    write_redirected_line(t);
  else
    write_screen_line(t);
}

void write_blank_line() { write_line(Text{nullptr, 0}); }
