#include "line_model.h"

namespace fuzz {

namespace {
constexpr std::size_t longest_line = 32766;
}

ModelLines model_lines_of(const std::string &bytes, bool device) {
  std::string input = bytes;
  if (!device && input.find('\x1A') != std::string::npos)
    input.resize(input.find('\x1A'));
  ModelLines model;
  std::size_t i = 0;
  while (i < input.size()) {
    std::string line;
    bool after_lf = false;
    for (; i < input.size(); ++i) {
      char c = input[i];
      if (c == '\r' && !after_lf)
        break;
      after_lf = c == '\n';
      if (c != '\0')
        line += c;
    }
    if (i < input.size()) { // at the CR that ends the line
      ++i;
      if (i < input.size() && input[i] == '\n')
        ++i;
    }
    if (line.size() > longest_line) {
      model.too_long = true;
      return model;
    }
    model.lines.push_back(line);
  }
  return model;
}

} // namespace fuzz
