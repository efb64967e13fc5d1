#include "line_model.h"

#include <algorithm>

namespace fuzz {

namespace {

constexpr std::size_t longest_line = 32766;

// Where the line that starts at from ends: at the first CR from there on
// that does not stand right after an LF of this same line (an LF that ended
// the line before does not count); the end of the input when there is none.
std::size_t line_end_from(const std::string &input, std::size_t from) {
  std::size_t cr = input.find('\r', from);
  while (cr != std::string::npos && cr > from && input[cr - 1] == '\n')
    cr = input.find('\r', cr + 1);
  return cr == std::string::npos ? input.size() : cr;
}

} // namespace

// The input is cut, not read byte by byte: Ctrl-Z cuts a disk file short,
// each line runs to its line end and is too long when it holds more than
// the limit of bytes, NULs are taken out of what it holds, and the line
// end's CR takes the LF right after it along.
ModelLines model_lines_of(const std::string &bytes, bool device) {
  std::string input =
      device ? bytes
             : bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size()));
  ModelLines model;
  for (std::size_t from = 0; from < input.size();) {
    std::size_t end = line_end_from(input, from);
    std::string line = input.substr(from, end - from);
    // Every byte of the line counts against the limit, NULs too.
    bool too_long = line.size() > longest_line;
    std::erase(line, '\0');
    if (too_long) {
      model.too_long = true;
      return model;
    }
    model.lines.push_back(line);
    from = end + 1;
    if (from < input.size() && input[from] == '\n')
      ++from;
  }
  return model;
}

} // namespace fuzz
