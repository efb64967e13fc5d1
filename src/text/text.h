// Text strings: byte strings of 0 to 32,767 bytes in the PC character set.
// A Text is a view; the bytes of every text the program makes live in the
// fixed string space, which is handed out from the bottom up and given back
// by marks, so that what a loop makes is gone when it goes round again.
// Constants ("..."_t) live in the program image and cost no string space.
#pragma once

#include "platform/pc.h"

struct Text {
  const u8 *bytes;
  u16 length;
};

inline constexpr u16 text_limit = 32767;

inline Text operator""_t(const char *s, std::size_t n) {
  return Text{reinterpret_cast<const u8 *>(s), static_cast<u16>(n)};
}

// The text operations. Positions count from 1; every failure is raised as an
// operation failure.
i32 find(Text a, Text b);
Text left_part(Text s, i32 n);
Text right_part(Text s, i32 n);
Text join(Text a, Text b);
Text blanks(i32 n);
bool equal(Text a, Text b);

// The parts joined in order, as nested joins would give them.
Text join_parts(const Text *parts, u16 count);

// Appends n bytes to t, which must be the text made last (it grows in
// place), so that a line can be built from many pieces in one pass.
void append_bytes(Text *t, const u8 *p, u16 n);
// Shortens t, which must be the text made last, to length bytes and gives
// the rest back.
void cut_text(Text *t, u16 length);
// An empty text at the top of the string space, ready for append_bytes.
Text open_text();

// --- The string space ------------------------------------------------------

struct TextMark {
  u16 top;
};

void start_string_space();
TextMark mark_text();
// Gives back every text made since mark.
void release_text(TextMark mark);
// Gives back everything made after t (t itself stays).
void keep_text_through(Text t);
// Bytes in use, and the first byte past them.
u16 string_space_used();
const u8 *string_space_end();
// After the memory block was taken back smaller than before: the space ends
// at end; a failure when texts in use lie beyond it.
void limit_string_space(const void *end);
// A fatal diagnostic when the string space's own records are damaged.
void check_string_space();
