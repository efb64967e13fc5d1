// The one reader of a command line's redirections, as DOSBox's shell reads
// them: "> name", ">> name" and "< name" are taken out wherever they stand
// outside double quotes, a name runs to a blank, "<" or "|" (a ":" that
// ends it dropped, as in "NUL:"), the last of each kind counts, and a "|"
// ends the command: the shell runs only the first of a pipe.
#pragma once

#include <string>

namespace sim {

struct RedirectedCommand {
  std::string command;       // the line less its redirections, up to any "|"
  std::string output, input; // the names; empty where there is none
  bool redirected = false, append = false; // standard output: to output
};

RedirectedCommand split_redirections(const std::string &line);

} // namespace sim
