// Keys from the terminal into the BIOS type-ahead buffer. Alt reaches a
// terminal program as ESC before the key, so an ESC with a key right
// behind it is that key with Alt.
#include <csignal>

#include "native/glyphs.h"
#include "native/signals.h"
#include "native/terminal_state.h"
#include "native/terminfo.h"

namespace terminal {

namespace {

// The BIOS buffer holds 15 keys; a key typed into a full one is lost with
// a beep, as on the PC.
constexpr std::size_t type_ahead_size = 15;

struct Read {
  int status; // OK, KEY_CODE_YES or ERR
  wint_t value;
};

Read read_one(int wait_ms) {
  wtimeout(state.input, wait_ms);
  Read r{};
  r.status = wget_wch(state.input, &r.value);
  return r;
}

TerminalKey key_of_code(int code) {
  auto it = state.extended_keys.find(code);
  return it != state.extended_keys.end() ? it->second
                                         : key_of_curses_code(code);
}

TerminalKey key_of_character(wint_t value) {
  TerminalKey k;
  char32_t c = static_cast<char32_t>(value);
  u8 byte = 0;
  if (c < 0x80 || (pc_byte_of(c, &byte) && byte >= 0x80)) {
    k.key = Key::character;
    k.character = c < 0x80 ? c : byte;
  }
  return k;
}

// Bytes above 7Fh are typed characters of the PC set, with no scan code.
u16 bios_key_of_read(TerminalKey k) {
  if (k.key == Key::character && k.character >= 0x80 && !(k.modifiers & alt))
    return static_cast<u16>(k.character);
  return bios_key_of(k);
}

void put_key(sim::Machine &m, u16 key) {
  if (key == 0)
    return;
  if (m.keys.size() >= type_ahead_size) {
    beep();
    return;
  }
  m.keys.push_back(key);
}

} // namespace

void learn_extended_keys() {
  static const char *const bases[] = {"kHOM", "kUP", "kPRV", "kLFT", "kRIT",
                                      "kEND", "kDN", "kNXT", "kIC",  "kDC"};
  for (const char *base : bases)
    for (char digit = '2'; digit <= '7'; ++digit) {
      std::string name = std::string(base) + digit;
      std::string s = capability(name.c_str());
      int code = s.empty() ? 0 : key_defined(s.c_str());
      if (code > 0)
        state.extended_keys[code] = key_of_extended_name(name);
    }
}

void read_keys(sim::Machine &m, int wait_ms) {
  for (Read r = read_one(wait_ms); r.status != ERR; r = read_one(0)) {
    if (r.status == KEY_CODE_YES) {
      if (r.value == KEY_RESIZE)
        state.stale = true;
      put_key(m, bios_key_of_read(key_of_code(static_cast<int>(r.value))));
      continue;
    }
    // Ctrl-C ends the run here; it never answers a prompt.
    if (r.value == 0x03) {
      note_stop(SIGINT);
      return;
    }
    TerminalKey k = key_of_character(r.value);
    if (r.value == 0x1B) {
      Read next = read_one(0);
      if (next.status != ERR) {
        k = next.status == KEY_CODE_YES
                ? key_of_code(static_cast<int>(next.value))
                : key_of_character(next.value);
        k.modifiers |= alt;
      }
    }
    put_key(m, bios_key_of_read(k));
  }
}

} // namespace terminal
