#include "native/terminal/colours.h"

namespace native {

namespace {

// The PC counts blue, green, red in bits 0-2; curses counts red, green,
// blue: the two ends swap.
constexpr short curses_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

CellLook look_of(u8 attribute, int colours) {
  int foreground = attribute & 0x0F;
  int background = attribute >> 4 & 0x07;
  CellLook look{-1, -1, false, (attribute & 0x80) != 0, false};
  if (colours <= 0) {
    look.bold = foreground & 8;
    look.reverse = background != 0;
    return look;
  }
  look.background = curses_colour[background];
  look.foreground = curses_colour[foreground & 7];
  if (colours >= 16 && foreground & 8)
    look.foreground = static_cast<short>(look.foreground + 8);
  else
    look.bold = foreground & 8;
  return look;
}

} // namespace native
