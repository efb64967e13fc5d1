// The host terminal as the PC's screen and keyboard. On the screen route
// the display is drawn on the terminal and keys are read from it; when
// standard output is redirected but standard input is a terminal, only the
// keys are read and the terminal is not drawn on. Every ending gives the
// terminal back as it was.
#pragma once

#include <cstddef>
#include <string>

#include "platform/sim/machine.h"

namespace native {

// The terminal of standard output is of a known type that places the
// cursor: the PC's screen can be drawn on it. Otherwise it gets plain
// lines, as a redirected standard output does.
bool can_draw_screen();
// Takes over the terminal of standard output and sets the machine's
// display to the largest PC screen it holds. False, with the reason, when
// the run cannot start there.
bool start_screen(sim::Machine &m, std::string *reason);
// Once the screen is taken: the terminal's title, where terminfo says it
// has one, follows the run (prefix, the diskette asked for, its number of
// diskettes, 0 when not known, and the files restored) until the end gives
// back the title from before.
void show_progress_in_title(std::size_t diskettes, std::string prefix);
// Reads keys from the terminal of standard input without drawing.
bool start_keys(sim::Machine &m);

// The machine's idle hook: the display drawn where it changed, the bell,
// then up to a short wait for keys, which go into the type-ahead buffer.
void idle(sim::Machine &m);
// Called between the program's steps (each service it calls, each step of
// a copy): the display drawn where it changed once 40 ms have passed since
// this last drew it, so that the screen follows a diskette's copies, during
// which the program waits for no key.
void keep_drawn(const sim::Machine &m);
// The display drawn where it changed, before the process blocks elsewhere.
void draw_now(const sim::Machine &m);

// Gives the terminal back; with show_last_screen the final screen stays in
// it as ordinary text, the shell's prompt below it.
void finish(const sim::Machine &m, bool show_last_screen);

// Gives the terminal back from a signal handler: modes, cursor, the
// alternate screen and standard error, with async-signal-safe calls only.
void give_back_in_emergency();

} // namespace native
