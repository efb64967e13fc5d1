// STEPTIME list: QUILDO's work for each entry of the disk list file list,
// step by step, in emulated cycles (the time-stamp counter, which needs a
// Pentium). Each pass takes every entry line through one step more than the
// pass before, with the program's own functions, as the walk does:
//
//   read      the entry line read
//   name      and its entry name made and looked at
//   progress  and the progress line made and written (the screen scrolls)
//   command   and the copy command made
//   check     and the copy checked: the file on B: and in C:\DEST, which
//             must be there already with the same size
//   run       and "REM " + the command handed to the interpreter (COMSPEC)
//             by run_command, which does everything for a command but the
//             interpreter's own work: an interpreter ends at once on REM
//   start     the interpreter started straight with the same tail, without
//             run_command: the start that every way of copying pays
//
// C:\STEPTIME.TXT gets a line "<pass> <cycles> <entries>" for each.
#include "catalogue/line_input.h"
#include "catalogue/walk.h"
#include "console/console.h"
#include "copy/command_run.h"
#include "copy/copy_check.h"
#include "copy/copy_step.h"
#include "run/ending.h"
#include "run/failure.h"
#include "timing.h"

namespace {

constexpr i32 list_input = 2;

enum Pass : u8 { read, name, progress, command, check, run, start, passes };
constexpr const char *pass_names[passes] = {
    "read", "name", "progress", "command", "check", "run", "start"};

char list_name[80];
u16 list_name_length;

void take_entry(Pass pass, Text line) {
  if (pass == read)
    return;
  Text source = "B:"_t, destination = "C:\\DEST"_t;
  Text entry = entry_name_of(line);
  EntryFault why;
  if (entry_name_refused(entry, &why))
    fail();
  if (pass == name)
    return;
  TextMark mark = mark_text();
  write_line(progress_line_of(entry, source, destination));
  release_text(mark);
  if (pass == progress)
    return;
  Text copy = copy_command_of(entry, source, destination);
  if (pass == command)
    return;
  // The files were put in place before the run: any date of theirs passes.
  if (!entry_restored(join(source, entry), destination_word_of(destination), 0))
    fail();
  if (pass == check)
    return;
  Text remark = join("REM "_t, copy);
  if (pass == run) {
    run_command(remark);
    return;
  }
  InterpreterTail tail = interpreter_tail_of(remark);
  static const u8 no_fcb[16] = {};
  if (dos_load_and_execute("T:\\STANDIN.COM", tail.bytes, no_fcb, no_fcb) != 0)
    fail();
}

// The cycles of one pass over the list; the entries go to *entries.
u32 time_pass(Pass pass, u16 *entries) {
  open_input(Text{reinterpret_cast<const u8 *>(list_name), list_name_length},
             list_input);
  read_line(list_input); // the header line
  u16 n = 0;
  u32 begin = cycle_count().low;
  while (!at_end(list_input)) {
    TextMark mark = mark_text();
    take_entry(pass, read_line(list_input));
    release_text(mark);
    ++n;
  }
  u32 cycles = cycle_count().low - begin;
  close_input(list_input);
  *entries = n;
  return cycles;
}

u16 put_word(char *out, const char *word) {
  u16 n = 0;
  while (word[n] != 0)
    out[n] = word[n], ++n;
  out[n++] = ' ';
  return n;
}

} // namespace

void end_run(u8 code) {
  close_all_inputs();
  leave_program(code);
}

void program_entry() {
  start_failure_handling();
  start_string_space();
  DosVersion version = dos_version();
  take_machine();
  start_console();
  start_inputs(version.major);
  clear_screen();
  if (__builtin_setjmp(trap_buffer))
    end_run(1);
  trap_armed = true;
  if (!first_word(list_name, sizeof list_name))
    end_run(1);
  while (list_name[list_name_length] != 0)
    ++list_name_length;
  char text[200];
  u16 n = 0;
  for (u8 p = 0; p < passes; ++p) {
    u16 entries = 0;
    // The bare starts need the memory that run_command gives back for each.
    u16 largest = 0, paragraphs = program_paragraphs();
    if (p == start)
      dos_resize_program(paragraphs_through(string_space_end()), &largest);
    u32 cycles = time_pass(static_cast<Pass>(p), &entries);
    if (p == start)
      dos_resize_program(paragraphs, &largest);
    n = static_cast<u16>(n + put_word(text + n, pass_names[p]));
    n = static_cast<u16>(n + put_decimal(cycles, text + n));
    text[n++] = ' ';
    n = static_cast<u16>(n + put_decimal(entries, text + n));
    text[n++] = '\r';
    text[n++] = '\n';
  }
  u16 handle = 0, count = 0;
  if (create_file("C:\\STEPTIME.TXT", &handle) != 0 ||
      dos_write(handle, text, n, &count) != 0 || dos_close(handle) != 0)
    end_run(1);
  end_run(0);
}
