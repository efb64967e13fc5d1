// The key strings of the terminal in use, from its terminfo entry, as the
// key decoder matches them.
#pragma once

#include <vector>

#include "native/terminal/key_decoder.h"

namespace native {

// The strings of the current terminfo entry (set up by curses or by
// use_terminal_type of terminfo.h) for the keys a PC keyboard has.
std::vector<KeySequence> terminal_key_sequences();

// The terminal places the cursor anywhere: it can show the PC's screen.
bool addresses_cursor();

} // namespace native
