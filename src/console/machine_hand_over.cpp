// Critical-error handling and the Ctrl-Break setting: taken at the start,
// given back around every command and at the end.
#include "console/console.h"

namespace {

struct TakenOver {
  bool taken;
  u8 break_checking; // the setting to give back
};
TakenOver taken_over;

} // namespace

void take_machine() {
  take_critical_error_handling();
  taken_over.break_checking = dos_get_break_checking();
  dos_set_break_checking(0);
  taken_over.taken = true;
}

void give_back_machine() {
  if (!taken_over.taken)
    return;
  taken_over.taken = false;
  dos_set_break_checking(taken_over.break_checking);
  give_back_critical_error_handling();
}
