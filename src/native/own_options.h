// The options quildo answers itself, before anything reaches the simulated
// PC: -h or --help, and --version.
#pragma once

namespace native {

// True when the arguments are one of the front end's own options, which it
// has then answered on standard output; *status is the exit status.
bool answer_own_option(int argc, const char *const *argv, int *status);

} // namespace native
