#include "platform/sim/shell/redirection.h"

namespace sim {

namespace {

// The name after a redirection sign at *at, its blanks first skipped.
std::string name_at(const std::string &line, std::size_t *at) {
  std::size_t i = *at;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  std::size_t start = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '<' && line[i] != '|')
    ++i;
  *at = i;
  std::string name = line.substr(start, i - start);
  if (!name.empty() && name.back() == ':')
    name.pop_back();
  return name;
}

} // namespace

RedirectedCommand split_redirections(const std::string &line) {
  RedirectedCommand c;
  bool quoted = false, piped = false;
  for (std::size_t i = 0; i < line.size();) {
    char ch = line[i];
    if (!quoted && (ch == '>' || ch == '<')) {
      bool append = ch == '>' && i + 1 < line.size() && line[i + 1] == '>';
      i += append ? 2 : 1;
      std::string name = name_at(line, &i);
      if (ch == '<') {
        c.input = name;
      } else {
        c.output = name;
        c.redirected = true;
        c.append = append;
      }
      continue;
    }
    if (ch == '"')
      quoted = !quoted;
    // What follows a pipe is another command's, but its redirections are
    // still taken out, as the shell's scan does.
    piped = piped || (!quoted && ch == '|');
    if (!piped)
      c.command += ch;
    ++i;
  }
  return c;
}

} // namespace sim
