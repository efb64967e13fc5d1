// What the harness's own .COM programs share: the word on their command
// line, a created file, and the display as the BIOS describes it.
#pragma once

#include "platform/com/far_memory.h"
#include "platform/pc.h"

// The first word of the command tail, NUL-terminated; false when there is
// none or it does not fit.
inline bool first_word(char *word, u16 room) {
  const u8 *tail = command_tail();
  u16 i = 0;
  while (i < 126 && tail[i] == ' ')
    ++i;
  u16 n = 0;
  while (i < 126 && tail[i] != ' ' && tail[i] != '\r' && tail[i] != 0) {
    if (n + 1 >= room)
      return false;
    word[n++] = static_cast<char>(tail[i++]);
  }
  word[n] = 0;
  return n != 0;
}

inline u16 create_file(const char *path, u16 *handle) {
  // INT 21h 3Ch: CX attributes, DS:DX the path; AX the handle, or CF.
  u16 ax = 0x3C00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(u16{0}), "d"(path)
               : "memory");
  if (failed)
    return ax;
  *handle = ax;
  return 0;
}

struct Display {
  VideoState video;
  u8 rows; // 0040h:0084h plus one; 25 on a BIOS that keeps 0 there
  u16 segment, offset;
};

inline Display display_now() {
  Display d;
  d.video = bios_video_state();
  u8 last_row = far_byte(bios_data_segment, 0x84);
  d.rows = last_row == 0 ? u8{25} : static_cast<u8>(last_row + 1);
  d.segment = d.video.mode == 7 ? 0xB000 : 0xB800;
  d.offset = bios_page_offset();
  return d;
}
