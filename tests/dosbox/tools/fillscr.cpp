// FILLSCR: covers the whole shown page with the fixed coloured pattern of
// fill_pattern.h, straight into display memory, and puts the cursor where
// that header says.
#include "support/fill_pattern.h"
#include "tool.h"

void program_entry() {
  Display d = display_now();
  unsigned cells = unsigned{d.rows} * d.video.columns;
  for (unsigned i = 0; i < cells; ++i) {
    FillCell cell = fill_cell(i);
    u16 word =
        static_cast<u16>(cell.attribute << 8 | static_cast<u8>(cell.character));
    far_put_word(d.segment, static_cast<u16>(d.offset + 2 * i), word);
  }
  bios_set_cursor_position(d.video.page, fill_cursor_row, fill_cursor_column);
  dos_exit(0);
}
