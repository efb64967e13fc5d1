#include "run/ending.h"

#include "console/console.h"

namespace {

struct Machine {
  bool taken;
  u8 break_checking; // the setting to give back
};
Machine machine;

} // namespace

void take_machine() {
  take_critical_error_handling();
  machine.break_checking = dos_get_break_checking();
  dos_set_break_checking(0);
  machine.taken = true;
}

void give_back_machine() {
  if (!machine.taken)
    return;
  machine.taken = false;
  dos_set_break_checking(machine.break_checking);
  give_back_critical_error_handling();
}

void leave_program(u8 code) {
  give_back_machine();
  give_back_cursor();
  dos_exit(code);
}
