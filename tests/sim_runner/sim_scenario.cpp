// sim-scenario SCENARIO OUT: runs a scenario of the DOSBox harness on the
// simulated PC and writes what that harness writes: screen.dmp, exit.txt,
// stdout.bin (when standard output went to a file) and drives/x/.
//
// The exit status is 0 when the program ran to its own end, 1 when the
// scenario could not be run, 2 when the machine stopped the program (a key
// that never came, a write outside display memory, a program that returned).
#include <cstdio>
#include <filesystem>

#include "scenario.h"
#include "support/quildo_program.h"

namespace fs = std::filesystem;

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: sim-scenario SCENARIO OUT\n", stderr);
    return 1;
  }
  fs::path dir = argv[1], out = argv[2];
  std::string error;
  scenario::Scenario s;
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::path work = out / "work";
  fs::create_directories(work, ec);
  sim::Machine m;
  if (!scenario::read_scenario(dir, &s, &error) ||
      !scenario::set_up_machine(s, work, &m, &error)) {
    std::fprintf(stderr, "sim-scenario: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  sim::run(m, quildo_program);
  bool written = scenario::write_results(s, m, work, out, &error);
  fs::remove_all(work, ec);
  if (!written) {
    std::fprintf(stderr, "sim-scenario: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  for (const std::string &what : m.misuse)
    std::fprintf(stderr, "sim-scenario: %s: %s\n", argv[1], what.c_str());
  if (!m.key_ran_out_message.empty())
    std::fprintf(stderr, "sim-scenario: %s: %s\n", argv[1],
                 m.key_ran_out_message.c_str());
  return m.misuse.empty() && m.key_ran_out_message.empty() ? 0 : 2;
}
