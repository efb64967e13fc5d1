// quildo: the program on a simulated PC, on this terminal and file system.
#include "native/host_session.h"
#include "run/run.h"

int main(int argc, char **argv) {
  return terminal::run_on_host(argc, argv, program_entry);
}
