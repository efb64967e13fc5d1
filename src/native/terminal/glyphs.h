// The PC character set (code page 437) as Unicode, for drawing display
// memory on a terminal and for turning typed characters back into bytes.
#pragma once

#include "platform/pc.h"

namespace native {

// The glyph the PC shows for byte c; 00h and FFh show as blanks.
char32_t glyph_of(u8 c);
// The byte whose glyph is g (ASCII, accented letters, box drawing...);
// false when the PC character set has none.
bool pc_byte_of(char32_t g, u8 *c);
// g in UTF-8 into out (4 bytes room); the byte count.
int utf8_of(char32_t g, char *out);

} // namespace native
