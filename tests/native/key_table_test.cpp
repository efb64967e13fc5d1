// Terminal keys as the PC keyboard BIOS stores them.
#include <curses.h>
#include <gtest/gtest.h>

#include "native/terminal/key_table.h"

using native::alt;
using native::ctrl;
using native::Key;
using native::shift;
using native::TerminalKey;

namespace {

TerminalKey chr(char32_t c, u8 modifiers = 0) {
  return TerminalKey{Key::character, c, 0, modifiers};
}
TerminalKey named(Key k, u8 modifiers = 0) {
  return TerminalKey{k, 0, 0, modifiers};
}
TerminalKey fkey(u8 n, u8 modifiers = 0) {
  return TerminalKey{Key::function, 0, n, modifiers};
}

} // namespace

TEST(KeyTable, BiosKeys) {
  struct Row {
    const char *name;
    TerminalKey key;
    u16 bios;
  };
  const Row rows[] = {
      {"a", chr('a'), 0x1E61},
      {"A", chr('A'), 0x1E41},
      {"z", chr('z'), 0x2C7A},
      {"1", chr('1'), 0x0231},
      {"0", chr('0'), 0x0B30},
      {"!", chr('!'), 0x0221},
      {"space", chr(' '), 0x3920},
      {"/", chr('/'), 0x352F},
      {"~", chr('~'), 0x297E},
      {"Enter as CR", chr('\r'), 0x1C0D},
      {"Enter", named(Key::enter), 0x1C0D},
      {"Ctrl-J", chr('\n'), 0x240A},
      {"ESC", chr(0x1B), 0x011B},
      {"Escape", named(Key::escape), 0x011B},
      {"Backspace as DEL", chr(0x7F), 0x0E08},
      {"Backspace as BS", chr(0x08), 0x0E08},
      {"Backspace", named(Key::backspace), 0x0E08},
      {"Ctrl-Backspace", named(Key::backspace, ctrl), 0x0E7F},
      {"Tab", chr('\t'), 0x0F09},
      {"Shift-Tab", named(Key::tab, shift), 0x0F00},
      {"Ctrl-A", chr(0x01), 0x1E01},
      {"Ctrl-C", chr(0x03), 0x2E03},
      {"Ctrl-Z", chr(0x1A), 0x2C1A},
      {"Ctrl-2", chr(0x00), 0x0300},
      {"Ctrl-\\", chr(0x1C), 0x2B1C},
      {"Alt-a", chr('a', alt), 0x1E00},
      {"Alt-A", chr('A', alt), 0x1E00},
      {"Alt-1", chr('1', alt), 0x7800},
      {"Alt-0", chr('0', alt), 0x8100},
      {"Alt-=", chr('=', alt), 0x8300},
      {"Alt-ESC", chr(0x1B, alt), 0x0100},
      {"Alt-Enter", chr('\r', alt), 0x1C00},
      {"Alt-Backspace", chr(0x7F, alt), 0x0E00},
      {"Ctrl-Alt-a has no key", chr(0x01, alt), 0},
      {"Up", named(Key::up), 0x48E0},
      {"Shift-Up", named(Key::up, shift), 0x48E0},
      {"Down", named(Key::down), 0x50E0},
      {"Left", named(Key::left), 0x4BE0},
      {"Right", named(Key::right), 0x4DE0},
      {"Home", named(Key::home), 0x47E0},
      {"End", named(Key::end), 0x4FE0},
      {"PgUp", named(Key::page_up), 0x49E0},
      {"PgDn", named(Key::page_down), 0x51E0},
      {"Ins", named(Key::insert), 0x52E0},
      {"Del", named(Key::del), 0x53E0},
      {"Ctrl-Left", named(Key::left, ctrl), 0x73E0},
      {"Ctrl-PgUp", named(Key::page_up, ctrl), 0x84E0},
      {"Ctrl-Up", named(Key::up, ctrl), 0x8DE0},
      {"Alt-Up", named(Key::up, alt), 0x9800},
      {"Alt-Del", named(Key::del, alt), 0xA300},
      {"F1", fkey(1), 0x3B00},
      {"F10", fkey(10), 0x4400},
      {"F11", fkey(11), 0x8500},
      {"F12", fkey(12), 0x8600},
      {"Shift-F1", fkey(1, shift), 0x5400},
      {"Ctrl-F1", fkey(1, ctrl), 0x5E00},
      {"Alt-F10", fkey(10, alt), 0x7100},
      {"Shift-F12", fkey(12, shift), 0x8800},
      {"Ctrl-F11", fkey(11, ctrl), 0x8900},
      {"Alt-F12", fkey(12, alt), 0x8C00},
      {"F13 is no PC key", fkey(13), 0},
      {"no key", TerminalKey{}, 0},
  };
  for (const Row &r : rows)
    EXPECT_EQ(native::bios_key_of(r.key), r.bios)
        << r.name << ": got " << std::hex << native::bios_key_of(r.key);
}

TEST(KeyTable, CursesCodes) {
  struct Row {
    int code;
    Key key;
    u8 number, modifiers;
  };
  const Row rows[] = {
      {KEY_UP, Key::up, 0, 0},
      {KEY_NPAGE, Key::page_down, 0, 0},
      {KEY_DC, Key::del, 0, 0},
      {KEY_BTAB, Key::tab, 0, shift},
      {KEY_SR, Key::up, 0, shift},
      {KEY_SLEFT, Key::left, 0, shift},
      {KEY_BACKSPACE, Key::backspace, 0, 0},
      {KEY_ENTER, Key::enter, 0, 0},
      {KEY_F(1), Key::function, 1, 0},
      {KEY_F(12), Key::function, 12, 0},
      {KEY_F(13), Key::function, 1, shift},
      {KEY_F(26), Key::function, 2, ctrl},
      {KEY_F(49), Key::function, 1, alt},
      {KEY_MOUSE, Key::none, 0, 0},
  };
  for (const Row &r : rows) {
    TerminalKey k = native::key_of_curses_code(r.code);
    EXPECT_EQ(k.key, r.key) << r.code;
    EXPECT_EQ(k.number, r.number) << r.code;
    EXPECT_EQ(k.modifiers, r.modifiers) << r.code;
  }
}

TEST(KeyTable, ExtendedKeyNames) {
  struct Row {
    const char *name;
    Key key;
    u8 modifiers;
  };
  const Row rows[] = {
      {"kUP5", Key::up, ctrl},
      {"kLFT3", Key::left, alt},
      {"kRIT2", Key::right, shift},
      {"kDC7", Key::del, ctrl | alt},
      {"kNXT6", Key::page_down, ctrl | shift},
      {"kUP", Key::none, 0},
      {"kUP8", Key::none, 0},
      {"kxIN", Key::none, 0},
  };
  for (const Row &r : rows) {
    TerminalKey k = native::key_of_extended_name(r.name);
    EXPECT_EQ(k.key, r.key) << r.name;
    EXPECT_EQ(k.modifiers, r.modifiers) << r.name;
  }
}
