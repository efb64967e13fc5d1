// The run: the machine attached, the program entered, and every ending
// brought back here by a longjmp. The program's frames hold nothing that
// needs a destructor, so jumping over them is safe.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/sim/state.h"

namespace sim {

namespace {

Machine *attached = nullptr;
u16 (*string_space_in_use)() = nullptr;
std::jmp_buf run_end;
bool running = false;

void fill_psp(Machine &m) {
  m.psp = ProgramSegmentPrefix{};
  std::size_t n = std::min<std::size_t>(m.tail.size(), sizeof m.psp.tail - 1);
  std::copy_n(m.tail.begin(), n, m.psp.tail);
  m.psp.tail[n] = '\r';
  m.psp.tail_length = static_cast<u8>(n);
}

} // namespace

Machine &machine() {
  if (!attached) {
    std::fputs("sim: a PC service was called with no machine attached\n",
               stderr);
    std::abort();
  }
  // Every service passes here, so this sees the string space at each point
  // where the program reaches the machine.
  if (string_space_in_use)
    attached->peak_string_space =
        std::max(attached->peak_string_space, string_space_in_use());
  return *attached;
}

void attach(Machine &m) {
  attached = &m;
  m.call_counts.clear();
  m.empty_polls = 0;
  m.critical_errors_taken = false;
  reset_handles(m);
  m.searches.clear();
  m.not_restored.clear();
  m.disk_wanted.reset();
  fill_psp(m);
  m.environment_block = environment_block_of(m);
}

void detach() { attached = nullptr; }

u16 injected_fault(const char *kind) {
  Machine &m = machine();
  if (stop_wanted && stop_wanted()) {
    log_call("stopped by the host");
    end_program(255);
  }
  // The faults are part of what a run is given: with none, no count is
  // wanted, and every service is spared the probe by its kind's name.
  if (m.faults.empty())
    return 0;
  int n = ++m.call_counts[kind];
  for (const Machine::Fault &f : m.faults)
    if (f.call == kind && f.nth == n)
      return f.error;
  return 0;
}

bool call_wanted() {
  const Machine &m = machine();
  return m.calls.size() < m.call_log_limit || m.watch;
}

std::string Call::text() const {
  std::string line = service;
  if (!arguments.empty())
    line += " " + arguments;
  if (!answer.empty())
    line += " -> " + answer;
  return line;
}

void log_call(std::string service, std::string arguments, std::string answer) {
  Machine &m = machine();
  Call call{std::move(service), std::move(arguments), std::move(answer)};
  if (m.watch)
    m.watch(m, call);
  if (m.calls.size() < m.call_log_limit)
    m.calls.push_back(std::move(call));
}

std::string answer_of(u16 error, const std::string &value) {
  return error ? "error " + std::to_string(error) : value;
}

std::string hex(unsigned value, int digits) {
  char s[16];
  std::snprintf(s, sizeof s, "%0*X", digits, value);
  return s;
}

void end_program(u8 code) {
  Machine &m = machine();
  if (!m.exit_code)
    m.exit_code = code;
  record_open_files(m);
  if (!running) {
    std::fprintf(stderr, "sim: the program ended (code %u) outside sim::run\n",
                 code);
    std::abort();
  }
  std::longjmp(run_end, 1);
}

void stop_on_misuse(const char *what) {
  Machine &m = machine();
  m.misuse.push_back(what);
  std::fprintf(stderr, "sim: %s\n", what);
  end_program(255);
}

void stop(u8 code) {
  log_call("stopped", std::to_string(code));
  end_program(code);
}

void run(Machine &m, Program program) {
  attach(m);
  string_space_in_use = program.string_space_in_use;
  m.exit_code.reset();
  m.ended_without_code = false;
  m.run_at = {};
  m.files_restored = m.bytes_restored = 0;
  m.disk_prompts = 0;
  m.disk_label.clear();
  m.restored.clear();
  m.replacements.clear();
  m.diskettes.clear();
  m.run_failure.reset();
  m.unseen_host_names.clear();
  running = true;
  if (setjmp(run_end) == 0) {
    program.entry();
    // Only a stand-in entry can come back; the program never does.
    m.misuse.push_back("the program returned instead of ending");
    record_open_files(m);
  }
  running = false;
  string_space_in_use = nullptr;
  take_unseen_names(m);
  detach();
}

} // namespace sim

// The program reads the environment a byte a call, the whole block before
// every start of the interpreter: the byte is taken here, beside the
// attached machine, without the sampling of the string space, which the
// reading leaves as it was and the next other service samples anyway.
u8 environment_byte(u16 i) {
  const std::vector<u8> &block =
      (sim::attached ? *sim::attached : sim::machine()).environment_block;
  return i < block.size() ? block[i] : 0;
}

void dos_exit(u8 code) {
  sim::log_call("exit", std::to_string(code));
  sim::end_program(code);
}

void dos_end_without_code() {
  sim::log_call("end without code");
  sim::machine().ended_without_code = true;
  sim::end_program(0);
}
