// INT 21h: the one console byte the program sends through DOS, and the
// Ctrl-Break checking setting.
#include "platform/pc.h"

void dos_direct_console_output(u8 c) {
  // 06h: DL the byte (FFh would read instead); AL comes back changed.
  u16 ax = 0x0600;
  asm volatile("int $0x21" : "+a"(ax) : "d"(u16{c}) : "cc");
}

u8 dos_get_break_checking() {
  // 3300h: DL the setting, 0 off, 1 on.
  u16 ax = 0x3300;
  u16 dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "cc");
  return static_cast<u8>(dx);
}

void dos_set_break_checking(u8 on) {
  // 3301h: DL the setting.
  u16 ax = 0x3301;
  asm volatile("int $0x21" : "+a"(ax) : "d"(u16{on}) : "cc");
}
