// What the services of the simulated PC share: the attached machine, the
// call log, fault injection and the ways a run ends. The run (run/run.h)
// attaches the machine and takes the ending back; everything here stands
// on the record alone, so that every room can call it.
#pragma once

#include <csetjmp>
#include <string>

#include "platform/sim/machine.h"

namespace sim {

// What the run sets for the services: the machine they act on, the
// program's string space in use for its peak, and where an ending jumps
// back to (null outside sim::run).
struct Attachment {
  Machine *machine = nullptr;
  u16 (*string_space_in_use)() = nullptr;
  std::jmp_buf *run_end = nullptr;
};
extern Attachment attachment;

// The attached machine; a loud stop when there is none.
Machine &machine();

// Counts a call of kind and answers the injected error for it, or 0. Every
// service calls it, so the count is kept by the literal it names, and a
// stop the host wants (stop_wanted) ends the run here.
u16 injected_fault(const char *kind);
// The same count and answer without the host's stop: for the services of
// the built-in COPY, which runs inside a service (load-and-execute) whose
// frames a stop must not jump over; a copy asks for a stop between its
// steps instead.
u16 counted_fault(Machine &m, const char *kind);

// One call of a service, for the record (and the watch).
void log_call(std::string service, std::string arguments = "",
              std::string answer = "");
// A call's answer: "error N" when it was refused, else value.
std::string answer_of(u16 error, const std::string &value);
// Whether a line given to log_call now would be kept or watched: past the
// log's limit and with no watch, a service need not even make it.
bool call_wanted();
std::string hex(unsigned value, int digits = 2);

// Ends the program's run with code, as dos_exit does: back to the run,
// which records what was left open. Outside a run there is nothing to
// return to, so the process stops loudly.
[[noreturn]] void end_program(u8 code);
// Records a use of the machine that no real PC would survive, and ends the
// run as if with exit code 255 so that the test cannot pass. The message is
// a plain buffer: the jump would skip a string's destructor and leak it.
[[noreturn]] void stop_on_misuse(const char *what);

} // namespace sim
