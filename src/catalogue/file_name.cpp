#include "catalogue/file_name.h"

#include "text/dos_names.h"
#include "trap/failure_trap.h"

namespace {

bool separator(u8 c) { return c == '\\' || c == '/'; }

bool forbidden(u8 c) {
  if (c < 0x20)
    return true;
  static constexpr char refused[] = "\"+,:;<=>[]|*?";
  for (char f : refused)
    if (f != 0 && c == static_cast<u8>(f))
      return true;
  return false;
}

// The path is built one character at a time at the top of the string
// space, each component checked and shortened to 8.3 as it arrives. ".."
// takes back what came before it, so only the finished path must keep to
// full_path_limit.
struct Builder {
  Text path;
  u16 components; // finished components, each ended by its separator
  u16 chars;      // characters of the current component seen so far
  u8 dots;        // a component made of dots alone: how many
  bool in_extension;
  u8 base, extension;
};

void put(Builder &b, u8 c) { append_bytes(&b.path, &c, 1); }

// Takes the last finished component and its separator out again.
void drop_component(Builder &b) {
  u16 n = static_cast<u16>(b.path.length - 1);
  while (!separator(b.path.bytes[n - 1]))
    --n;
  cut_text(&b.path, n);
  --b.components;
}

void begin_component(Builder &b) {
  b.chars = b.dots = b.base = b.extension = 0;
  b.in_extension = false;
}

void add_to_extension(Builder &b, u8 c) {
  if (c == '.')
    fail();
  if (b.extension < 3) {
    put(b, c);
    ++b.extension;
  }
}

void add_character(Builder &b, u8 c) {
  if (forbidden(c))
    fail();
  c = upper_case(c);
  ++b.chars;
  if (c == '.' && b.chars == b.dots + 1 && !b.in_extension && b.base == 0) {
    if (++b.dots > 2)
      fail();
    return;
  }
  if (b.dots != 0)
    fail(); // ".X", "..X"
  if (b.in_extension) {
    add_to_extension(b, c);
  } else if (c == '.') {
    put(b, c);
    b.in_extension = true;
  } else if (b.base == 8) {
    put(b, '.');
    b.in_extension = true;
    add_to_extension(b, c);
  } else {
    put(b, c);
    ++b.base;
  }
}

// A "." goes, a ".." takes the component before it along; both as if a
// separator followed them, so their own separator goes too.
void end_component(Builder &b, u8 separator_char) {
  if (b.dots == 2) {
    if (b.components == 0)
      fail();
    drop_component(b);
  } else if (b.dots == 0) {
    if (separator_char == 0)
      return;
    put(b, separator_char);
    ++b.components;
  }
  begin_component(b);
}

void feed(Builder &b, u8 c) {
  if (separator(c))
    end_component(b, c);
  else
    add_character(b, c);
}

void feed_text(Builder &b, Text t) {
  for (u16 i = 0; i < t.length; ++i)
    feed(b, t.bytes[i]);
}

void feed_current_directory(Builder &b, u8 drive) {
  char dir[65] = {};
  if (dos_current_directory(static_cast<u8>(drive - 'A' + 1), dir) != 0)
    fail();
  dir[64] = 0;
  u16 n = 0;
  while (dir[n] != 0)
    ++n;
  feed_text(b, Text{reinterpret_cast<const u8 *>(dir), n});
  if (n != 0 && dir[n - 1] != '\\')
    feed(b, '\\');
}

} // namespace

bool unreadable_device_name(Text name) {
  return name.length >= 5 && name.bytes[4] == ':' &&
         is_device_name(name.bytes, 4, DeviceNames::colon_form);
}

void full_path_of(Text name, char (&path)[full_path_limit + 1]) {
  TextMark mark = mark_text();
  Builder b{};
  b.path = open_text();
  u8 drive;
  if (name.length >= 2 && name.bytes[1] == ':') {
    drive = upper_case(name.bytes[0]);
    name = Text{name.bytes + 2, static_cast<u16>(name.length - 2)};
  } else {
    drive = static_cast<u8>('A' + dos_current_drive());
  }
  put(b, drive);
  put(b, ':');
  bool relative = name.length == 0 || !separator(name.bytes[0]);
  put(b, relative ? '\\' : name.bytes[0]);
  if (relative)
    feed_current_directory(b, drive);
  else
    name = Text{name.bytes + 1, static_cast<u16>(name.length - 1)};
  feed_text(b, name);
  end_component(b, 0);
  if (b.path.length > full_path_limit)
    fail();
  __builtin_memcpy(path, b.path.bytes, b.path.length);
  path[b.path.length] = 0;
  release_text(mark);
}
