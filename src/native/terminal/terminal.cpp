// Taking the terminal and giving it back. The curses library saves and
// restores the modes on the normal path; the emergency path has the saved
// modes and the bytes that leave the screen mode ready beforehand, since a
// signal handler may not call the library.
#include "native/terminal/terminal.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "native/terminal/host_streams.h"
#include "native/terminal/key_sequences.h"
#include "native/terminal/screen_geometry.h"
#include "native/terminal/signals.h"
#include "native/terminal/terminal_state.h"
#include "native/terminal/terminfo.h"

namespace native {

TerminalState terminal_state;

namespace {

// Long enough that the process sleeps between polls, short enough that a
// key answers at once.
constexpr int key_wait_ms = 30;
// Between two drawings while the program runs on without a wait: often
// enough that the screen follows it, seldom enough to cost nothing. The
// coarse clock's tick (a few ms) stays within 50 ms.
constexpr long long draw_interval_ns = 40'000'000;
long long next_draw_ns = 0;

void save_modes(int fd) {
  terminal_state.tty_fd = fd;
  terminal_state.saved_valid = tcgetattr(fd, &terminal_state.saved) == 0;
}

// While the screen is taken, messages to standard error would land in the
// middle of the drawing and vanish with it: they wait in a file.
void hold_stderr() {
  if (!isatty(2))
    return;
  std::FILE *held = std::tmpfile();
  if (held == nullptr)
    return;
  std::fflush(stderr);
  terminal_state.held_stderr = dup(fileno(held));
  std::fclose(held);
  terminal_state.real_stderr = dup(2);
  dup2(terminal_state.held_stderr, 2);
}

// Async-signal-safe: the emergency path uses it too.
void release_stderr() {
  if (terminal_state.real_stderr < 0)
    return;
  dup2(terminal_state.real_stderr, 2);
  char buffer[512];
  lseek(terminal_state.held_stderr, 0, SEEK_SET);
  for (ssize_t n;
       (n = read(terminal_state.held_stderr, buffer, sizeof buffer)) > 0;)
    if (write(2, buffer, static_cast<std::size_t>(n)) < 0)
      break;
  close(terminal_state.held_stderr);
  close(terminal_state.real_stderr);
  terminal_state.real_stderr = terminal_state.held_stderr = -1;
}

bool terminal_size(int fd, int *columns, int *rows) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_col == 0)
    return false;
  *columns = w.ws_col;
  *rows = w.ws_row;
  return true;
}

bool open_curses(std::FILE *out, std::FILE *in) {
  terminal_state.screen = newterm(nullptr, out, in);
  if (terminal_state.screen == nullptr)
    return false;
  set_term(terminal_state.screen);
  terminal_state.unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return true;
}

// Ctrl-C and Ctrl-\ stay the terminal's, so that the kernel sends SIGINT
// and SIGQUIT for them at any time, also while the program copies and
// reads no key, or reads its keys from a pipe. Ctrl-Z stays a PC key, and
// the signal flushes nothing: the bytes of a drawing under way stay whole.
void keep_stop_keys(termios *modes) {
  modes->c_lflag |= ISIG | NOFLSH;
  modes->c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  modes->c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
}

void set_display(sim::Machine &m, Geometry g) {
  sim::Display &d = m.display;
  d.mode = g.columns == 40 ? 1 : 3;
  d.columns = g.columns;
  d.rows = g.rows;
}

// The terminal's new size for curses; the next drawing is whole.
void follow_resize() {
  int columns = 0, rows = 0;
  if (terminal_size(1, &columns, &rows))
    resizeterm(rows, columns);
  terminal_state.stale = true;
}

} // namespace

bool can_draw_screen() {
  bool can = use_terminal_type(nullptr, 1) && addresses_cursor();
  drop_terminal_type(); // curses or the key route sets up its own
  return can;
}

bool start_screen(sim::Machine &m, std::string *reason) {
  int columns = 80, rows = 25;
  if (!terminal_size(1, &columns, &rows)) {
    const char *c = std::getenv("COLUMNS"), *r = std::getenv("LINES");
    columns = c ? std::atoi(c) : 80;
    rows = r ? std::atoi(r) : 24;
  }
  Geometry g = geometry_for(columns, rows);
  if (g.columns == 0) {
    *reason = "the terminal is " + std::to_string(columns) + " x " +
              std::to_string(rows) + "; quildo needs at least 40 x 24";
    return false;
  }
  std::FILE *in = isatty(0) ? stdin : std::fopen("/dev/tty", "r");
  save_modes(1);
  if (!open_curses(stdout, in ? in : stdin)) {
    *reason = "cannot drive this terminal (TERM is not known)";
    return false;
  }
  terminal_state.in = in;
  terminal_state.draws = true;
  terminal_state.key_fd = in ? fileno(in) : -1; // no terminal to read keys from
  terminal_state.alternate_screen = !capability("smcup").empty();
  terminal_state.leave_sequence += capability("rmcup");
  terminal_state.leave_sequence += capability("cnorm");
  terminal_state.leave_sequence += capability("sgr0");
  terminal_state.leave_sequence += capability("rmkx");
  raw();
  noecho();
  nonl();
  termios modes{};
  if (tcgetattr(1, &modes) == 0) {
    keep_stop_keys(&modes);
    tcsetattr(1, TCSANOW, &modes);
    def_prog_mode(); // curses puts these modes back after a suspension
  }
  keypad(stdscr, TRUE); // the keys send what terminfo says they send
  terminal_state.key_sequences = terminal_key_sequences();
  if (has_colors())
    start_color();
  curs_set(0);
  hold_stderr();
  set_display(m, g);
  m.key_poll_limit = -1;
  m.idle = idle;
  return true;
}

bool start_keys(sim::Machine &m) {
  terminal_state.tty = std::fopen("/dev/tty", "w");
  if (terminal_state.tty == nullptr)
    return false;
  // Without a known terminal type the common forms of the keys still read.
  if (use_terminal_type(nullptr, fileno(terminal_state.tty)))
    terminal_state.key_sequences = terminal_key_sequences();
  terminal_state.unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  save_modes(0);
  termios raw_modes = terminal_state.saved;
  cfmakeraw(&raw_modes);
  raw_modes.c_oflag =
      terminal_state.saved.c_oflag; // messages keep their line ends
  keep_stop_keys(&raw_modes);
  tcsetattr(0, TCSANOW, &raw_modes);
  // The arrows and the other keys send what the key names describe only
  // in the keypad's application mode.
  terminal_state.leave_sequence += capability("rmkx");
  std::fputs(capability("smkx").c_str(), terminal_state.tty);
  std::fflush(terminal_state.tty);
  terminal_state.key_fd = 0;
  terminal_state.keys_taken = true;
  m.key_poll_limit = -1;
  m.idle = idle;
  return true;
}

void idle(sim::Machine &m) {
  if (stop_signal())
    sim::stop(255);
  flush_host_output(); // all of the prompt is out before the wait
  if (terminal_state.draws)
    draw_display(m);
  else if (m.bells != terminal_state.bells_seen && terminal_state.tty) {
    terminal_state.bells_seen = m.bells;
    std::fputc('\a', terminal_state.tty);
    std::fflush(terminal_state.tty);
  }
  read_keys(m, key_wait_ms);
  if (take_resize() && terminal_state.draws)
    follow_resize();
  if (terminal_state.draws && terminal_state.stale)
    draw_display(m);
  if (stop_signal())
    sim::stop(255);
}

void keep_drawn(const sim::Machine &m) {
  if (!terminal_state.draws)
    return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  long long ns = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
  if (ns < next_draw_ns)
    return;
  next_draw_ns = ns + draw_interval_ns;
  if (take_resize())
    follow_resize();
  draw_display(m);
}

void draw_now(const sim::Machine &m) {
  if (terminal_state.draws)
    draw_display(m);
}

void finish(const sim::Machine &m, bool show_last_screen) {
  flush_host_output();
  if (terminal_state.keys_taken) {
    std::fputs(terminal_state.leave_sequence.c_str(), terminal_state.tty);
    std::fflush(terminal_state.tty);
    tcsetattr(0, TCSANOW, &terminal_state.saved);
    terminal_state.keys_taken = false;
  }
  if (terminal_state.screen == nullptr)
    return;
  // The drawing that stays must be the last screen, written since the last
  // wait.
  if (terminal_state.draws && show_last_screen &&
      !terminal_state.alternate_screen)
    draw_display(m);
  give_back_title();
  endwin();
  // Without an alternate screen the drawing stays in the terminal: printed
  // again it would stand twice.
  if (show_last_screen && terminal_state.alternate_screen)
    print_last_screen(m);
  else if (show_last_screen)
    leave_last_screen_standing(m);
  release_stderr();
  delscreen(terminal_state.screen);
  terminal_state.screen = nullptr;
}

void give_back_in_emergency() {
  flush_host_output();
  if (terminal_state.saved_valid)
    tcsetattr(terminal_state.tty_fd, TCSANOW, &terminal_state.saved);
  int fd = terminal_state.draws ? 1
           : terminal_state.tty ? fileno(terminal_state.tty)
                                : -1;
  if (fd >= 0 && write(fd, terminal_state.leave_sequence.data(),
                       terminal_state.leave_sequence.size()) < 0)
    fd = -1;
  if (terminal_state.draws)
    give_back_title_in_emergency();
  release_stderr();
}

} // namespace native
