// INT 16h over the type-ahead buffer, and a program left waiting for a key.
#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

TEST(Keyboard, OldFunctionsTranslateOrDropEnhancedKeys) {
  struct Row {
    u16 stored;
    bool enhanced;
    u16 read; // what the call hands over; the next key when dropped
  };
  constexpr Row rows[] = {
      {0x1C0D, false, 0x1C0D},                          // Enter
      {0x48E0, false, 0x4800},                          // grey Up
      {0x48E0, true, 0x48E0},  {0xE00D, false, 0x1C0D}, // keypad Enter
      {0x8500, false, 0x1E61},                          // F11
      {0x8500, true, 0x8500},  {0xA1F0, true, 0xA100},
      {0x0000, false, 0x0000}, // Ctrl-Break
  };
  for (const Row &r : rows) {
    sim::Machine m;
    m.keys = {r.stored, 0x1E61};
    sim::Attached attached(m);
    u16 got = bios_read_key(r.enhanced);
    EXPECT_EQ(got, r.read) << std::hex << r.stored;
    EXPECT_EQ(m.keys.size(), r.read == 0x1E61 ? 0u : 1u)
        << std::hex << r.stored;
  }
}

TEST(Keyboard, AProgramWaitingForAKeyThatNeverComesIsStopped) {
  sim::Machine m;
  m.key_poll_limit = 1000;
  m.keys = {0x011B};
  sim::run(m, [] {
    while (!bios_key_waiting(true)) {
    }
    bios_read_key(true);
    while (!bios_key_waiting(true)) {
    }
    dos_exit(0);
  });
  EXPECT_EQ(*m.exit_code, 255);
  EXPECT_NE(m.key_ran_out_message, "");
}

} // namespace
