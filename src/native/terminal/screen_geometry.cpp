#include "native/terminal/screen_geometry.h"

namespace native {

Geometry geometry_for(int terminal_columns, int terminal_rows) {
  Geometry g{0, 0};
  if (terminal_columns < 40 || terminal_rows < 24)
    return g;
  g.columns = terminal_columns >= 80 ? 80 : 40;
  g.rows = terminal_rows >= 50 ? 50 : terminal_rows >= 43 ? 43 : 25;
  return g;
}

} // namespace native
