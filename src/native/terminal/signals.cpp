#include "native/terminal/signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// A sanitizer runtime offers this hook; without one the weak reference is
// null.
extern "C" void __sanitizer_set_death_callback(void (*callback)())
    __attribute__((weak));

namespace native {

namespace {

volatile std::sig_atomic_t noted_signal = 0;
void (*crash_restore)() = nullptr;

volatile std::sig_atomic_t resized = 0;

void note(int signal) { noted_signal = signal; }
void note_resize(int) { resized = 1; }

void on_crash(int signal) {
  if (crash_restore)
    crash_restore();
  // SA_RESETHAND put the default action back: returning makes the fault
  // happen again, a raised signal is delivered when the handler returns.
  std::raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

} // namespace

void catch_stop_signals() {
  // No SA_RESTART: a blocking read of standard input must come back.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    handle(s, note, 0);
  handle(SIGPIPE, SIG_IGN, 0);
  // Before curses starts, so that it leaves resizes to the front end.
  handle(SIGWINCH, note_resize, SA_RESTART);
}

bool take_resize() {
  bool was = resized != 0;
  resized = 0;
  return was;
}

int stop_signal() { return noted_signal; }

void note_stop(int signal) { note(signal); }

void end_interrupted(int signal) {
  std::fputs("quildo: interrupted\n", stderr);
  std::fflush(stderr);
  std::_Exit(128 + signal);
}

void catch_crashes(void (*restore)()) {
  crash_restore = restore;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    handle(s, on_crash, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  if (__sanitizer_set_death_callback)
    __sanitizer_set_death_callback(restore);
}

} // namespace native

// The curses library keeps its terminal descriptions to the end of the
// process; a leak checker should not take that for the front end's leak.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libtinfo.so\nleak:libncursesw.so\n";
}
extern "C" const char *__lsan_default_options() {
  return "print_suppressions=0";
}
