// The options quildo answers itself, before anything reaches the simulated
// PC: -h or --help, and --version; and those before the program's command
// line that say how to run it: -q, --codepage N.
#pragma once

#include <string>

#include "native/session/host_session.h"

namespace native {

// True when the first argument is one of the front end's own options
// (-h, --help, --version), which it has then answered on standard output
// whatever follows; *status is the exit status.
bool answer_own_option(int argc, const char *const *argv, int *status);

// Takes -q, "--codepage N" and "--codepage=N" from the front of the
// arguments, in any order, into *options: the count of arguments taken, or
// -1 with *problem the line for standard error when --codepage has no
// number after it, or an argument before the command line starts with "-"
// and is no option. The front end's own options end what it takes.
int take_run_options(int argc, const char *const *argv, RunOptions *options,
                     std::string *problem);

} // namespace native
