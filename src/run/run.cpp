// The run, in its one order: start-up, the screen cleared, the trap armed,
// QUILDO.CFG opened, the command line split, the catalogue walked.
#include "run/run.h"

#include "catalogue/line_input.h"
#include "catalogue/walk.h"
#include "console/console.h"
#include "copy/copy_check.h"
#include "platform/host_notices.h"
#include "prompt/key_read.h"
#include "run/command_line.h"
#include "run/ending.h"
#include "run/failure.h"
#include "run/usage.h"

namespace {

CommandLine command_line;

// DOS 1.x cannot even take an exit code; DOS 2.0x gets one line through DOS
// itself, since the screen is not the program's yet.
void check_dos_version(DosVersion v) {
  if (v.major < 2)
    dos_end_without_code();
  if (v.major == 2 && v.minor < 10) {
    static constexpr char message[] = "Requires DOS 2.10 or later\r\n";
    u16 count = 0;
    dos_write(1, message, sizeof message - 1, &count);
    dos_exit(exit_failed);
  }
}

void start_up() {
  start_failure_handling();
  start_string_space();
  command_line = CommandLine{};
  DosVersion version = dos_version();
  check_dos_version(version);
  take_machine();
  start_console();
  start_inputs(version.major);
  start_key_read();
}

} // namespace

void program_entry() {
  start_up();
  clear_screen();
  if (__builtin_setjmp(trap_buffer)) {
    note_run_failed();
    write_usage_text();
    end_run(exit_failed);
  }
  trap_armed = true;
  open_input("QUILDO.CFG"_t, configuration_input);
  command_line = split_command_text(read_command_text());
  check_destination(destination_word_of(command_line.destination_path));
  WalkEnd end =
      walk_catalogue(command_line.source_prefix, command_line.destination_path);
  if (end == WalkEnd::quit)
    end_run(exit_quit);
  close_input(configuration_input);
  end_run(end == WalkEnd::all_restored ? exit_complete : exit_not_restored);
}

void end_run(u8 code) {
  trap_armed = false;
  close_all_inputs();
  leave_program(code);
}
