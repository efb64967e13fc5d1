// Where a DOS path's file lies below a drive's host directory. Host names are
// matched case-insensitively, only host names that are valid 8.3 names can
// be seen, and nothing outside the drive's directory can be reached: no ".."
// and no symbolic links.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace sim {

struct HostFile {
  u16 error = 0; // 0, or the DOS error: 2 file, 3 path not found
  std::filesystem::path path;
  bool directory = false;
};

// components: the names after the drive's root, e.g. {"SETS", "DISK1.LST"}.
HostFile find_host_file(const std::filesystem::path &root,
                        const std::vector<std::string> &components,
                        Flavour flavour);

// The DOS name a host name shows as: upper-cased when it is a valid 8.3
// name, else empty (the file is not visible).
std::string dos_name_of_host(const std::string &host_name);

// A component as DOS stores it: the name cut to 8, the extension to 3, a
// trailing dot dropped, and under DOSBox blanks dropped. Empty when DOS
// refuses it; *error says why.
std::string dos_component(const std::string &component, bool last,
                          Flavour flavour, u16 *error);

} // namespace sim
