// INT 10h and the BIOS data area: the display's mode, geometry, cursor and
// adapter. Some old BIOSes destroy BP during INT 10h, so every call keeps it.
#include "platform/pc.h"

#include "platform/com/far_memory.h"

VideoState bios_video_state() {
  // 0Fh: AL mode, AH columns, BH page.
  u16 ax = 0x0F00;
  u16 bx = 0;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "cc");
  return VideoState{static_cast<u8>(ax), static_cast<u8>(ax >> 8),
                    static_cast<u8>(bx >> 8)};
}

namespace {

// 1A00h: AL 1Ah when supported, BL the active display code.
Adapter adapter_of_display_code(u8 code, bool *known) {
  *known = true;
  switch (code) {
  case 0x01:
    return Adapter::mda;
  case 0x02:
    return Adapter::cga;
  case 0x07:
  case 0x08:
  case 0x0A:
  case 0x0B:
  case 0x0C:
    return Adapter::vga;
  default: // an EGA's monitor is told by its switches below
    *known = false;
    return Adapter::cga;
  }
}

bool display_combination(u8 *code) {
  u16 ax = 0x1A00;
  u16 bx = 0;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax), "+b"(bx)
               :
               : "ecx", "edx", "cc");
  *code = static_cast<u8>(bx);
  return static_cast<u8>(ax) == 0x1A;
}

// 12h BL 10h: BL stays 10h without an EGA; else BH 1 for a monochrome
// monitor, CL the switch settings (3 or 9 for an enhanced colour monitor).
bool ega_information(bool *mono, u8 *switches) {
  u16 ax = 0x1200;
  u16 bx = 0x0010;
  u16 cx = 0;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx)
               :
               : "edx", "cc");
  *mono = (bx >> 8) == 1;
  *switches = static_cast<u8>(cx & 0x0F);
  return static_cast<u8>(bx) != 0x10;
}

// INT 11h: the equipment word; bits 4-5 = 11b for a monochrome display.
u16 equipment_word() {
  u16 ax;
  asm volatile("int $0x11" : "=a"(ax) : : "cc");
  return ax;
}

} // namespace

Adapter bios_adapter() {
  u8 code;
  if (display_combination(&code)) {
    bool known;
    Adapter a = adapter_of_display_code(code, &known);
    if (known)
      return a;
  }
  bool mono;
  u8 switches;
  if (ega_information(&mono, &switches)) {
    if (!mono && (switches == 3 || switches == 9))
      return Adapter::ega;
    return Adapter::ega_mono;
  }
  return (equipment_word() & 0x30) == 0x30 ? Adapter::mda : Adapter::cga;
}

u8 bios_rows() {
  Adapter a = bios_adapter();
  if (a != Adapter::ega && a != Adapter::ega_mono && a != Adapter::vga)
    return 25;
  // 0040h:0084h: rows - 1; 0 on a BIOS that does not keep it.
  u8 last_row = far_byte(bios_data_segment, 0x84);
  return last_row == 0 ? u8{25} : static_cast<u8>(last_row + 1);
}

u16 bios_page_offset() {
  // 0040h:004Eh: the shown page's offset in display memory.
  return far_word(bios_data_segment, 0x4E);
}

void bios_set_mode(u8 mode) {
  // 00h: AL the mode.
  u16 ax = mode;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
}

void bios_select_page(u8 page) {
  // 05h: AL the page.
  u16 ax = static_cast<u16>(0x0500 | page);
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               :
               : "cc", "memory");
}

CursorState bios_cursor(u8 page) {
  // 03h: BH page; DH row, DL column, CX type (some BIOSes clear AX).
  u16 ax = 0x0300;
  u16 bx = static_cast<u16>(page << 8);
  u16 cx, dx;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)
               :
               : "cc");
  return CursorState{static_cast<u8>(dx >> 8), static_cast<u8>(dx), cx};
}

void bios_set_cursor_position(u8 page, u8 row, u8 column) {
  // 02h: BH page, DH row, DL column.
  u16 ax = 0x0200;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               : "b"(static_cast<u16>(page << 8)),
                 "d"(static_cast<u16>(row << 8 | column))
               : "cc");
}

void bios_set_cursor_type(u16 type) {
  // 01h: CH start line, CL end line.
  u16 ax = 0x0100;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               : "c"(type)
               : "cc");
}

void bios_scroll_up(u8 lines, u8 attr, u8 top, u8 left, u8 bottom, u8 right) {
  // 06h: AL lines (0 blanks), BH fill attribute, CH:CL top left, DH:DL
  // bottom right. Some BIOSes destroy DS here too.
  u16 ax = static_cast<u16>(0x0600 | lines);
  asm volatile("pushl %%ebp\n\t"
               "pushw %%ds\n\t"
               "int $0x10\n\t"
               "popw %%ds\n\t"
               "popl %%ebp"
               : "+a"(ax)
               : "b"(static_cast<u16>(attr << 8)),
                 "c"(static_cast<u16>(top << 8 | left)),
                 "d"(static_cast<u16>(bottom << 8 | right))
               : "cc", "memory");
}

void bios_write_char_attr(u8 page, u8 c, u8 attr, u16 count) {
  // 09h: AL character, BH page, BL attribute, CX count.
  u16 ax = static_cast<u16>(0x0900 | c);
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               : "b"(static_cast<u16>(page << 8 | attr)), "c"(count)
               : "cc", "memory");
}

void bios_set_border(u8 colour) {
  // 0Bh: BH 0 (border and background), BL the colour.
  u16 ax = 0x0B00;
  asm volatile("pushl %%ebp\n\t"
               "int $0x10\n\t"
               "popl %%ebp"
               : "+a"(ax)
               : "b"(u16{colour})
               : "cc");
}
