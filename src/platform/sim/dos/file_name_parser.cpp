// The two parsers differ in small ways that a byte-for-byte comparison sees:
// MS-DOS ends a name at "\" and reads on past the eighth character, DOSBox
// keeps "\" in the name and stops after eight; DOSBox puts the current drive
// into a kept drive field that holds 0 and never zeroes FCB bytes 12-15.
#include "platform/sim/dos/file_name_parser.h"

#include <cstring>

namespace sim {

namespace {

constexpr u8 skip_separators = 0x01, keep_drive = 0x02, keep_name = 0x04,
             keep_extension = 0x08;

u8 upper(u8 c) { return static_cast<u8>(sim::upper(static_cast<char>(c))); }
bool letter(u8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool drive_exists(u32 drives, u8 letter_code) {
  int n = upper(letter_code) - 'A';
  return n >= 0 && n < 26 && (drives >> n & 1);
}

// --- DOSBox ----------------------------------------------------------------

bool dosbox_name_char(u8 c) {
  return c > 0x1F && !std::strchr(":.;,=+ \t/\"[]<>|", c);
}

// Fills width bytes of field from s; a '*' fills the rest with '?' and ends
// the field without consuming what follows it.
const u8 *dosbox_field(const u8 *s, u8 *field, int width, bool star_is_wild,
                       u8 *al) {
  u8 fill = ' ';
  bool finished = false;
  for (int i = 0; i < width; ++i) {
    if (finished) {
      field[i] = fill;
    } else if (*s == '*') {
      fill = '?';
      field[i] = '?';
      if (star_is_wild && *al == 0)
        *al = 1;
      finished = true;
      ++s;
    } else if (*s == '?') {
      field[i] = '?';
      if (*al == 0)
        *al = 1;
      ++s;
    } else if (dosbox_name_char(*s)) {
      field[i] = upper(*s);
      ++s;
    } else {
      finished = true;
      field[i] = fill;
    }
  }
  return s;
}

ParseResult parse_dosbox(const u8 *text, u8 options, u8 *fcb, u32 drives,
                         u8 current_drive) {
  const u8 *s = text;
  u8 al = 0;
  if (!(options & keep_drive))
    fcb[0] = 0;
  u8 drive = fcb[0] ? fcb[0] : static_cast<u8>(current_drive + 1);
  u8 name[8], ext[3];
  std::memcpy(name, fcb + 1, 8);
  std::memcpy(ext, fcb + 9, 3);
  bool has_drive = false, has_name = false, has_ext = false;
  if ((options & skip_separators) && *s && std::strchr(":.;,=+", *s))
    ++s;
  while (*s == ' ' || *s == '\t')
    ++s;
  if (*s && s[1] == ':') {
    has_drive = true;
    drive = 0;
    if (letter(*s) && drive_exists(drives, *s))
      drive = static_cast<u8>(upper(*s) - 'A' + 1);
    else
      al = 0xFF;
    s += 2;
  }
  bool extension = false;
  if (*s == '.') {
    ++s;
    if (*s == 0) {
      has_name = true;
      al = 0;
      std::memcpy(name, ".       ", 8);
    } else
      extension = true;
  } else {
    has_name = true;
    s = dosbox_field(s, name, 8, true, &al);
    if (*s == '.') {
      ++s;
      extension = true;
    }
  }
  if (extension) {
    has_ext = true;
    s = dosbox_field(s, ext, 3, false, &al);
  }
  if (!has_drive && !(options & keep_drive))
    drive = 0;
  if (!has_name && !(options & keep_name))
    std::memset(name, ' ', 8);
  if (!has_ext && !(options & keep_extension))
    std::memset(ext, ' ', 3);
  fcb[0] = drive;
  std::memcpy(fcb + 1, name, 8);
  std::memcpy(fcb + 9, ext, 3);
  return {al, static_cast<std::size_t>(s - text)};
}

// --- MS-DOS ----------------------------------------------------------------

bool dos_blank(u8 c) { return c == ' ' || c == '\t'; }
// The separators of which one is skipped before a name.
bool dos_separator(u8 c) {
  return dos_blank(c) || (c && std::strchr(":<|>+=;,", c));
}
// The characters that end a name: the separators, . " / \ [ ] and the
// control characters.
bool dos_terminator(u8 c) {
  return c < 0x20 || dos_separator(c) || std::strchr(".\"/\\[]", c);
}

// Reads one field; characters beyond its width are read and dropped.
const u8 *dos_field(const u8 *s, u8 *field, int width, u8 *al) {
  int i = 0;
  for (; !dos_terminator(*s); ++s) {
    if (i == width)
      continue;
    u8 c = upper(*s);
    if (c == '*') {
      while (i < width)
        field[i++] = '?';
      *al |= 1;
      continue;
    }
    if (c == '?')
      *al |= 1;
    field[i++] = c;
  }
  while (i < width)
    field[i++] = ' ';
  return s;
}

ParseResult parse_ms_dos(const u8 *text, u8 options, u8 *fcb, u32 drives) {
  const u8 *s = text;
  u8 al = 0;
  if (!(options & keep_drive))
    fcb[0] = 0;
  if (!(options & keep_name))
    std::memset(fcb + 1, ' ', 8);
  if (!(options & keep_extension))
    std::memset(fcb + 9, ' ', 3);
  std::memset(fcb + 12, 0, 4);
  if (options & skip_separators) {
    while (dos_blank(*s))
      ++s;
    if (dos_separator(*s))
      ++s;
  }
  while (dos_blank(*s))
    ++s;
  if (!dos_terminator(*s) && s[1] == ':') {
    u8 number = static_cast<u8>(upper(*s) - '@');
    if (upper(*s) <= '@' || !drive_exists(drives, *s))
      al = 0xFF;
    fcb[0] = number;
    s += 2;
  }
  if (!dos_terminator(*s))
    s = dos_field(s, fcb + 1, 8, &al);
  if (*s == '.')
    s = dos_field(s + 1, fcb + 9, 3, &al);
  return {al, static_cast<std::size_t>(s - text)};
}

} // namespace

ParseResult parse_file_name(Flavour flavour, const char *text, u8 options,
                            u8 *fcb, u32 drives, u8 current_drive) {
  const u8 *s = reinterpret_cast<const u8 *>(text);
  return rules_of(flavour).dosbox_file_name_parser
             ? parse_dosbox(s, options, fcb, drives, current_drive)
             : parse_ms_dos(s, options, fcb, drives);
}

} // namespace sim
