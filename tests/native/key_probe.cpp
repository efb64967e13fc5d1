// quildo-probe: the front end of quildo around a small stand-in program, so
// that a test in a real terminal can see what the front end does with keys,
// glyphs, colours and endings. It shows READY, every byte 00h-FFh in a grid
// of 32 columns with bright white on blue in its first row, and then the
// BIOS code of each key typed, one per row; ESC ends it with code 2, "b"
// rings the bell, "v" writes on the last row and moves the cursor there.
#include <cstdio>

#include "native/session/host_session.h"
#include "platform/pc.h"

namespace {

constexpr u16 colour_segment = 0xB800;

void put(int row, int column, const char *text, u8 attribute) {
  u16 n = 0;
  while (text[n])
    ++n;
  write_display_cells(colour_segment, static_cast<u16>((row * 80 + column) * 2),
                      reinterpret_cast<const u8 *>(text), n, attribute, false);
}

void show_glyphs() {
  for (int b = 0; b < 256; ++b) {
    u8 c = static_cast<u8>(b);
    u8 attribute = b < 32 ? 0x1F : 0x07;
    write_display_cells(colour_segment,
                        static_cast<u16>(((4 + b / 32) * 80 + b % 32) * 2), &c,
                        1, attribute, false);
  }
}

void probe() {
  bios_set_cursor_type(0x2707);
  put(0, 0, "READY", 0x0E);
  show_glyphs();
  for (int row = 13;; row = row < 23 ? row + 1 : 13) {
    while (!bios_key_waiting(true)) {
    }
    u16 key = bios_read_key(true);
    if (key == 0x011B)
      dos_exit(2);
    if ((key & 0xFF) == 'b')
      dos_direct_console_output(0x07);
    // "v" writes on the screen's last row and puts the cursor there.
    if ((key & 0xFF) == 'v') {
      put(24, 0, "LAST ROW", 0x07);
      bios_set_cursor_position(0, 24, 8);
    }
    char line[16];
    std::snprintf(line, sizeof line, "KEY %04X", key);
    put(row, 0, line, 0x07);
  }
}

} // namespace

int main(int argc, char **argv) {
  native::RunOptions options;
  options.catalogue_first = false; // the probe reads no catalogue
  return native::run_on_host(argc, argv, probe, options);
}
