// One run of a program on the simulated PC, wired to this process: its
// arguments, environment, current directory, standard streams, terminal
// and exit status.
#pragma once

namespace native {

// Runs entry (the program's, or a stand-in of a test) and gives the exit
// status the process should end with. A signal that asked the run to end
// ends the process instead, once the terminal is given back. Unless quiet,
// a run that walked the catalogue or quit at a prompt ends with a line on
// standard error that sums it.
int run_on_host(int argc, char **argv, void (*entry)(), bool quiet = false);

} // namespace native
