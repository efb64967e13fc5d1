#include "copy/copy_step.h"

#include "console/console.h"
#include "copy/command_run.h"
#include "copy/copy_check.h"
#include "platform/host_notices.h"
#include "text/dos_names.h"
#include "trap/failure_trap.h"

namespace {

constexpr i32 name_column = 13;

// No DOS file name holds any of these, and each would change what the
// interpreter does with the command: the control bytes, redirection and
// pipes, COPY's "+" and switches, argument separators and quotes. Kept as
// one bit a byte, so that each byte of a name costs one test.
struct ByteSet {
  u8 bits[16]; // bytes 00h to 7Fh
};
constexpr ByteSet refused_bytes = [] {
  ByteSet set{};
  auto add = [&set](u8 c) {
    set.bits[c >> 3] = static_cast<u8>(set.bits[c >> 3] | 1 << (c & 7));
  };
  for (u8 c = 0; c < 0x20; ++c)
    add(c);
  for (char c : "<>|+/,;=\"") // its closing NUL is a control byte as well
    add(static_cast<u8>(c));
  return set;
}();

bool changes_the_command(u8 c) {
  return c < 0x80 && (refused_bytes.bits[c >> 3] >> (c & 7) & 1) != 0;
}

// Whether name, the last name of an entry, is a device's up to its dot or
// blank: COPY would read the device, or write to it, instead of a file.
bool names_device(const u8 *name, const u8 *end) {
  u16 n = 0;
  while (name + n != end && name[n] != '.' && name[n] != ' ')
    ++n;
  return is_device_name(name, n, DeviceNames::dos);
}

} // namespace

// Trailing blanks stay allowed: the column form gives "MAKEFILE." and three
// blanks, which only end the argument.
bool entry_name_refused(Text entry_name, EntryFault *why) {
  bool blank_seen = false;
  const u8 *last_name = entry_name.bytes;
  for (u16 i = 0; i < entry_name.length; ++i) {
    u8 c = entry_name.bytes[i];
    *why = changes_the_command(c) ? EntryFault::command_byte
                                  : EntryFault::inner_blank;
    if (changes_the_command(c) || (blank_seen && c != ' '))
      return true;
    blank_seen = blank_seen || c == ' ';
    if (c == '\\')
      last_name = entry_name.bytes + i + 1;
  }
  *why = EntryFault::device;
  return names_device(last_name, entry_name.bytes + entry_name.length);
}

Text progress_line_of(Text entry_name, Text source_prefix,
                      Text destination_path) {
  const Text parts[] = {
      "    Copying "_t, source_prefix,
      entry_name,       blanks(name_column - entry_name.length),
      "to "_t,          destination_path};
  return join_parts(parts, 6);
}

Text copy_command_of(Text entry_name, Text source_prefix,
                     Text destination_path) {
  const Text parts[] = {"Copy "_t, source_prefix,    entry_name,
                        " "_t,     destination_path, " /V > NUL"_t};
  return join_parts(parts, 6);
}

bool copy_entry(Text entry_name, Text source_prefix, Text destination_path,
                u32 started) {
  EntryFault why = EntryFault::too_long;
  if (name_column - entry_name.length < 0 ||
      entry_name_refused(entry_name, &why)) {
    fail_at(RunStep::entry_name, static_cast<u16>(why));
  }
  TextMark mark = mark_text();
  write_line(progress_line_of(entry_name, source_prefix, destination_path));
  release_text(mark);
  Text entry = join(source_prefix, entry_name);
  Text word = destination_word_of(destination_path);
  record_destination(entry, word);
  run_command(copy_command_of(entry_name, source_prefix, destination_path));
  bool restored = entry_restored(entry, word, started);
  if (!restored)
    write_line(join("    Not restored: "_t, entry));
  release_text(mark);
  return restored;
}
