// SCRDUMP file: writes the display state to file, little endian:
//   "QSCR", u8 mode, u8 columns, u8 rows, u8 page, u8 cursor row,
//   u8 cursor column (0-based, the page's BIOS cursor), u16 cursor type,
// then rows * columns cells of the shown page (character, attribute).
// Ends with code 1 when the file cannot be written.
#include "tool.h"

namespace {

u8 chunk[256];

bool write_all(u16 handle, const void *p, u16 n) {
  u16 count = 0;
  return dos_write(handle, p, n, &count) == 0 && count == n;
}

} // namespace

void program_entry() {
  char path[80];
  u16 handle = 0;
  if (!first_word(path, sizeof path) || create_file(path, &handle) != 0)
    dos_exit(1);
  Display d = display_now();
  CursorState cursor = bios_cursor(d.video.page);
  const u8 header[] = {'Q',
                       'S',
                       'C',
                       'R',
                       d.video.mode,
                       d.video.columns,
                       d.rows,
                       d.video.page,
                       cursor.row,
                       cursor.column,
                       static_cast<u8>(cursor.type),
                       static_cast<u8>(cursor.type >> 8)};
  bool written = write_all(handle, header, sizeof header);
  u16 left = static_cast<u16>(d.rows * d.video.columns * 2);
  u16 offset = d.offset;
  while (written && left != 0) {
    u16 n = left < sizeof chunk ? left : u16{sizeof chunk};
    for (u16 i = 0; i < n; ++i)
      chunk[i] = far_byte(d.segment, static_cast<u16>(offset + i));
    written = write_all(handle, chunk, n);
    offset = static_cast<u16>(offset + n);
    left = static_cast<u16>(left - n);
  }
  if (dos_close(handle) != 0 || !written)
    dos_exit(1);
  dos_exit(0);
}
