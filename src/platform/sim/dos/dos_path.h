// The one DOS path resolver: every service that takes a path (open, the
// interpreter's COPY and its redirections, load-and-execute) makes it whole
// here, by DOSBox's rules, before it looks at a drive.
#pragma once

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
  // The directory that holds the last name.
  DosPath parent() const;
  std::string last() const { return names.empty() ? "" : names.back(); }
};

// 0, or the DOS error that DOSBox gives for the path: 15 when its drive is
// not there, 3 for a byte no name may hold or a path of 80 characters or
// more, 2 for a name with two dots. A path without drive or root starts
// from the current drive and directory.
u16 resolve_path(const Machine &m, const std::string &path, DosPath *p);

// The device whose name the last name of a resolved path holds, or none;
// whether its directory is there is drive_files.h's device_at.
const Device *device_of(const DosPath &p, Flavour flavour);

// True when drive is there: mapped, or one of the machine's built-in ones.
bool drive_present(const Machine &m, char drive);

// The whole DOS path ("C:\DOS\COMMAND.COM") that path names from the
// current drive and directory; empty when its drive is not there.
std::string full_dos_path(const Machine &m, const std::string &path);

} // namespace sim
