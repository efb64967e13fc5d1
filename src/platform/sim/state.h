// What the services of the simulated PC share: the attached machine, the
// call log, fault injection and the ways a run ends.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace sim {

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

// Ends the program's run with code, as dos_exit does. Outside a run there is
// nothing to return to, so the process stops loudly.
[[noreturn]] void end_program(u8 code);
// Records a use of the machine that no real PC would survive, and ends the
// run as if with exit code 255 so that the test cannot pass. The message is
// a plain buffer: the jump would skip a string's destructor and leak it.
[[noreturn]] void stop_on_misuse(const char *what);

// The environment block DOS hands the program: the entries, an empty one,
// then the count word and the program's path of DOS 3 and later.
std::vector<u8> environment_block_of(const Machine &m);

// A key was read: when a disk prompt waits, it is the user's word that the
// diskette asked for is in, and every drive may hold another diskette now.
void answer_disk_prompt(Machine &m);
// The faults every drive met since they were last taken, drive letters
// filled in; the host names the drives could not name meanwhile join
// m.unseen_host_names.
std::vector<DriveFault> take_drive_faults(Machine &m);
// Only the host names, as take_drive_faults takes them.
void take_unseen_names(Machine &m);

// The standard handles and a fresh handle table for the streams of m.
void reset_handles(Machine &m);
// The DOS paths of the files open now, for the record at the end.
void record_open_files(Machine &m);

} // namespace sim
