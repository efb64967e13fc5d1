// One run of a program on the simulated PC, wired to this process: its
// arguments, environment, current directory, standard streams, terminal
// and exit status.
#pragma once

#include <optional>
#include <string>

namespace native {

// What the options before the program's command line ask of a run.
struct RunOptions {
  // -q: no line that sums the run.
  bool quiet = false;
  // --codepage N as given; when it is not, QUILDO_CODEPAGE, else 437.
  std::optional<std::string> code_page;
  // --check: the run reads every file a restore would and writes nothing.
  bool check = false;
  // --report FILE, --manifest FILE: the run's account (run_account.h).
  std::optional<std::string> report, manifest;
  // The catalogue read once before the first prompt (catalogue_check.h):
  // for QUILDO, not for a stand-in program that reads no catalogue.
  bool catalogue_first = true;
};

// Runs entry (the program's, or a stand-in of a test) and gives the exit
// status the process should end with. A signal that asked the run to end
// ends the process instead, once the terminal is given back. Unless quiet,
// a run that walked the catalogue or quit at a prompt ends with a line on
// standard error that sums it. A code page the machine does not know ends
// the process before anything, with status 1.
int run_on_host(int argc, char **argv, void (*entry)(),
                const RunOptions &options = {});

} // namespace native
