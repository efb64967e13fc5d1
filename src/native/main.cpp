// quildo: the program on a simulated PC, on this terminal and file system.
#include <cstring>

#include "native/host_session.h"
#include "native/own_options.h"
#include "run/run.h"

int main(int argc, char **argv) {
  int status = 0;
  if (native::answer_own_option(argc, argv, &status))
    return status;
  // -q first: no sum of the run on standard error. The rest is the
  // program's command line.
  bool quiet = argc > 1 && std::strcmp(argv[1], "-q") == 0;
  if (quiet) {
    argv[1] = argv[0];
    return native::run_on_host(argc - 1, argv + 1, program_entry, true);
  }
  return native::run_on_host(argc, argv, program_entry);
}
