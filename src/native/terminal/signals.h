// The signals that end a run, and the crashes after which the terminal must
// still be given back.
#pragma once

namespace native {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT are noted, not acted on: the run ends
// at the next service or step of a copy, where the machine can stop it
// cleanly. A broken pipe on
// standard output loses the byte, as a refused DOS write does.
void catch_stop_signals();
// The signal that asked the run to end, or 0.
int stop_signal();
// True once after each change of the terminal's size (SIGWINCH), which
// catch_stop_signals also notes.
bool take_resize();
// Asks the run to end as signal would: Ctrl-C read as a key, where the
// terminal sends SIGINT for another.
void note_stop(int signal);
// Ends the process after a stop signal: "quildo: interrupted" on standard
// error, exit status 128 + signal.
[[noreturn]] void end_interrupted(int signal);

// On a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, or a sanitizer's
// report) restore runs first, then the crash takes its course. restore must
// be async-signal-safe.
void catch_crashes(void (*restore)());

} // namespace native
