// Terminal keys as the PC keyboard BIOS stores them: a (character code,
// scan code) pair in the type-ahead buffer, scan code in the high byte.
// The grey cursor keys come as an enhanced keyboard gives them, with E0h.
#pragma once

#include <string_view>

#include "platform/pc.h"

namespace native {

enum class Key : u8 {
  none,
  character, // a typed character, controls included
  enter,
  escape,
  backspace,
  tab,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
  function, // F1 to F12 in number
};

inline constexpr u8 shift = 1, ctrl = 2, alt = 4;

struct TerminalKey {
  Key key = Key::none;
  char32_t character = 0;
  u8 number = 0;    // of a function key
  u8 modifiers = 0; // shift, ctrl, alt
};

// The BIOS key for k; 0 when a PC keyboard has no such key.
u16 bios_key_of(TerminalKey k);

// A key code of the curses library (KEY_UP, KEY_F(14)...) as a terminal
// key; Key::none for codes that stand for no key of a PC keyboard.
TerminalKey key_of_curses_code(int code);

// A terminal's name for a key with modifiers, such as "kUP5" (Ctrl-Up) or
// "kDC3" (Alt-Del); Key::none for other names.
TerminalKey key_of_extended_name(std::string_view name);

} // namespace native
