// What the program tells its host: why an entry was not restored, the files
// that were, the diskette each prompt waits for, and the step under way when
// a run fails. DOS has no one to tell, so platform/com makes each notice an
// empty function that link-time optimisation removes with its arguments;
// platform/sim keeps them for the front end, which builds its reports from
// these records alone. The DOS and BIOS services are in pc.h.
#pragma once

#include "base/types.h"

// Why a copy was found not done: nothing on the source matched the entry, a
// file it matched is missing at the destination or of another size there,
// the file there is the one that was there before and that the copy did not
// replace, or DOS refused the search (with its error).
enum class Shortfall : u8 {
  missing_on_source,
  missing_at_destination,
  size_differs,
  not_replaced,
  search_refused,
};
// An entry (source prefix and entry name) that was not restored, with the
// file of it that fell short ("" when none was found). DOS has nowhere to
// keep this beyond the line on the screen, so there it does nothing; a
// host may list it once the screen is its own again.
void note_not_restored(const u8 *entry, u16 length, const char *file,
                       Shortfall why, u16 error);
// A file of an entry that the check looked at: found by the source pattern
// (the entry, or its directory's "*.*"), to be copied into the directory
// into (its prefix: "D:\FILES\"), as the source's search found it: name
// (NUL-terminated), size in bytes, DOS date and time.
struct NotedFile {
  const u8 *pattern;
  u16 pattern_length;
  const u8 *into;
  u16 into_length;
  const char *name;
  u32 size;
  u16 date, time;
};
// A file that the check found restored, for a host's sum of the run, its
// account of every file and of which copy replaced which.
void note_file_restored(const NotedFile &file);
// A file of an entry that the check found short, each one (the entry is
// noted once after them, by its first): for a host's account of every file.
void note_file_not_restored(const NotedFile &file, Shortfall why, u16 error);
// A disk prompt waits for the diskette label (length bytes) in drive (its
// letter, 'B'; 0 when the source names no drive); the key that answers it
// says that the diskette is in. DOS learns of a changed diskette from the
// drive itself, so there this does nothing; a host that stands in for the
// drives reads them afresh at that key, and may put the diskette asked for
// in the drive.
void note_disk_wanted(const u8 *label, u16 length, u8 drive);

// What the program is at, step by step, so that a host can say what failed
// and where when the run ends with its usage text. DOS keeps nothing but
// the screen: there these do nothing, and cost nothing.
enum class RunStep : u8 {
  starting,       // before any step below
  command_line,   // text: the command line, no source drive and destination
  destination,    // text: the destination, which names no directory
  opening,        // text: the file's full path; error: DOS's answer
  reading,        // the line; error: DOS's answer to its read, if any
  line_too_long,  // the line: the bytes read pass the limit, no line end
  past_end,       // the line: the file ends before it
  list_name,      // the line: it names no file DOS can open
  list_device,    // the line: it names a device
  list_label,     // the line: no "." after its disk label
  lf_in_header,   // the line: a disk list's header holds an LF
  entry_name,     // the line: error: the EntryFault
  command_length, // the line: its COPY command is too long
  interpreter,    // text: the interpreter's path; error: DOS's answer
  memory,         // DOS would not give the memory back after a COPY
  key,            // error: DOS's answer to a read of standard input
};
// Why an entry line names no file that COPY may be handed.
enum class EntryFault : u8 {
  too_long,     // more than an 8.3 name's 12 characters
  command_byte, // a byte that no file name holds and that changes the command
  inner_blank,  // a blank inside the name
  device,       // the name of a DOS device
  no_columns,   // 13 characters or more, a listing line, but no blank ends
                // its name in the name's columns
};
// The program is at line number (from 1) of the file open as handle, whose
// bytes are text (length bytes; none yet while it is read).
void note_line(u16 handle, u16 number, const u8 *text, u16 length);
// The step under way, on the line last noted or on text (none: length 0).
void note_step(RunStep step, const u8 *text, u16 length, u16 error);
// As note_step, on a NUL-terminated path.
void note_path_step(RunStep step, const char *path, u16 error);
// The run ends with its usage text: the last step noted is what failed.
void note_run_failed();
