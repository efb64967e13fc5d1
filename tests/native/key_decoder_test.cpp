// Key presses read whole from the bytes a terminal sends, under each
// terminal type a user is likely to have: one PC key each, or none.
#include <gtest/gtest.h>

#include "native/terminal/glyphs.h"
#include "native/terminal/key_decoder.h"
#include "native/terminal/key_sequences.h"
#include "native/terminal/terminfo.h"

namespace {

const char *const terminal_types[] = {
    "xterm",         "xterm-256color", "screen", "screen-256color",
    "tmux-256color", "linux",          "vt100"};

struct Row {
  const char *what;
  std::string bytes;
  u16 bios; // the PC's key; 0 for a press that gives none
};

// What tmux and xterm-like terminals send, whatever TERM says, and the key
// a PC keyboard's BIOS stores for the same press.
const Row common_rows[] = {
    {"a", "a", 0x1E61},
    {"Backspace as DEL", "\x7f", 0x0E08},
    {"e acute in UTF-8", "\xc3\xa9", 0x0082},
    {"Ctrl-Up", "\x1b[1;5A", 0x8DE0},
    {"Ctrl-Down", "\x1b[1;5B", 0x91E0},
    {"Alt-Left", "\x1b[1;3D", 0x9B00},
    {"Alt-Home", "\x1b[1;3H", 0x9700},
    {"Alt-Up", "\x1b[1;3A", 0x9800},
    {"Ctrl-Right", "\x1b[1;5C", 0x74E0},
    {"Ctrl-PgDn", "\x1b[6;5~", 0x76E0},
    {"Shift-F5", "\x1b[15;2~", 0x5800},
    {"Ctrl-Shift-Up", "\x1b[1;6A", 0x8DE0},
    {"Meta-Up as Alt", "\x1b[1;9A", 0x9800},
    {"Up, cursor mode", "\x1b[A", 0x48E0},
    {"Up, application mode", "\x1bOA", 0x48E0},
    {"Del", "\x1b[3~", 0x53E0},
    {"F1 in SS3", "\x1bOP", 0x3B00},
    {"Ctrl-F1", "\x1b[1;5P", 0x5E00},
    {"F12", "\x1b[24~", 0x8600},
    {"Shift-Tab", "\x1b[Z", 0x0F00},
    {"keypad Enter", "\x1bOM", 0x1C0D},
    {"Alt-x", "\x1bx", 0x2D00},
    {"Alt-Up of rxvt", "\x1b\x1b[A", 0x9800},
    {"Ctrl-Up of rxvt", "\x1bOa", 0x8DE0},
    {"Shift-Up of rxvt", "\x1b[a", 0x48E0},
    {"Ctrl-PgDn of rxvt", "\x1b[6^", 0x76E0},
    {"Shift-Ins of rxvt", "\x1b[2$", 0x52E0},
    {"F1 of the linux console", "\x1b[[A", 0x3B00},
    {"Alt-a as CSI u", "\x1b[97;3u", 0x1E00},
    {"Ctrl-Enter as modifyOtherKeys", "\x1b[27;5;13~", 0x1C0A},
    // Presses a PC keyboard has no key for: read whole, nothing given.
    {"Ctrl with keypad 5", "\x1b[1;5E", 0},
    {"the start of a paste", "\x1b[200~", 0},
    {"focus in", "\x1b[I", 0},
    {"an unknown function key", "\x1b[99~", 0},
    {"Ctrl-semicolon as CSI u", "\x1b[59;5u", 0},
};

// Strings that only the terminal's own description gives their meaning.
struct TypeRow {
  const char *type;
  Row row;
};
const TypeRow own_rows[] = {
    {"vt100", {"F5 of a VT100", "\x1bOt", 0x3F00}},
    {"xterm", {"keypad 4", "\x1bOt", 0x0534}},
    {"linux", {"F5 of the linux console", "\x1b[[E", 0x3F00}},
    {"xterm", {"Shift-F1 as F13", "\x1b[1;2P", 0x5400}},
};

struct Read {
  std::size_t used;
  u16 bios;
};

// The first key of bytes, a 'z' typed right behind it.
Read read_first(const std::string &bytes,
                const std::vector<native::KeySequence> &keys) {
  std::string sent = bytes + "z";
  native::Decoded d = native::decode_key(sent, keys, true, true);
  native::TerminalKey k = d.key;
  u8 byte = 0;
  // The front end types a character of the PC set as its byte alone.
  if (k.key == native::Key::character && k.character >= 0x80) {
    bool known = native::pc_byte_of(k.character, &byte);
    return Read{d.used, static_cast<u16>(known ? byte : 0)};
  }
  u16 bios = native::bios_key_of(k);
  return Read{d.used, bios};
}

void expect_row(const char *type, const Row &r,
                const std::vector<native::KeySequence> &keys) {
  Read got = read_first(r.bytes, keys);
  EXPECT_EQ(got.used, r.bytes.size()) << type << ": " << r.what;
  EXPECT_EQ(got.bios, r.bios) << type << ": " << r.what;
  std::string after = r.bytes.substr(got.used) + "z";
  EXPECT_EQ(native::decode_key(after, keys, true, true).key.character, U'z')
      << type << ": " << r.what << " leaves bytes behind";
}

} // namespace

TEST(KeyDecoder, EveryPressIsOneKeyOrNoneUnderEachTerminalType) {
  for (const char *type : terminal_types) {
    ASSERT_TRUE(native::use_terminal_type(type, 2)) << type;
    std::vector<native::KeySequence> keys = native::terminal_key_sequences();
    EXPECT_FALSE(keys.empty()) << type;
    for (const Row &r : common_rows)
      expect_row(type, r, keys);
    for (const TypeRow &t : own_rows)
      if (std::string(t.type) == type)
        expect_row(type, t.row, keys);
    // The terminal's own key strings, each read whole as its one key.
    for (const native::KeySequence &k : keys) {
      std::string sent = k.bytes + "z";
      EXPECT_EQ(native::decode_key(sent, keys, true, true).used, k.bytes.size())
          << type << ": a key string of " << k.bytes.size() << " bytes";
    }
  }
  native::drop_terminal_type();
}

TEST(KeyDecoder, UnfinishedBytesWaitThenResolve) {
  struct Case {
    const char *what;
    std::string bytes;
    std::size_t used_waiting; // with more to come
    std::size_t used_at_end;  // when nothing more came
    u16 bios_at_end;
  };
  const Case cases[] = {
      {"ESC alone is the Escape key", "\x1b", 0, 1, 0x011B},
      {"ESC ESC is Alt-ESC", "\x1b\x1b", 0, 2, 0x0100},
      {"ESC [ is Alt-[", "\x1b[", 0, 2, 0x1A00},
      {"a CSI cut short is dropped whole", "\x1b[1;5", 0, 5, 0},
      {"an SS3 cut short is dropped whole", "\x1bO1;", 0, 4, 0},
      {"half a UTF-8 character is dropped", "\xc3", 0, 1, 0},
      {"a control byte ends a sequence", "\x1b[1\x03", 3, 3, 0},
  };
  std::vector<native::KeySequence> none;
  for (const Case &c : cases) {
    native::Decoded waiting = native::decode_key(c.bytes, none, true, true);
    EXPECT_EQ(waiting.used, c.used_waiting) << c.what;
    native::Decoded end = native::decode_key(c.bytes, none, true, false);
    EXPECT_EQ(end.used, c.used_at_end) << c.what;
    EXPECT_EQ(native::bios_key_of(end.key), c.bios_at_end) << c.what;
  }
}
