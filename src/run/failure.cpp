#include "run/failure.h"

#include "catalogue/line_input.h"
#include "console/console.h"
#include "run/ending.h"
#include "text/text.h"

namespace {

Text message_of(Fatal which) {
  switch (which) {
  case Fatal::out_of_stack:
    return "Out of stack space"_t;
  case Fatal::string_space_corrupt:
    return "String space corrupt"_t;
  case Fatal::memory_arena_damaged:
    return "DOS memory-arena error"_t;
  case Fatal::memory_refused:
    return "Far heap corrupt"_t;
  case Fatal::untrapped_failure:
  case Fatal::during_diagnostic:
    break;
  }
  return "Operation failed while ending the run"_t;
}

} // namespace

void end_after_fatal(Fatal which) {
  if (which != Fatal::during_diagnostic) {
    write_blank_line();
    write_line(message_of(which));
    write_line("Hit any key to return to system"_t);
    close_all_inputs();
  }
  leave_program(exit_failed);
}
