// INT 16h over the type-ahead buffer, with the BIOS's translation of the
// enhanced keys for the old functions 00h and 01h.
#include "platform/sim/attached.h"
#include "platform/sim/drive_changes.h"

namespace sim {

namespace {

u8 scan_of(u16 key) { return static_cast<u8>(key >> 8); }
u8 char_of(u16 key) { return static_cast<u8>(key & 0xFF); }

// Functions 00h and 01h: the keypad's Enter and "/" become their plain
// twins, keys that only an enhanced keyboard has are dropped, and the E0h
// of the grey keys becomes 00h. *key is changed in place.
bool old_function_drops(u16 *key) {
  if (scan_of(*key) == 0xE0) {
    u8 c = char_of(*key);
    *key = static_cast<u16>((c == 0x0A || c == 0x0D ? 0x1C00 : 0x3500) | c);
    return false;
  }
  if (scan_of(*key) > 0x84 || (char_of(*key) == 0xF0 && scan_of(*key)))
    return true;
  if (scan_of(*key) && char_of(*key) == 0xE0)
    *key &= 0xFF00;
  return false;
}

// Functions 10h and 11h hand keys over as stored, but for the F0h that
// marks some Alt combinations.
u16 enhanced_form(u16 key) {
  return char_of(key) == 0xF0 && scan_of(key) ? key & 0xFF00 : key;
}

// The next key the function would see, dropping what the old functions
// cannot see; false when the buffer holds none.
bool next_key(Machine &m, bool enhanced, u16 *key) {
  while (!m.keys.empty()) {
    u16 k = m.keys.front();
    if (enhanced) {
      *key = enhanced_form(k);
      return true;
    }
    if (!old_function_drops(&k)) {
      *key = k;
      return true;
    }
    m.keys.pop_front();
  }
  return false;
}

// The front end gets its turn at every empty poll. A program that polls an
// empty buffer this long waits for a key that the test never typed: the run
// ends so that the test fails instead of hanging.
void count_empty_poll(Machine &m) {
  if (m.idle)
    m.idle(m);
  if (m.key_poll_limit < 0 || ++m.empty_polls <= m.key_poll_limit)
    return;
  m.key_ran_out_message = "the program waited for a key and none was left "
                          "to come (" +
                          std::to_string(m.key_poll_limit) +
                          " polls of an empty keyboard buffer)";
  log_call("keys ran out");
  end_program(255);
}

} // namespace

} // namespace sim

using namespace sim;

bool bios_key_waiting(bool enhanced) {
  Machine &m = machine();
  u16 key = 0;
  if (next_key(m, enhanced, &key)) {
    m.empty_polls = 0;
    return true;
  }
  count_empty_poll(m);
  return false;
}

u16 bios_read_key(bool enhanced) {
  Machine &m = machine();
  u16 key = 0;
  while (!next_key(m, enhanced, &key))
    count_empty_poll(m);
  m.keys.pop_front();
  m.empty_polls = 0;
  log_call("key", hex(key, 4));
  answer_disk_prompt(m);
  return key;
}

u8 bios_keyboard_flags3() { return machine().keyboard_flags3; }

u8 bios_model_byte() { return machine().model_byte; }
