#include "prompt/key_read.h"

#include "console/console.h"
#include "platform/host_notices.h"
#include "trap/failure_trap.h"

namespace {

struct KeyRead {
  bool redirected; // standard input is a file or another device
  bool enhanced;   // the BIOS functions 10h and 11h
  u8 key[2];       // the characters of the last key read
};
KeyRead keys;

// Keys without a character whose scan codes answer a prompt: Ctrl-2,
// Shift-Tab, Alt with a letter, the function keys in all their forms, the
// cursor and editing keys and their Ctrl forms, Alt with the top row.
struct ScanRange {
  u8 first, last;
};
constexpr ScanRange accepted_scans[] = {
    {0x03, 0x03}, {0x0F, 0x19}, {0x1E, 0x26}, {0x2C, 0x32}, {0x3B, 0x44},
    {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x8C},
};

bool accepted_scan(u8 scan) {
  for (ScanRange r : accepted_scans)
    if (scan >= r.first && scan <= r.last)
      return true;
  return false;
}

// An enhanced keyboard with a BIOS that knows the 1xh functions: model
// byte FCh and below (the AT and later) or FEh (the later XT BIOSes).
bool enhanced_functions() {
  u8 model = bios_model_byte();
  return (bios_keyboard_flags3() & 0x10) && (model <= 0xFC || model == 0xFE);
}

// At its end, standard input has no key left to give: it answers as ESC does.
Text read_standard_input() {
  u16 count = 0;
  if (u16 error = dos_read(0, keys.key, 1, &count)) {
    fail_at(RunStep::key, error);
  }
  if (count == 0)
    keys.key[0] = escape_key;
  return Text{keys.key, 1};
}

} // namespace

void start_key_read() {
  keys = KeyRead{};
  keys.redirected = standard_input_redirected();
  keys.enhanced = !keys.redirected && enhanced_functions();
}

u16 key_characters_of(u16 key, bool enhanced, u8 (&out)[2]) {
  u8 c = static_cast<u8>(key & 0xFF);
  u8 scan = static_cast<u8>(key >> 8);
  bool prefix = c == 0 || (enhanced && (c == 0xE0 || c == 0xF0));
  if (!prefix) {
    out[0] = c;
    return c == 0xFD ? 0 : 1;
  }
  if (!accepted_scan(scan))
    return 0; // Ctrl-Break (0, 0) among them
  out[0] = 0;
  out[1] = scan;
  return 2;
}

Text read_key_now() {
  if (keys.redirected)
    return read_standard_input();
  if (!bios_key_waiting(keys.enhanced))
    return Text{keys.key, 0};
  u16 n =
      key_characters_of(bios_read_key(keys.enhanced), keys.enhanced, keys.key);
  return Text{keys.key, n};
}
