// The PC's text screen that fits the host terminal.
#pragma once

#include "platform/pc.h"

namespace native {

// The largest text screen of the PC (40 or 80 columns; 25, 43 or 50 rows)
// that a terminal of this size shows; columns 0 when it shows none. The
// program keeps the last of 25 rows out of its text window, so a terminal
// of 24 rows shows all it writes.
struct Geometry {
  u8 columns, rows;
};
Geometry geometry_for(int terminal_columns, int terminal_rows);

} // namespace native
