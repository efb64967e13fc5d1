// sim-scenario SCENARIO OUT: runs a scenario of the DOSBox harness on the
// simulated PC, writes what that harness writes (screen.dmp, exit.txt,
// stdout.bin when standard output went to a file, drives/x/) and checks it
// against the scenario's expect/ folder (see expect.h).
//
// sim-scenario --check SCENARIO OUT: checks results already in OUT (those of
// a DOSBox run) against expect/.
// sim-scenario --write-expect SCENARIO OUT: writes expect/ anew from the
// results in OUT.
//
// The exit status is 0 when the results are as expected, 1 when the
// scenario could not be run, 2 when the machine stopped the program (a key
// that never came, a write outside display memory, a program that
// returned), 3 when the results differ from expect/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "expect.h"
#include "platform/sim/run/run.h"
#include "scenario.h"
#include "support/quildo_program.h"

namespace fs = std::filesystem;

namespace {

int fail(const fs::path &dir, const std::string &what, int status) {
  std::fprintf(stderr, "sim-scenario: %s: %s\n", dir.c_str(), what.c_str());
  return status;
}

// 0 when the program ran to its own end, else 1 or 2 as above.
int run(const fs::path &dir, const scenario::Scenario &s, const fs::path &out) {
  std::string error;
  std::error_code ec;
  fs::remove_all(out, ec);
  fs::path work = out / "work";
  fs::create_directories(work, ec);
  sim::Machine m;
  if (!scenario::set_up_machine(s, work, &m, &error))
    return fail(dir, error, 1);
  sim::run(m, quildo_program);
  bool written = scenario::write_results(s, m, work, out, &error);
  fs::remove_all(work, ec);
  if (!written)
    return fail(dir, error, 1);
  int status = 0;
  for (const std::string &what : m.misuse)
    status = fail(dir, what, 2);
  if (!m.key_ran_out_message.empty())
    status = fail(dir, m.key_ran_out_message, 2);
  return status;
}

int check(const fs::path &dir, const scenario::Scenario &s,
          const fs::path &out) {
  int status = 0;
  for (const std::string &fault : scenario::check_expect(dir, s, out))
    status = fail(dir, fault, 3);
  return status;
}

} // namespace

int main(int argc, char **argv) {
  std::string mode = argc == 4 ? argv[1] : "";
  if (!(argc == 3 || mode == "--check" || mode == "--write-expect")) {
    std::fputs("usage: sim-scenario [--check|--write-expect] SCENARIO OUT\n",
               stderr);
    return 1;
  }
  fs::path dir = argv[argc - 2], out = argv[argc - 1];
  std::string error;
  scenario::Scenario s;
  if (!scenario::read_scenario(dir, &s, &error))
    return fail(dir, error, 1);
  if (mode == "--write-expect")
    return scenario::write_expect(dir, s, out, &error) ? 0
                                                       : fail(dir, error, 3);
  if (mode.empty()) {
    int status = run(dir, s, out);
    if (status != 0)
      return status;
  }
  return check(dir, s, out);
}
