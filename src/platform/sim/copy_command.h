// The stand-in interpreter's COPY, and the DOS path rules it and the
// loader share: whole paths, directory listings, files written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace sim {

// A path as DOS makes it whole: the drive and the names below its root,
// upper-cased, "." and ".." resolved, each name cut to 8.3 (wildcards kept).
struct DosPath {
  char drive = 0;
  std::vector<std::string> names;
  std::string text() const; // "C:\SETS\DISK1.LST", "C:\" for a root
};

// 0, or the DOS error that DOSBox gives for the name: 15 when its drive is
// not there, 3 for a byte no name may hold or a path of 80 characters or
// more, 2 for a name with two dots.
u16 full_path_of(const Machine &m, const std::string &path, DosPath *p);

// The files and directories DOS shows in directory dir, sorted by name as
// DOSBox's directory cache keeps them; false when dir is no directory.
struct DirEntry {
  std::string name;
  std::filesystem::path host;
  bool directory = false;
};
bool list_directory(const Machine &m, const DosPath &dir,
                    std::vector<DirEntry> *entries);

// Whether a DOS name matches a pattern with "?" and "*", field by field of
// the FCB form as DOS compares them.
bool wildcard_match(const std::string &name, const std::string &pattern);

// Creates or replaces (or appends to) the file p; false when DOS would
// refuse: no such directory, a directory of that name, a name DOS cannot
// hold, a drive without host files.
bool write_dos_file(const Machine &m, const DosPath &p,
                    const std::vector<u8> &bytes, bool append);

// COPY with its arguments (switches, sources, target) as DOSBox's own COPY
// carries them out, /V accepted and verified; returns what COPY writes to
// its standard output.
std::string copy_files(const Machine &m, std::string arguments);

} // namespace sim
