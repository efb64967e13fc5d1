#include "native/terminal/key_decoder.h"

#include <curses.h>

namespace native {

namespace {

constexpr char esc = 0x1B;

Decoded wait_for_more() { return Decoded{}; }

Decoded key(std::size_t used, TerminalKey k) { return Decoded{used, k}; }

Decoded nothing(std::size_t used) { return Decoded{used, TerminalKey{}}; }

TerminalKey named(Key k, u8 modifiers = 0) {
  return TerminalKey{k, 0, 0, modifiers};
}

TerminalKey character(char32_t c, u8 modifiers = 0) {
  return TerminalKey{Key::character, c, 0, modifiers};
}

// F13 and up are F1-F12 with modifiers, as curses numbers them.
TerminalKey function(int n, u8 modifiers = 0) {
  TerminalKey k = key_of_curses_code(KEY_F(n));
  k.modifiers = static_cast<u8>(k.modifiers | modifiers);
  return k;
}

// The modifier parameter of xterm: 1 + a bit set of Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
u8 modifiers_of(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return static_cast<u8>((bits & 1 ? shift : 0) | (bits & 10 ? alt : 0) |
                         (bits & 4 ? ctrl : 0));
}

// A character of CSI u or modifyOtherKeys with its modifiers, as the
// terminal would send it without them: Ctrl with a letter is its control.
TerminalKey modified_character(int code, u8 modifiers) {
  if (code <= 0 || code > 0x10FFFF)
    return TerminalKey{};
  char32_t c = static_cast<char32_t>(code);
  if (modifiers & ctrl) {
    if (c >= 'a' && c <= 'z')
      c -= 0x60;
    else if (c >= '@' && c <= '_')
      c -= 0x40;
    else if (c >= 0x20)
      return TerminalKey{}; // Ctrl with a key a PC gives nothing for
  }
  if (c == 0x1B)
    return named(Key::escape, modifiers & alt);
  if (c == '\r')
    return named(Key::enter, modifiers & (alt | ctrl));
  if (c == '\t')
    return named(Key::tab, modifiers & (alt | ctrl | shift));
  if (c == 0x7F)
    return named(Key::backspace, modifiers & (alt | ctrl));
  return character(c, modifiers & alt);
}

// The key of "CSI n ~" (and rxvt's $ ^ @ finals), VT220 numbering.
TerminalKey tilde_key(int n, u8 modifiers) {
  switch (n) {
  case 1:
  case 7:
    return named(Key::home, modifiers);
  case 2:
    return named(Key::insert, modifiers);
  case 3:
    return named(Key::del, modifiers);
  case 4:
  case 8:
    return named(Key::end, modifiers);
  case 5:
    return named(Key::page_up, modifiers);
  case 6:
    return named(Key::page_down, modifiers);
  }
  static constexpr int function_codes[] = {11, 12, 13, 14, 15, 17, 18,
                                           19, 20, 21, 23, 24, 25, 26,
                                           28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 20; ++i)
    if (function_codes[i] == n)
      return function(i + 1, modifiers);
  return TerminalKey{};
}

// The final letter of a cursor key, in CSI and SS3 alike.
TerminalKey letter_key(char final, u8 modifiers) {
  switch (final) {
  case 'A':
    return named(Key::up, modifiers);
  case 'B':
    return named(Key::down, modifiers);
  case 'C':
    return named(Key::right, modifiers);
  case 'D':
    return named(Key::left, modifiers);
  case 'H':
    return named(Key::home, modifiers);
  case 'F':
    return named(Key::end, modifiers);
  case 'P':
  case 'Q':
  case 'R':
  case 'S':
    return function(final - 'P' + 1, modifiers);
  }
  return TerminalKey{};
}

// rxvt's lower-case finals: Shift (after CSI) or Ctrl (after SS3) with an
// arrow.
TerminalKey rxvt_arrow(char final, u8 modifiers) {
  static constexpr char order[] = "abcd";
  for (int i = 0; i < 4; ++i)
    if (order[i] == final)
      return letter_key(static_cast<char>('A' + i), modifiers);
  return TerminalKey{};
}

// The first three numbers of a sequence's parameters; count says how many
// were given, later ones are passed over.
struct Parameters {
  int value[3] = {0, 0, 0};
  int count = 0;
};

Parameters parameters_of(std::string_view s) {
  Parameters p;
  int at = 0;
  p.count = s.empty() ? 0 : 1;
  for (char c : s) {
    if (c == ';') {
      ++at;
      p.count = at < 3 ? at + 1 : 3;
    } else if (c >= '0' && c <= '9' && at < 3 && p.value[at] < 1000000) {
      p.value[at] = p.value[at] * 10 + (c - '0');
    }
  }
  return p;
}

TerminalKey csi_key(std::string_view params, char final) {
  Parameters p = parameters_of(params);
  u8 m = modifiers_of(p.value[1]);
  switch (final) {
  case '~':
    if (p.value[0] == 27) // modifyOtherKeys: 27 ; modifier ; code
      return modified_character(p.value[2], m);
    return tilde_key(p.value[0], m);
  case '$':
    return tilde_key(p.value[0], shift);
  case '^':
    return tilde_key(p.value[0], ctrl);
  case '@':
    return tilde_key(p.value[0], ctrl | shift);
  case 'u':
    return modified_character(p.value[0], m);
  case 'Z':
    return named(Key::tab, shift);
  }
  if (final >= 'a' && final <= 'd')
    return rxvt_arrow(final, shift);
  return letter_key(final, m);
}

TerminalKey ss3_key(std::string_view params, char final) {
  Parameters p = parameters_of(params);
  // Old forms put the modifier first: ESC O 5 A.
  u8 m = modifiers_of(p.count == 1 ? p.value[0] : p.value[1]);
  if (final == 'M')
    return named(Key::enter, m);
  if (final >= 'a' && final <= 'd')
    return rxvt_arrow(final, ctrl);
  static constexpr char keypad[] = "*+,-./0123456789"; // ESC O j ... ESC O y
  if (final >= 'j' && final <= 'y')
    return character(static_cast<char32_t>(keypad[final - 'j']));
  if (final == 'X')
    return character('=');
  return letter_key(final, m);
}

bool parameter_byte(char c) { return c >= 0x30 && c <= 0x3F; }
bool intermediate_byte(char c) { return c >= 0x20 && c <= 0x2F; }
bool final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

// The length of the CSI or SS3 sequence at the start of s (ESC and the
// introducer included): 0 when s ends first, or the length before a byte
// that cannot belong to it.
std::size_t sequence_length(std::string_view s, bool *complete) {
  std::size_t i = 2;
  *complete = false;
  if (s[1] == '[' && s.size() > 2 && s[2] == '[') { // linux: ESC [ [ A
    *complete = s.size() > 3;
    return *complete ? 4 : 0;
  }
  while (i < s.size() && parameter_byte(s[i]))
    ++i;
  // rxvt ends a sequence with Shift on '$'.
  if (s[1] == '[' && i < s.size() && s[i] == '$') {
    *complete = true;
    return i + 1;
  }
  while (i < s.size() && intermediate_byte(s[i]))
    ++i;
  if (i == s.size())
    return 0;
  *complete = final_byte(s[i]);
  return *complete ? i + 1 : i;
}

const KeySequence *known(std::string_view s,
                         const std::vector<KeySequence> &terminal_keys) {
  for (const KeySequence &k : terminal_keys)
    if (s == k.bytes)
      return &k;
  return nullptr;
}

std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 && lead < 0xF8   ? 4
         : lead >= 0xE0                ? 3
         : lead >= 0xC0 && lead < 0xE0 ? 2
                                       : 0;
}

Decoded decode_character(std::string_view s, bool utf8, bool more_may_come) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80 || !utf8)
    return key(1, character(lead));
  std::size_t n = utf8_length(lead);
  if (n == 0)
    return nothing(1); // a stray continuation byte
  if (s.size() < n)
    return more_may_come ? wait_for_more() : nothing(s.size());
  char32_t c = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80)
      return nothing(i);
    c = c << 6 | (b & 0x3F);
  }
  return key(n, character(c));
}

Decoded with_alt(Decoded d) {
  if (d.used > 0) {
    ++d.used;
    if (d.key.key != Key::none)
      d.key.modifiers |= alt;
  }
  return d;
}

} // namespace

Decoded decode_key(std::string_view s,
                   const std::vector<KeySequence> &terminal_keys, bool utf8,
                   bool more_may_come) {
  if (s.empty())
    return wait_for_more();
  if (s[0] != esc)
    return decode_character(s, utf8, more_may_come);
  if (s.size() == 1)
    return more_may_come ? wait_for_more() : key(1, named(Key::escape));
  if (s[1] != '[' && s[1] != 'O') {
    if (const KeySequence *k = known(s.substr(0, 2), terminal_keys))
      return key(2, k->key);
    // ESC before a key is that key with Alt; rxvt sends Alt with a
    // sequence so too.
    Decoded rest = decode_key(s.substr(1), terminal_keys, utf8, more_may_come);
    return with_alt(rest);
  }
  bool complete = false;
  std::size_t n = sequence_length(s, &complete);
  if (n == 0 && !more_may_come && s.size() == 2)
    return key(2, character(static_cast<unsigned char>(s[1]), alt));
  if (n == 0)
    return more_may_come ? wait_for_more() : nothing(s.size());
  if (!complete)
    return nothing(n);
  std::string_view whole = s.substr(0, n);
  if (const KeySequence *k = known(whole, terminal_keys))
    return key(n, k->key);
  if (whole.substr(0, 3) == "\x1b[[")
    return key(n, whole[3] >= 'A' && whole[3] <= 'E'
                      ? function(whole[3] - 'A' + 1)
                      : TerminalKey{});
  std::string_view params = whole.substr(2, n - 3);
  char final = whole[n - 1];
  return key(n, s[1] == '[' ? csi_key(params, final) : ss3_key(params, final));
}

} // namespace native
