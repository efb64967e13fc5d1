// Both searches use transfer areas of their own on the stack: the default
// area overlays the command tail in the program segment prefix, and the
// source search must go on while the destination is looked up.
#include "copy/copy_check.h"

#include "platform/host_notices.h"
#include "trap/failure_trap.h"

namespace {

constexpr u8 copied_files = 0; // normal, read-only and archive: what COPY takes

bool ends_in(Text t, u8 c) {
  return t.length != 0 && t.bytes[t.length - 1] == c;
}

// The text with a NUL behind it, as DOS takes a path.
const char *dos_path_of(Text t) {
  return reinterpret_cast<const char *>(join(t, "\0"_t).bytes);
}

bool not_found(u16 error) {
  return error == dos_error_file_not_found ||
         error == dos_error_path_not_found || error == dos_error_no_more_files;
}

// The first file COPY would take that pattern names.
u16 find_first_file(FoundFile *found, Text pattern) {
  return dos_find_first(found, dos_path_of(pattern), copied_files);
}

Text name_of(const FoundFile &f) {
  u16 n = 0;
  while (n < sizeof f.name - 1 && f.name[n] != 0)
    ++n;
  return Text{reinterpret_cast<const u8 *>(f.name), n};
}

// What a file name is put behind to name it in the directory word.
Text directory_prefix_of(Text word) {
  if (word.length == 0 || ends_in(word, ':') || ends_in(word, '\\'))
    return word;
  return join(word, "\\"_t);
}

// A directory entry's date and time as one number that grows with them.
u32 stamp_of(const FoundFile &f) { return u32{f.date} << 16 | f.time; }

// The destination's files of the entry being copied, as they were before
// its copy, in the order the source search finds their sources: the date
// and time of each that had its source's size, which only a copy that left
// it as it was leaves unchanged, or none. Files past the record are judged
// by the clock alone.
constexpr u32 no_stamp = 0xFFFFFFFF; // packs no DOS date and time
constexpr u16 record_room = 32;
struct Record {
  u32 stamps[record_room];
  u16 count;
} before;

bool has_wildcard(Text t) {
  for (u16 i = 0; i < t.length; ++i)
    if (t.bytes[i] == '*' || t.bytes[i] == '?')
      return true;
  return false;
}

// The first file of those the entry names on the source, into source, and
// the pattern that found it; DOS's answer. COPY takes the source word up to
// its first blank, so the trailing blanks of a column-form entry name are
// not part of what it copies. A directory, a drive alone, "." or ".." is
// found as no file: COPY copies every file in it, which the name with
// "\*.*" behind it finds. Behind any other name that finds nothing, that
// finds nothing either.
u16 find_first_source(Text entry, FoundFile *source, Text *pattern) {
  *pattern = entry;
  while (ends_in(*pattern, ' '))
    --pattern->length;
  u16 error = find_first_file(source, *pattern);
  if (not_found(error)) {
    Text every_file = join(directory_prefix_of(*pattern), "*.*"_t);
    if (find_first_file(source, every_file) == 0) {
      *pattern = every_file;
      error = 0;
    }
  }
  return error;
}

// What the directory holds under the name of the file the source search
// found; DOS's answer to the search.
u16 find_target(const FoundFile &source, Text into, FoundFile *target) {
  TextMark mark = mark_text();
  u16 error = find_first_file(target, join(into, name_of(source)));
  release_text(mark);
  return error;
}

// What the directory holds under the name of the file, as a stamp of the
// record.
u32 held_stamp(const FoundFile &source, Text into) {
  FoundFile target;
  return find_target(source, into, &target) == 0 && target.size == source.size
             ? stamp_of(target)
             : no_stamp;
}

// Whether the file the source search found, file number n of the entry, is
// in the directory with its size, and either its date and time (a COPY
// that keeps them) or not the file that was there before the copy (a COPY
// that stamps its copies with the clock, or with no date at all). Past the
// record, a date and time no older than the start of the copies stands for
// a new file. *why and *error say what fell short when it is not.
bool file_restored(const FoundFile &source, u16 n, Text into, u32 started,
                   Shortfall *why, u16 *error) {
  FoundFile target;
  *error = find_target(source, into, &target);
  bool same_size = *error == 0 && target.size == source.size;
  *why = same_size           ? Shortfall::not_replaced
         : *error == 0       ? Shortfall::size_differs
         : not_found(*error) ? Shortfall::missing_at_destination
                             : Shortfall::search_refused;
  if (!same_size)
    return false;
  u32 stamp = stamp_of(target);
  if (stamp == stamp_of(source))
    return true;
  if (n >= before.count)
    return stamp >= started;
  return before.stamps[n] != stamp;
}

} // namespace

void record_destination(Text entry, Text word) {
  TextMark mark = mark_text();
  Text into = directory_prefix_of(word), pattern;
  FoundFile source;
  before.count = 0;
  for (u16 error = find_first_source(entry, &source, &pattern);
       error == 0 && before.count < record_room; error = dos_find_next(&source))
    before.stamps[before.count++] = held_stamp(source, into);
  release_text(mark);
}

u32 clock_stamp() {
  DosDateAndTime t = dos_date_and_time();
  u16 date = static_cast<u16>((t.year - 1980) << 9 | t.month << 5 | t.day);
  u16 time = static_cast<u16>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return u32{date} << 16 | time;
}

Text destination_word_of(Text destination_path) {
  const u8 *p = destination_path.bytes, *end = p + destination_path.length;
  while (p != end && *p == ' ')
    ++p;
  const u8 *word = p;
  while (p != end && *p != ' ')
    ++p;
  return Text{word, static_cast<u16>(p - word)};
}

void check_destination(Text word) {
  Text directory = word;
  if (ends_in(directory, '\\'))
    --directory.length;
  if (directory.length == 0 ||
      (directory.length == 2 && directory.bytes[1] == ':'))
    return;
  note_step(RunStep::destination, directory.bytes, directory.length, 0);
  // A wildcard would let any directory it matches stand for the word.
  if (has_wildcard(directory))
    fail();
  FoundFile found;
  if (dos_find_first(&found, dos_path_of(directory), attribute_directory) !=
          0 ||
      (found.attributes & attribute_directory) == 0)
    fail();
}

// Every file is looked at, so that a host counts each one restored; the
// first that fell short is the one the host is told of.
bool entry_restored(Text entry, Text word, u32 started) {
  TextMark mark = mark_text();
  Text into = directory_prefix_of(word), pattern;
  FoundFile source, short_file;
  u16 error = find_first_source(entry, &source, &pattern);
  Shortfall why = not_found(error) ? Shortfall::missing_on_source
                                   : Shortfall::search_refused;
  u16 why_error = error;
  bool restored = error == 0;
  short_file.name[0] = 0;
  for (u16 n = 0; error == 0; ++n) {
    Shortfall file_why;
    u16 file_error;
    NotedFile noted{pattern.bytes, pattern.length, into.bytes,  into.length,
                    source.name,   source.size,    source.date, source.time};
    if (file_restored(source, n, into, started, &file_why, &file_error)) {
      note_file_restored(noted);
    } else {
      note_file_not_restored(noted, file_why, file_error);
      if (restored) {
        restored = false;
        short_file = source;
        why = file_why;
        why_error = file_error;
      }
    }
    error = dos_find_next(&source);
    if (error != 0 && error != dos_error_no_more_files && restored) {
      restored = false;
      short_file = source;
      why = Shortfall::search_refused;
      why_error = error;
    }
  }
  if (!restored)
    note_not_restored(entry.bytes, entry.length, short_file.name, why,
                      why_error);
  release_text(mark);
  return restored;
}
