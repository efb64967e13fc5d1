#include "prompt/disk_prompt.h"

#include "console/console.h"

void prompt_for_disk(Text disk_label, Text source_prefix) {
  write_line(join(
      join(join(join("Insert "_t, disk_label), " in Drive "_t), source_prefix),
      " and Press a key when ready."_t));
  write_line("<ESC> Quits."_t);
}
