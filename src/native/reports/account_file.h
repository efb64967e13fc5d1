// A file that a run writes its account into as it goes (the report, the
// manifest): made or emptied before the first prompt, each line written
// whole or not at all, so that a run ended anywhere leaves whole lines.
#pragma once

#include <string>
#include <sys/types.h>

namespace native {

struct AccountFile {
  int fd = -1;
  std::string path; // as the user named it
  off_t whole = 0;  // the bytes of the whole lines written
};

// Opens path (named by option: "--report") to be written from its start,
// or gives the line that says why it cannot be: no such folder, not a
// regular file (a FIFO, a device), no room for a line on its file system.
std::string open_account_file(const char *option, const std::string &path,
                              AccountFile *file);
// Appends text whole. False, with errno set, when the file would not take
// all of it: the file then ends at its last whole line.
bool append_whole(AccountFile &file, const std::string &text);
// Writes text over the file's bytes at offset, which whole lines already
// hold: false, with errno set, when it could not.
bool write_over(AccountFile &file, off_t offset, const std::string &text);
void close_account_file(AccountFile &file);

// The line for standard error of a file that would not take a line.
std::string account_write_problem(const char *option, const AccountFile &file,
                                  int cause);

} // namespace native
