#include "native/terminal/key_table.h"

#include <curses.h>

namespace native {

namespace {

// The scan code of each ASCII character on a US keyboard, shifted forms
// included; 0 for the controls, which come below.
constexpr u8 ascii_scan[128] = {
    0,    0,    0,    0,    0,    0,    0,    0, // 00h
    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0, // 10h
    0,    0,    0,    0,    0,    0,    0,    0,
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, // 20h  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // 30h 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // 40h @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // 50h PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, // 60h `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, // 70h pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0,    // xyz{|}~
};

u16 pair(u8 scan, u8 character) {
  return static_cast<u16>(scan << 8 | character);
}

// The grey keys: plain, with Ctrl, with Alt.
struct GreyKey {
  Key key;
  u8 plain, ctrl, alt;
};
constexpr GreyKey grey_keys[] = {
    {Key::home, 0x47, 0x77, 0x97},    {Key::up, 0x48, 0x8D, 0x98},
    {Key::page_up, 0x49, 0x84, 0x99}, {Key::left, 0x4B, 0x73, 0x9B},
    {Key::right, 0x4D, 0x74, 0x9D},   {Key::end, 0x4F, 0x75, 0x9F},
    {Key::down, 0x50, 0x91, 0xA0},    {Key::page_down, 0x51, 0x76, 0xA1},
    {Key::insert, 0x52, 0x92, 0xA2},  {Key::del, 0x53, 0x93, 0xA3},
};

// Ctrl with a letter, and the few other controls a terminal sends for
// Ctrl with a key.
u16 control_key(char32_t c) {
  switch (c) {
  case 0x00:
    return pair(0x03, 0); // Ctrl-2, Ctrl-@
  case 0x08:
    return pair(0x0E, 0x08); // what many terminals send for Backspace
  case 0x09:
    return pair(0x0F, 0x09);
  case 0x0A:
    return pair(0x24, 0x0A); // Ctrl-J
  case 0x0D:
    return pair(0x1C, 0x0D);
  case 0x1B:
    return pair(0x01, 0x1B);
  case 0x1C:
    return pair(0x2B, 0x1C);
  case 0x1D:
    return pair(0x1B, 0x1D);
  case 0x1E:
    return pair(0x07, 0x1E);
  case 0x1F:
    return pair(0x0C, 0x1F);
  case 0x7F:
    return pair(0x0E, 0x08); // Backspace on most terminals
  default:
    return pair(ascii_scan[c + 0x40], static_cast<u8>(c)); // Ctrl-A...
  }
}

// Alt with a character key: no character, the scan code, and for the top
// row its own codes 78h-83h.
u16 alt_key(char32_t c) {
  if (c == 0x0D)
    return pair(0x1C, 0);
  if (c == 0x1B)
    return pair(0x01, 0);
  if (c == 0x7F || c == 0x08)
    return pair(0x0E, 0);
  if (c == 0x09)
    return pair(0xA5, 0);
  if (c < 0x20 || c > 0x7E)
    return 0; // Ctrl-Alt with a letter, and what no key gives
  u8 scan = ascii_scan[c];
  if (scan == 0x39)
    return pair(0x39, ' ');
  if (scan >= 0x02 && scan <= 0x0D)
    return pair(static_cast<u8>(scan + 0x76), 0);
  return pair(scan, 0);
}

u16 character_key(char32_t c, u8 modifiers) {
  if (modifiers & alt)
    return alt_key(c);
  if (c < 0x20 || c == 0x7F)
    return control_key(c);
  if (c < 0x7F)
    return pair(ascii_scan[c], static_cast<u8>(c));
  return 0; // other characters become bytes before they come here
}

u16 function_key(u8 n, u8 modifiers) {
  if (n < 1 || n > 12)
    return 0;
  if (n > 10) {
    u8 base = static_cast<u8>(0x85 + (n - 11));
    u8 step = modifiers & alt     ? 6
              : modifiers & ctrl  ? 4
              : modifiers & shift ? 2
                                  : 0;
    return pair(static_cast<u8>(base + step), 0);
  }
  u8 base = modifiers & alt     ? 0x68
            : modifiers & ctrl  ? 0x5E
            : modifiers & shift ? 0x54
                                : 0x3B;
  return pair(static_cast<u8>(base + n - 1), 0);
}

u16 grey_key(Key key, u8 modifiers) {
  for (const GreyKey &g : grey_keys)
    if (g.key == key) {
      if (modifiers & alt)
        return pair(g.alt, 0);
      return pair(modifiers & ctrl ? g.ctrl : g.plain, 0xE0);
    }
  return 0;
}

} // namespace

u16 bios_key_of(TerminalKey k) {
  u8 m = k.modifiers;
  switch (k.key) {
  case Key::none:
    return 0;
  case Key::character:
    return character_key(k.character, m);
  case Key::enter:
    return m & alt ? pair(0x1C, 0) : pair(0x1C, m & ctrl ? 0x0A : 0x0D);
  case Key::escape:
    return m & alt ? pair(0x01, 0) : pair(0x01, 0x1B);
  case Key::backspace:
    return m & alt ? pair(0x0E, 0) : pair(0x0E, m & ctrl ? 0x7F : 0x08);
  case Key::tab:
    return m & alt     ? pair(0xA5, 0)
           : m & ctrl  ? pair(0x94, 0)
           : m & shift ? pair(0x0F, 0)
                       : pair(0x0F, 0x09);
  case Key::function:
    return function_key(k.number, m);
  default:
    return grey_key(k.key, m);
  }
}

TerminalKey key_of_curses_code(int code) {
  struct Row {
    int code;
    Key key;
    u8 modifiers;
  };
  static constexpr Row rows[] = {
      {KEY_ENTER, Key::enter, 0},
      {KEY_BACKSPACE, Key::backspace, 0},
      {KEY_BTAB, Key::tab, shift},
      {KEY_HOME, Key::home, 0},
      {KEY_UP, Key::up, 0},
      {KEY_PPAGE, Key::page_up, 0},
      {KEY_LEFT, Key::left, 0},
      {KEY_RIGHT, Key::right, 0},
      {KEY_END, Key::end, 0},
      {KEY_DOWN, Key::down, 0},
      {KEY_NPAGE, Key::page_down, 0},
      {KEY_IC, Key::insert, 0},
      {KEY_DC, Key::del, 0},
      {KEY_SHOME, Key::home, shift},
      {KEY_SR, Key::up, shift},
      {KEY_SPREVIOUS, Key::page_up, shift},
      {KEY_SLEFT, Key::left, shift},
      {KEY_SRIGHT, Key::right, shift},
      {KEY_SEND, Key::end, shift},
      {KEY_SF, Key::down, shift},
      {KEY_SNEXT, Key::page_down, shift},
      {KEY_SIC, Key::insert, shift},
      {KEY_SDC, Key::del, shift},
  };
  for (const Row &r : rows)
    if (r.code == code)
      return TerminalKey{r.key, 0, 0, r.modifiers};
  // Terminals number the function keys with modifiers on: 13-24 with
  // Shift, then Ctrl, Ctrl-Shift, Alt and Alt-Shift.
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    int n = code - KEY_F(1);
    static constexpr u8 modifiers[] = {0,   shift,      ctrl, ctrl | shift,
                                       alt, alt | shift};
    return TerminalKey{Key::function, 0, static_cast<u8>(n % 12 + 1),
                       modifiers[n / 12]};
  }
  return TerminalKey{};
}

TerminalKey key_of_extended_name(std::string_view name) {
  struct Row {
    std::string_view name;
    Key key;
  };
  static constexpr Row rows[] = {
      {"kHOM", Key::home}, {"kUP", Key::up},         {"kPRV", Key::page_up},
      {"kLFT", Key::left}, {"kRIT", Key::right},     {"kEND", Key::end},
      {"kDN", Key::down},  {"kNXT", Key::page_down}, {"kIC", Key::insert},
      {"kDC", Key::del},
  };
  if (name.size() < 2)
    return TerminalKey{};
  char digit = name.back();
  std::string_view base = name.substr(0, name.size() - 1);
  if (digit < '2' || digit > '7')
    return TerminalKey{};
  // The terminal's modifier number less one is a bit set: 1 Shift, 2 Alt,
  // 4 Ctrl.
  int bits = digit - '1';
  u8 modifiers = static_cast<u8>((bits & 1 ? shift : 0) | (bits & 2 ? alt : 0) |
                                 (bits & 4 ? ctrl : 0));
  for (const Row &r : rows)
    if (r.name == base)
      return TerminalKey{r.key, 0, 0, modifiers};
  return TerminalKey{};
}

} // namespace native
