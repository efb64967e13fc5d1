// The manifest of --manifest: a line per restored file in sha256sum's
// format, its path relative to the destination folder, so that
// "sha256sum -c" in that folder checks the restore. Written as the run
// goes; a file that a later copy replaced gets the digest of what is
// there now, over its own line.
#pragma once

#include <string>
#include <unordered_map>

#include "native/reports/account_file.h"

namespace native {

struct Manifest {
  AccountFile file;
  // Where each path's digest stands in the file.
  std::unordered_map<std::string, off_t> digest_at;
};

// The line of one file as sha256sum writes it: a name holding a backslash
// or a line end is written escaped, the line then starting with one.
std::string manifest_line(const std::string &relative,
                          const std::string &digest);

// Adds the file's line, or writes its digest over the line it has: false,
// with errno set, when the manifest would not take it.
bool add_to_manifest(Manifest &manifest, const std::string &relative,
                     const std::string &digest);

} // namespace native
