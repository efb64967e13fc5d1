// A scenario as the DOSBox harness runs it, set up on the simulated PC.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace scenario {

struct Scenario {
  std::map<std::string, std::string> keys; // every key but env
  std::vector<std::string> env;
  std::map<char, std::filesystem::path> drives; // 'c' -> the scenario's c/
};

// Reads scenario.txt; false with *error set when it is malformed.
bool read_scenario(const std::filesystem::path &dir, Scenario *s,
                   std::string *error);

// The command tail that DOSBox's shell hands QUILDO for the batch line
// "T:\QUILDO" + tail + the redirections: the line trimmed, the redirections
// cut out and the line trimmed again, one blank put in front.
std::string shell_tail(const std::string &tail, const std::string &stdout_name,
                       const std::string &stdin_name);

// The DOSBox default machine with the scenario's drives copied below
// work/drives and everything that RUN.BAT sets up before QUILDO starts.
bool set_up_machine(const Scenario &s, const std::filesystem::path &work,
                    sim::Machine *m, std::string *error);

// After the run: the captured standard output into its file on C:, and the
// results the DOSBox harness writes into out.
bool write_results(const Scenario &s, const sim::Machine &m,
                   const std::filesystem::path &work,
                   const std::filesystem::path &out, std::string *error);

} // namespace scenario
