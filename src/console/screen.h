// The screen model shared by the console's files.
#pragma once

#include "platform/pc.h"

struct Screen {
  bool started;    // the console state has been read
  bool redirected; // standard output is not the console
  bool taken;      // the first screen operation has happened
  bool set_mode;   // the first screen operation sets a usable mode
  u8 mode, columns, rows, page;
  Adapter adapter;
  u16 segment, page_offset;
  u16 start_cursor_type;
  u8 attribute;
  u8 row, column; // the output position, from 1; column may be C + 1
};

extern Screen screen;

// The first screen operation's work, done once: a usable mode and the
// cursor switched off.
void take_screen();
// The line end on the screen route: column 1 of the next row, scrolling the
// text window at its last row.
void end_screen_line();
// The BIOS cursor follows the output position.
void place_bios_cursor();
