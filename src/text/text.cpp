#include "text/text.h"

#include "base/string_space.h"
#include "trap/failure_trap.h"

namespace {

// The records of the string space. A damaged magic word or a top beyond the
// end means something wrote over them.
constexpr u16 space_magic = 0x5153;
struct Space {
  u16 magic;
  u16 top; // bytes in use from string_space[0]
  u16 end; // bytes the space may use
};
Space space;

u8 *top_byte() { return string_space + space.top; }

// Makes room for n more bytes at the top and returns where they go.
u8 *take_bytes(u16 n) {
  check_string_space();
  if (n > space.end - space.top)
    fail();
  u8 *p = top_byte();
  space.top = static_cast<u16>(space.top + n);
  return p;
}

bool ends_at_top(Text t) {
  return t.length != 0 && t.bytes + t.length == top_byte();
}

Text copy_of(Text s) {
  if (s.length == 0)
    return s;
  u8 *p = take_bytes(s.length);
  __builtin_memcpy(p, s.bytes, s.length);
  return Text{p, s.length};
}

} // namespace

i32 find(Text a, Text b) {
  if (a.length == 0)
    return 0;
  if (b.length == 0)
    return 1;
  for (u16 i = 0; i + b.length <= a.length; ++i)
    if (__builtin_memcmp(a.bytes + i, b.bytes, b.length) == 0)
      return i + 1;
  return 0;
}

Text left_part(Text s, i32 n) {
  if (n < 0)
    fail();
  if (n < s.length)
    s.length = static_cast<u16>(n);
  return s;
}

Text right_part(Text s, i32 n) {
  if (n < 0)
    fail();
  if (n < s.length) {
    s.bytes += s.length - n;
    s.length = static_cast<u16>(n);
  }
  return s;
}

Text join(Text a, Text b) {
  if (a.length + b.length > text_limit)
    fail();
  if (b.length == 0)
    return a;
  if (a.length == 0)
    a = open_text();
  else if (!ends_at_top(a))
    a = copy_of(a);
  append_bytes(&a, b.bytes, b.length);
  return a;
}

Text join_parts(const Text *parts, u16 count) {
  Text t = Text{nullptr, 0};
  for (u16 i = 0; i < count; ++i)
    t = join(t, parts[i]);
  return t;
}

Text blanks(i32 n) {
  if (n < 0 || n > text_limit)
    fail();
  Text t = open_text();
  u8 *p = take_bytes(static_cast<u16>(n));
  __builtin_memset(p, ' ', static_cast<u16>(n));
  t.length = static_cast<u16>(n);
  return t;
}

bool equal(Text a, Text b) {
  return a.length == b.length &&
         (a.length == 0 || __builtin_memcmp(a.bytes, b.bytes, a.length) == 0);
}

void cut_text(Text *t, u16 length) {
  if (t->bytes + t->length != top_byte() || length > t->length)
    fatal(Fatal::string_space_corrupt);
  t->length = length;
  release_text(TextMark{static_cast<u16>(t->bytes + length - string_space)});
}

Text open_text() { return Text{top_byte(), 0}; }

void append_bytes(Text *t, const u8 *p, u16 n) {
  if (t->length + n > text_limit)
    fail();
  if (t->bytes + t->length != top_byte())
    fatal(Fatal::string_space_corrupt);
  __builtin_memcpy(take_bytes(n), p, n);
  t->length = static_cast<u16>(t->length + n);
}

void start_string_space() { space = Space{space_magic, 0, string_space_size}; }

TextMark mark_text() { return TextMark{space.top}; }

void release_text(TextMark mark) {
  check_string_space();
  if (mark.top > space.top)
    fatal(Fatal::string_space_corrupt);
  space.top = mark.top;
}

void keep_text_through(Text t) {
  if (t.bytes < string_space || t.bytes + t.length > top_byte())
    return; // a constant, or nothing above it
  release_text(TextMark{static_cast<u16>(t.bytes + t.length - string_space)});
}

u16 string_space_used() { return space.top; }

const u8 *string_space_end() { return top_byte(); }

void limit_string_space(const void *end) {
  const u8 *e = static_cast<const u8 *>(end);
  if (e < string_space + space.end)
    space.end = static_cast<u16>(e < string_space ? 0 : e - string_space);
  if (space.top > space.end)
    fail();
}

void check_string_space() {
  if (space.magic != space_magic || space.top > space.end ||
      space.end > string_space_size)
    fatal(Fatal::string_space_corrupt);
}
