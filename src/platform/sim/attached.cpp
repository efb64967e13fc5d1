// The attached machine, the call log, fault injection, and every ending
// taken back to the run by a longjmp. The program's frames hold nothing
// that needs a destructor, so jumping over them is safe.
#include "platform/sim/attached.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sim {

Attachment attachment;

Machine &machine() {
  Machine *attached = attachment.machine;
  if (!attached) {
    std::fputs("sim: a PC service was called with no machine attached\n",
               stderr);
    std::abort();
  }
  // Every service passes here, so this sees the string space at each point
  // where the program reaches the machine.
  if (attachment.string_space_in_use)
    attached->peak_string_space =
        std::max(attached->peak_string_space, attachment.string_space_in_use());
  return *attached;
}

u16 injected_fault(const char *kind) {
  Machine &m = machine();
  if (stop_wanted && stop_wanted()) {
    log_call("stopped by the host");
    end_program(255);
  }
  return counted_fault(m, kind);
}

u16 counted_fault(Machine &m, const char *kind) {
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
  if (!attachment.run_end) {
    std::fprintf(stderr, "sim: the program ended (code %u) outside sim::run\n",
                 code);
    std::abort();
  }
  std::longjmp(*attachment.run_end, 1);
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

} // namespace sim
