// The file services of the simulated PC's drives, on paths that the DOS
// path resolver (dos_path.h) made whole. This is the one place that finds
// what a drive letter holds (drive.h): a mapped drive's kind, or for a
// built-in drive such as Z: an empty root. It keeps each Drive's free-space
// limit and takes the host's fast path when a copy goes between two kinds
// that keep their files on the host. Errors are DOS error codes, 0 for
// success.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sim/dos/dos_path.h"

namespace sim {

// What p names: 0, 2 (no such file) or 3 (no such directory on the way).
u16 look_up(const Machine &m, const DosPath &p, DriveEntry *entry);

// The device p names, as DOS finds one: by the base of its last name, in a
// directory that is there; none otherwise (a path into a missing directory
// is then no such path, as a file's would be).
const Device *device_at(const Machine &m, const DosPath &p);

// Whether p is there (0, 2 or 3) and is a directory.
u16 locate(const Machine &m, const DosPath &p, bool *directory);

// The entries of directory dir whose names match pattern as DOS matches
// them (dos_rules.h), sorted by name; a pattern without wildcards is found
// by one lookup. 0, or 3 when dir is no directory.
u16 list_directory(const Machine &m, const DosPath &dir,
                   const std::string &pattern,
                   std::vector<DriveEntry> *entries);

// The file open for reading a block at a time, so that a large file is
// never held whole: 0, 2, 3, or 5 for a directory.
u16 open_file_reader(const Machine &m, const DosPath &p,
                     std::unique_ptr<FileReader> *reader);

// Creates or replaces (append: adds to) the file p, either as it was or
// whole whatever stops the machine. On a drive with a free-space limit only
// what fits is written, and the answer is still 0, as DOS's to a write on
// a full disk. Errors as DriveFiles::write.
u16 write_file(Machine &m, const DosPath &p, std::span<const u8> bytes,
               bool append);

// As look_up, and *host the host file that holds p where its drive keeps
// its files on the host, else empty.
u16 look_up_host(const Machine &m, const DosPath &p, DriveEntry *entry,
                 std::filesystem::path *host);

// What a copy writes: the bytes of a source that was size bytes when it
// was found, either a host file (copied on the host, its bytes never read
// in) or a reader's (read a block at a time, never held whole).
struct CopySource {
  std::filesystem::path host; // empty: read through reader
  std::shared_ptr<FileReader> reader;
  std::uint64_t size = 0;
};

// Writes to (replacing it) with the bytes of source under the rules of
// write_file, and gives it stamp, as COPY gives each copy its source's
// date and time (a stamp that is no date is left out). Errors as
// DriveFiles::write.
u16 write_copy(Machine &m, const DosPath &to, const CopySource &source,
               DosStamp stamp);

u16 remove_file(Machine &m, const DosPath &p);

// Whether drive is mapped to a write-protected disk (Drive::write_protected).
bool write_protected(const Machine &m, char drive);

} // namespace sim
