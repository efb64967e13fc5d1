// The bytes a terminal sends for one key press, read whole: a character
// (UTF-8 in a UTF-8 locale), ESC alone, ESC before a key for Alt, or an
// escape sequence. Sequences are matched against the terminal's own key
// strings first, then read by the common forms: CSI with modifier
// parameters (xterm), SS3, the rxvt forms ($ ^ @ finals, ESC before a
// sequence for Alt) and the linux console's ESC [ [ A. A sequence that
// means no key of a PC is consumed whole and gives Key::none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "native/terminal/key_table.h"

namespace native {

struct KeySequence {
  std::string bytes;
  TerminalKey key;
};

struct Decoded {
  std::size_t used = 0; // 0: the bytes so far may be the start of a key
  TerminalKey key;      // Key::none for a sequence that means no PC key
};

// The first key of bytes. With more_may_come, an unfinished sequence waits
// (used 0); without, ESC alone is the Escape key and an unfinished
// sequence is dropped whole.
Decoded decode_key(std::string_view bytes,
                   const std::vector<KeySequence> &terminal_keys, bool utf8,
                   bool more_may_come);

} // namespace native
