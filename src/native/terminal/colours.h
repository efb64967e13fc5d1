// How a PC text attribute looks on a terminal with a given number of
// colours: the 16 foregrounds need 16 colours, or 8 and bold for the bright
// half; with none, bright is bold and a background is reverse video.
#pragma once

#include "platform/pc.h"

namespace native {

struct CellLook {
  short foreground, background; // curses colour numbers; -1 with none
  bool bold, blink, reverse;
};

// colours: what the terminal offers (COLORS), 0 for a terminal without.
CellLook look_of(u8 attribute, int colours);

} // namespace native
