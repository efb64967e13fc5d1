// What the terminal's files share: the curses screen, the modes to give
// back, and what was last drawn.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <string>
#include <termios.h>
#include <vector>

#include <curses.h>

#include "native/terminal/key_decoder.h"
#include "platform/sim/machine.h"

namespace native {

// The run's progress in the terminal's title (title.cpp).
struct TitleState {
  std::string start, end; // tsl and fsl; start empty: no title is written
  std::string prefix;
  std::size_t diskettes = 0; // of the set, 0 when not known
  std::string shown;         // the text the title has now
  // The terminal holds the title from before the run on its stack.
  volatile std::sig_atomic_t pushed = 0;
};

struct TerminalState {
  SCREEN *screen = nullptr;
  FILE *in = nullptr;  // the terminal the screen route reads keys from
  FILE *tty = nullptr; // key route: the terminal the keypad mode goes to
  bool draws = false;
  bool unicode = false; // the locale can show the PC's glyphs

  // The modes before the run, for the emergency path.
  int tty_fd = -1;
  termios saved{};
  bool saved_valid = false;
  std::string leave_sequence; // alternate screen off, cursor on, plain

  // Standard error while the screen is taken: held in a file, shown after.
  int held_stderr = -1, real_stderr = -1;

  // What the terminal shows now.
  std::vector<u8> drawn;
  u16 drawn_cursor_type = 0;
  u8 drawn_row = 0, drawn_column = 0;
  bool stale = true;
  u32 bells_seen = 0;
  std::array<short, 16 * 8> pairs{}; // per attribute's colours, 0 = none yet
  short next_pair = 1;

  // Keys: the descriptor they come from, the bytes of a key not yet
  // whole, and the terminal's own key strings.
  int key_fd = -1;
  std::string pending;
  std::vector<KeySequence> key_sequences;
  bool keys_taken = false;      // the key route set the modes itself
  bool alternate_screen = true; // the terminal keeps the shell's text apart

  TitleState title;
};

extern TerminalState terminal_state;

void draw_display(const sim::Machine &m);
void print_last_screen(const sim::Machine &m);
void leave_last_screen_standing(const sim::Machine &m);
void read_keys(sim::Machine &m, int wait_ms);

// The title written when its text changed, the one from before pushed
// first; given back at the end, and from a signal handler with
// async-signal-safe calls only.
void show_progress(const sim::Machine &m);
void give_back_title();
void give_back_title_in_emergency();

} // namespace native
