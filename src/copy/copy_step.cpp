#include "copy/copy_step.h"

#include "console/console.h"
#include "run/failure.h"

namespace {
constexpr i32 name_column = 13;
}

void copy_entry(Text entry_name, Text source_prefix, Text destination_path) {
  i32 pad = name_column - entry_name.length;
  if (pad < 0)
    fail();
  write_line(
      join(join(join(join(join("    Copying "_t, source_prefix), entry_name),
                     blanks(pad)),
                "to "_t),
           destination_path));
}
