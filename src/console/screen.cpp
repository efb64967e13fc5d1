/*
 * Keeps the one shared record of the display and moves the BIOS cursor, mode and scroll window to
 * match it. Starting up only reads the display; the mode change, if one is needed, and the hidden
 * cursor wait for the first call of take_screen, which clearing and setting colours both make.
 * Positions count from 1 here and from 0 in the BIOS, hence the conversions by one. Line ends keep
 * the output above the bottom row, which does not scroll.
 */
#include "console/screen.h"

#include "console/console.h"
#include "trap/failure_trap.h"

Screen screen;

namespace {

constexpr u16 hidden_cursor = 0x2707;
constexpr u8 mono_mode = 7;

bool text_mode(u8 mode) { return mode <= 3 || mode == mono_mode; }

bool usable(const Screen &s) {
  return text_mode(s.mode) && (s.columns == 40 || s.columns == 80) &&
         (s.rows == 25 || s.rows == 43 || s.rows == 50);
}

// A handle that DOS cannot describe counts as redirected.
bool redirected_handle(u16 handle) {
  u16 info = 0;
  if (dos_get_device_info(handle, &info) != 0)
    return true;
  return !(info & device_is_character) ||
         !(info & (device_is_console_input | device_is_console_output));
}

void read_display() {
  VideoState v = bios_video_state();
  // Bit 7 only asks the BIOS to keep display memory on a mode set, so 0x83 is mode 3.
  screen.mode = static_cast<u8>(v.mode & 0x7F);
  screen.columns = v.columns;
  screen.page = v.page;
  screen.rows = bios_rows();
  screen.segment = screen.mode == mono_mode ? 0xB000 : 0xB800;
  screen.page_offset = bios_page_offset();
}

// The normal underline cursor of the mode.
u16 underline_cursor() {
  return screen.mode == mono_mode && screen.rows == 25 ? 0x0C0C : 0x0707;
}

void set_border_for(i32 background) {
  if (screen.adapter == Adapter::cga || screen.adapter == Adapter::ega_mono ||
      screen.adapter == Adapter::mda)
    bios_set_border(background & 8 ? 0x10 : 0);
}

} // namespace

bool standard_input_redirected() { return redirected_handle(0); }

void start_console() {
  screen = Screen{};
  screen.started = true;
  screen.redirected = redirected_handle(1);
  screen.adapter = bios_adapter();
  read_display();
  CursorState c = bios_cursor(screen.page);
  screen.start_cursor_type = c.type;
  screen.row = static_cast<u8>(c.row + 1);
  screen.column = static_cast<u8>(c.column + 1);
  screen.attribute = 0x07;
  screen.set_mode = !usable(screen);
}

void take_screen() {
  if (screen.taken)
    return;
  screen.taken = true;
  if (screen.set_mode) {
    u8 mode = screen.adapter == Adapter::mda ? mono_mode
              : screen.columns == 40         ? 1
                                             : 3;
    bios_set_mode(mode);
    read_display();
    screen.rows = 25;
  }
  bios_set_cursor_type(hidden_cursor);
}

void place_bios_cursor() {
  // Column 81 of 80 is a full line not yet ended; the BIOS gets its last column, 79.
  u8 column = screen.column > screen.columns ? screen.columns : screen.column;
  bios_set_cursor_position(screen.page, static_cast<u8>(screen.row - 1),
                           static_cast<u8>(column - 1));
}

void clear_screen() {
  take_screen();
  u8 last_column = static_cast<u8>(screen.columns - 1);
  u8 bottom = static_cast<u8>(screen.rows - 1);
  // A count of 0 blanks the window. It stops above the bottom row, which the blanks written next
  // clear.
  bios_scroll_up(0, screen.attribute, 0, 0, static_cast<u8>(bottom - 1),
                 last_column);
  bios_set_cursor_position(screen.page, bottom, 0);
  bios_write_char_attr(screen.page, ' ', screen.attribute, screen.columns);
  screen.row = 1;
  screen.column = 1;
  place_bios_cursor();
}

void end_screen_line() {
  screen.column = 1;
  // With 25 rows, row 23 moves on to 24; at 24 or 25 the window scrolls and the row becomes 24.
  if (screen.row < screen.rows - 1) {
    ++screen.row;
    return;
  }
  bios_scroll_up(1, screen.attribute, 0, 0, static_cast<u8>(screen.rows - 2),
                 static_cast<u8>(screen.columns - 1));
  screen.row = static_cast<u8>(screen.rows - 1);
}

void set_colours(i32 foreground, i32 background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    fail();
  // Foreground bit 4 (blink) moves to bit 7: 30 on 1 gives 0x9E. Background 9 gives the same, as
  // its bit 3 reaches only the border.
  screen.attribute =
      static_cast<u8>((foreground & 0x0F) | (background & 0x07) << 4 |
                      (foreground & 0x10) << 3);
  take_screen();
  set_border_for(background);
}

void show_cursor_for_command() {
  place_bios_cursor();
  bios_set_cursor_type(underline_cursor());
}

void take_cursor_after_command() {
  CursorState c = bios_cursor(screen.page);
  screen.row = static_cast<u8>(c.row + 1);
  screen.column = static_cast<u8>(c.column + 1);
  bios_set_cursor_type(hidden_cursor);
  // On the screen route this scrolls a cursor left on the bottom row back into the window.
  if (screen.row >= screen.rows)
    write_blank_line();
}

void give_back_cursor() {
  if (!screen.started)
    return;
  place_bios_cursor();
  u16 type = screen.start_cursor_type;
  // A start line past the end line, as in 0x2707, means a hidden cursor, so a visible one replaces
  // it.
  if ((type >> 8) > (type & 0xFF))
    type = underline_cursor();
  bios_set_cursor_type(type);
  bios_select_page(screen.page);
}
