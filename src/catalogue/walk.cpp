// The walk over QUILDO.CFG: one disk list file per line, one diskette each.
// One configuration line and one entry line are held at a time; what a pass
// makes in the string space is given back before the next.
#include "catalogue/walk.h"

#include "catalogue/line_input.h"
#include "console/console.h"
#include "copy/copy_check.h"
#include "copy/copy_step.h"
#include "platform/host_notices.h"
#include "prompt/disk_prompt.h"
#include "trap/failure_trap.h"

namespace {

constexpr i32 column_form_length = 13;
constexpr i32 name_columns = 12;

// True when every entry was restored. A file that the diskette's copies
// wrote is dated no earlier than the clock before the first of them.
bool copy_entries(Text source_prefix, Text destination_path) {
  bool all_restored = true;
  u32 started = clock_stamp();
  while (!at_end(list_input)) {
    TextMark mark = mark_text();
    all_restored &= copy_entry(entry_name_of(read_line(list_input)),
                               source_prefix, destination_path, started);
    release_text(mark);
  }
  return all_restored;
}

// The disk list file is opened and its header read before the label is
// made, so a missing or empty list fails before a line without "." does. A
// device is no disk list: the console would have the keys name the files,
// and NUL has no lines. Nor is a file whose lines end in LF alone, which
// would read as one header line and no entries: a diskette restored with
// nothing copied.
WalkEnd walk_diskette(Text source_prefix, Text destination_path) {
  Text line = read_line(configuration_input);
  open_input(line, list_input);
  if (input_is_device(list_input)) {
    fail_at(RunStep::list_device);
  }
  if (find(read_line(list_input), "\n"_t)) {
    fail_at(RunStep::lf_in_header);
  }
  note_at_line(configuration_input, line);
  note_step(RunStep::list_label, nullptr, 0, 0);
  Text label = disk_label_of(line);
  keep_text_through(label);
  if (!prompt_for_disk(label, source_prefix))
    return WalkEnd::quit;
  bool all_restored = copy_entries(source_prefix, destination_path);
  close_input(list_input);
  write_blank_line();
  return all_restored ? WalkEnd::all_restored : WalkEnd::some_not_restored;
}

} // namespace

WalkEnd walk_catalogue(Text source_prefix, Text destination_path) {
  WalkEnd end = WalkEnd::all_restored;
  while (!at_end(configuration_input)) {
    TextMark mark = mark_text();
    WalkEnd diskette = walk_diskette(source_prefix, destination_path);
    if (diskette != WalkEnd::all_restored)
      end = diskette;
    if (end == WalkEnd::quit)
      return end;
    release_text(mark);
  }
  return end;
}

Text disk_label_of(Text configuration_line) {
  return left_part(configuration_line, find(configuration_line, "."_t) - 1);
}

Text entry_name_of(Text entry_line) {
  if (entry_line.length < column_form_length)
    return entry_line;
  Text columns = left_part(entry_line, name_columns);
  i32 blank = find(columns, " "_t);
  if (blank == 0) {
    fail_at(RunStep::entry_name, static_cast<u16>(EntryFault::no_columns));
  }
  Text base = left_part(columns, blank - 1);
  return join(join(base, "."_t), right_part(columns, 3));
}
