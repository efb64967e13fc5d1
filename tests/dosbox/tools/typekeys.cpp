// TYPEKEYS k1 k2 ...: stores each key (four hexadecimal digits, scan code
// high, character low) in the BIOS type-ahead buffer, as if typed before the
// next program starts. Ends with code 1 on a word that is no such key or
// when the buffer is full.
#include "tool.h"

namespace {

int hex_digit(u8 c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

bool store_key(u16 key) {
  // INT 16h 05h: CH scan code, CL character; AL 0, or 1 when full.
  u16 ax = 0x0500;
  asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory");
  return (ax & 0xFF) == 0;
}

} // namespace

void program_entry() {
  const u8 *tail = command_tail();
  u16 i = 0;
  while (i < 126 && tail[i] != '\r' && tail[i] != 0) {
    if (tail[i] == ' ') {
      ++i;
      continue;
    }
    u16 key = 0;
    for (int n = 0; n < 4; ++n, ++i) {
      int d = i < 126 ? hex_digit(tail[i]) : -1;
      if (d < 0)
        dos_exit(1);
      key = static_cast<u16>(key << 4 | d);
    }
    if (!store_key(key))
      dos_exit(1);
  }
  dos_exit(0);
}
