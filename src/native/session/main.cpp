// quildo: the program on a simulated PC, on this terminal and file system.
#include <cstdio>
#include <string>

#include "native/session/host_session.h"
#include "native/session/own_options.h"
#include "run/run.h"

int main(int argc, char **argv) {
  // -q and --codepage first, then the front end's own options or the
  // program's command line.
  native::RunOptions options;
  std::string problem;
  int taken = native::take_run_options(argc, argv, &options, &problem);
  int status = 0;
  if (taken >= 0 &&
      native::answer_own_option(argc - taken, argv + taken, &status))
    return status;
  if (taken < 0) {
    std::fprintf(stderr, "quildo: %s\n", problem.c_str());
    return 1;
  }
  argv[taken] = argv[0];
  return native::run_on_host(argc - taken, argv + taken, program_entry,
                             options);
}
