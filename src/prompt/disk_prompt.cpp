#include "prompt/disk_prompt.h"

#include "console/console.h"
#include "platform/host_notices.h"
#include "prompt/key_read.h"

bool prompt_for_disk(Text disk_label, Text source_prefix) {
  TextMark mark = mark_text();
  set_colours(14, 0);
  const Text parts[] = {"Insert "_t, disk_label, " in Drive "_t, source_prefix,
                        " and Press a key when ready."_t};
  write_line(join_parts(parts, 5));
  release_text(mark);
  set_colours(15, 0);
  write_line("<ESC> Quits."_t);
  set_colours(7, 0);
  bool names_drive = source_prefix.length >= 2 && source_prefix.bytes[1] == ':';
  note_disk_wanted(disk_label.bytes, disk_label.length,
                   names_drive ? source_prefix.bytes[0] : 0);
  // A busy poll: nothing else runs while the user changes diskettes.
  Text key = read_key_now();
  while (key.length == 0)
    key = read_key_now();
  return !(key.length == 1 && key.bytes[0] == escape_key);
}
