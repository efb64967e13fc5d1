#include "native/terminal/key_sequences.h"

#include <curses.h>

#include "native/terminal/terminfo.h"

namespace native {

namespace {

struct Named {
  const char *capability;
  TerminalKey key;
};

constexpr TerminalKey named(Key k, u8 modifiers = 0) {
  return TerminalKey{k, 0, 0, modifiers};
}

constexpr Named plain_keys[] = {
    {"kcuu1", named(Key::up)},
    {"kcud1", named(Key::down)},
    {"kcub1", named(Key::left)},
    {"kcuf1", named(Key::right)},
    {"khome", named(Key::home)},
    {"kend", named(Key::end)},
    {"kpp", named(Key::page_up)},
    {"knp", named(Key::page_down)},
    {"kich1", named(Key::insert)},
    {"kdch1", named(Key::del)},
    {"kbs", named(Key::backspace)},
    {"kent", named(Key::enter)},
    {"kcbt", named(Key::tab, shift)},
    {"ka1", named(Key::home)},
    {"ka3", named(Key::page_up)},
    {"kc1", named(Key::end)},
    {"kc3", named(Key::page_down)},
    {"kri", named(Key::up, shift)},
    {"kind", named(Key::down, shift)},
    {"kLFT", named(Key::left, shift)},
    {"kRIT", named(Key::right, shift)},
    {"kHOM", named(Key::home, shift)},
    {"kEND", named(Key::end, shift)},
    {"kPRV", named(Key::page_up, shift)},
    {"kNXT", named(Key::page_down, shift)},
    {"kIC", named(Key::insert, shift)},
    {"kDC", named(Key::del, shift)},
};

void add(std::vector<KeySequence> &keys, const std::string &name,
         TerminalKey key) {
  std::string bytes = capability(name.c_str());
  if (!bytes.empty() && key.key != Key::none)
    keys.push_back(KeySequence{bytes, key});
}

} // namespace

std::vector<KeySequence> terminal_key_sequences() {
  std::vector<KeySequence> keys;
  if (!terminal_type_known())
    return keys;
  for (const Named &n : plain_keys)
    add(keys, n.capability, n.key);
  for (int f = 1; f <= 63; ++f)
    add(keys, "kf" + std::to_string(f), key_of_curses_code(KEY_F(f)));
  static const char *const bases[] = {"kHOM", "kUP", "kPRV", "kLFT", "kRIT",
                                      "kEND", "kDN", "kNXT", "kIC",  "kDC"};
  for (const char *base : bases)
    for (char digit = '2'; digit <= '7'; ++digit) {
      std::string name = std::string(base) + digit;
      add(keys, name, key_of_extended_name(name));
    }
  return keys;
}

bool addresses_cursor() { return !capability("cup").empty(); }

} // namespace native
