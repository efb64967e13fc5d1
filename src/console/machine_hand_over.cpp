// Critical-error handling and the Ctrl-Break setting: taken at the start,
// given back around every command and at the end.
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
