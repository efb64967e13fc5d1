#include "run/ending.h"

#include "console/console.h"

void leave_program(u8 code) {
  give_back_machine();
  give_back_cursor();
  dos_exit(code);
}
