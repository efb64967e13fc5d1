// quildo: the program on a simulated PC, on this terminal and file system.
#include "native/host_session.h"
#include "native/own_options.h"
#include "run/run.h"

int main(int argc, char **argv) {
  int status = 0;
  if (terminal::answer_own_option(argc, argv, &status))
    return status;
  return terminal::run_on_host(argc, argv, program_entry);
}
