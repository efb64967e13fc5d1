// The text-file line rules written out plainly, as the fuzz targets' oracle:
// CR ends a line and takes one LF with it, an LF stays in the line and keeps
// a CR right after it, NUL is dropped, Ctrl-Z ends a disk file.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

struct ModelLines {
  std::vector<std::string> lines;
  // Set when a line longer than the longest a file may hold comes next:
  // the read of that line fails and the lines before it stand.
  bool too_long = false;
};

ModelLines model_lines_of(const std::string &bytes, bool device);

} // namespace fuzz
