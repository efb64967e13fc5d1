// SETMODE n: sets video mode n (hexadecimal) through INT 10h 00h. Ends with
// code 1 when n is missing or not a number.
#include "tool.h"

namespace {

bool hex_value(const char *s, u8 *value) {
  unsigned v = 0;
  for (; *s != 0; ++s) {
    char c = *s;
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else
      return false;
    v = v * 16 + digit;
    if (v > 0xFF)
      return false;
  }
  *value = static_cast<u8>(v);
  return true;
}

} // namespace

void program_entry() {
  char word[8];
  u8 mode;
  if (!first_word(word, sizeof word) || !hex_value(word, &mode))
    dos_exit(1);
  bios_set_mode(mode);
  dos_exit(0);
}
