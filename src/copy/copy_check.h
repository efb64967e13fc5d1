// What the program asks of DOS itself about the copies, since the command
// interpreter tells it nothing: before the walk, that the destination is a
// directory; after each copy, that every file the entry names on the source
// is in that directory, under its name, with its size, and written by the
// copy or as old as the source's.
#pragma once

#include "text/text.h"

// The directory the copies go to: the first word of the destination path,
// blanks before it skipped. What follows it (COPY's switches) is COPY's.
Text destination_word_of(Text destination_path);

// An operation failure unless the word names a directory that is there. The
// empty word (the current directory), a drive alone (that drive's current
// directory) and a root pass without a search.
void check_destination(Text word);

// DOS's clock now as a directory entry's date and time, packed into one
// number that grows with them (the date in the high word).
u32 clock_stamp();

// Before the copy of entry (source prefix and entry name): what the
// directory word holds of the files that entry names, so that the check
// after it can tell a copy from the file that was there. Kept for the
// first files of an entry only: the record has a fixed room.
void record_destination(Text entry, Text word);

// After the copy of entry, started when the clock said started: true when
// the source holds at least one file that entry names (every file of it,
// for a drive alone, "." or ".." or a directory, as COPY copies them) and
// each of them is in the directory word under its name with the same size,
// and either with the same date and time or no longer the file that was
// there before the copy (past the record: one dated no older than
// started). The host is told of each file restored, and of the first that
// fell short.
bool entry_restored(Text entry, Text word, u32 started);
