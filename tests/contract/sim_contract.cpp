// sim-contract MACHINE WORK: the platform contract on the simulated PC, set
// up from the scenario folder MACHINE as the DOSBox harness sets up PROBE.COM
// (its drives copied below WORK). Prints each case that answered otherwise
// and ends with 1 when any did, or when the machine saw a misuse.
#include <cstdio>
#include <filesystem>

#include "base/string_space.h"
#include "contract/contract.h"
#include "platform/sim/attached.h"
#include "platform/sim/run/run.h"
#include "sim_runner/scenario.h"

namespace fs = std::filesystem;

u16 probe_display_word(u16 segment, u16 offset) {
  const sim::Display &d = sim::machine().display;
  const u8 *memory =
      segment == 0xB000 ? d.mono_memory.data() : d.colour_memory.data();
  if (segment != 0xB000 && segment != 0xB800)
    sim::stop_on_misuse("contract: a display segment other than B000h/B800h");
  return static_cast<u16>(memory[offset] | memory[offset + 1] << 8);
}

bool probe_critical_errors_come_to_program() {
  return sim::machine().critical_errors_taken;
}

void probe_type_key(u16 key) { sim::machine().keys.push_back(key); }

u8 probe_border() { return sim::machine().display.border & 0x1F; }

// The DOS build places the string space last in the image.
const void *probe_image_end() { return string_space + string_space_size; }

namespace {

u16 cases_run;

void report(const ContractCase &c, const Answer &got, bool as_expected) {
  ++cases_run;
  if (!as_expected)
    std::printf("%s: answered \"%s\", expected \"%s\"\n", c.name, got.text,
                c.expected);
}

// A handle stands for PROBE.COM's report, which it keeps open.
void contract_entry() {
  u16 report_handle = 0;
  dos_open("C:\\IN.TXT", 0x40, &report_handle);
  dos_exit(run_contract(report) == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: sim-contract MACHINE WORK\n", stderr);
    return 2;
  }
  fs::path work = argv[2];
  std::error_code ec;
  fs::remove_all(work, ec);
  scenario::Scenario s;
  sim::Machine m;
  std::string error;
  if (!scenario::read_scenario(argv[1], &s, &error) ||
      !scenario::set_up_machine(s, work, &m, &error)) {
    std::fprintf(stderr, "sim-contract: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  m.program_path = "T:\\PROBE.COM"; // as the harness starts it
  sim::run(m, contract_entry);
  for (const std::string &what : m.misuse)
    std::printf("misuse: %s\n", what.c_str());
  std::printf("%u cases, exit code %d\n", cases_run,
              m.exit_code ? *m.exit_code : -1);
  return m.exit_code == 0 && m.misuse.empty() && cases_run != 0 ? 0 : 1;
}
