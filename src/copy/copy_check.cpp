// Both searches use transfer areas of their own on the stack: the default
// area overlays the command tail in the program segment prefix, and the
// source search must go on while the destination is looked up.
#include "copy/copy_check.h"

#include "trap/failure_trap.h"

namespace {

constexpr u8 copied_files = 0; // normal, read-only and archive: what COPY takes
constexpr u16 file_not_found = 2, path_not_found = 3;

bool ends_in(Text t, u8 c) {
  return t.length != 0 && t.bytes[t.length - 1] == c;
}

// The text with a NUL behind it, as DOS takes a path.
const char *dos_path_of(Text t) {
  return reinterpret_cast<const char *>(join(t, "\0"_t).bytes);
}

bool not_found(u16 error) {
  return error == file_not_found || error == path_not_found ||
         error == dos_error_no_more_files;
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

// Whether the file the source search found is in the directory with its
// size, and either its date and time (a COPY that keeps them) or a date and
// time no older than the start of the copies (a COPY that stamps its
// copies with the clock): an older file that the copy did not replace is no
// copy. *why and *error say what fell short when it is not.
bool file_restored(const FoundFile &source, Text into, u32 started,
                   Shortfall *why, u16 *error) {
  FoundFile target;
  TextMark mark = mark_text();
  *error = dos_find_first(&target, dos_path_of(join(into, name_of(source))),
                          copied_files);
  release_text(mark);
  bool same_size = *error == 0 && target.size == source.size;
  *why = same_size           ? Shortfall::older_file
         : *error == 0       ? Shortfall::size_differs
         : not_found(*error) ? Shortfall::missing_at_destination
                             : Shortfall::search_refused;
  return same_size &&
         (stamp_of(target) == stamp_of(source) || stamp_of(target) >= started);
}

bool has_wildcard(Text t) {
  for (u16 i = 0; i < t.length; ++i)
    if (t.bytes[i] == '*' || t.bytes[i] == '?')
      return true;
  return false;
}

// A drive alone or a directory, whose every file COPY copies.
bool names_directory(Text source) {
  if (ends_in(source, ':') || ends_in(source, '\\'))
    return true;
  if (has_wildcard(source))
    return false;
  FoundFile found;
  TextMark mark = mark_text();
  u16 error = dos_find_first(&found, dos_path_of(source), attribute_directory);
  release_text(mark);
  return error == 0 && (found.attributes & attribute_directory) != 0;
}

} // namespace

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

// COPY takes the source word up to its first blank, so the trailing blanks
// of a column-form entry name are not part of what it copies.
bool entry_restored(Text entry, Text word, u32 started) {
  Text pattern = entry;
  while (ends_in(pattern, ' '))
    --pattern.length;
  Text into = directory_prefix_of(word);
  FoundFile source;
  u16 error = dos_find_first(&source, dos_path_of(pattern), copied_files);
  // A directory, or a drive alone, is found as no file: COPY copies every
  // file in it.
  if (not_found(error) && names_directory(pattern))
    error = dos_find_first(
        &source, dos_path_of(join(directory_prefix_of(pattern), "*.*"_t)),
        copied_files);
  Shortfall why = not_found(error) ? Shortfall::missing_on_source
                                   : Shortfall::search_refused;
  const char *file = "";
  while (error == 0) {
    file = source.name;
    if (!file_restored(source, into, started, &why, &error))
      break;
    note_file_restored(source.size);
    error = dos_find_next(&source);
    if (error == dos_error_no_more_files)
      return true;
    why = Shortfall::search_refused;
  }
  note_not_restored(entry.bytes, entry.length, file, why, error);
  return false;
}
