#include "native/host_session.h"
#include <chrono>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <unistd.h>

#include "native/drive_mapping.h"
#include "native/failure_cause.h"
#include "native/host_machine.h"
#include "native/host_streams.h"
#include "native/image_drives.h"
#include "native/not_restored.h"
#include "native/signals.h"
#include "native/terminal.h"
#include "platform/sim/drives/folder_drive.h"

extern char **environ;

namespace native {

namespace {

std::vector<std::string> host_environment() {
  std::vector<std::string> entries;
  for (char **e = environ; *e != nullptr; ++e)
    entries.emplace_back(*e);
  return entries;
}

// A redirected stream is a file to the program, on drive C: as DOS's own
// redirection would make it; so is a terminal the screen cannot be drawn
// on, which then gets plain lines.
void connect_streams(sim::Machine &m, bool screen) {
  if (!screen) {
    m.stdout_.kind = sim::Stream::file;
    m.stdout_.dos_path = "C:\\STDOUT";
    m.stdout_.host_write = write_host_output;
  }
  if (!isatty(0)) {
    m.stdin_.kind = sim::Stream::file;
    m.stdin_.dos_path = "C:\\STDIN";
    m.stdin_.host_read = [&m](u8 *p, u16 n) {
      draw_now(m); // the prompt shows before the process blocks
      u16 count = read_host_input(p, n);
      if (stop_signal())
        sim::stop(255);
      return count;
    };
  }
}

// Memory the host will not give ends the run with a line that says so,
// the terminal given back, instead of an abort.
[[noreturn]] void out_of_memory() {
  give_back_in_emergency();
  static const char line[] = "quildo: out of memory\n";
  ssize_t ignored = ::write(2, line, sizeof line - 1);
  (void)ignored;
  std::_Exit(1);
}

} // namespace

int run_on_host(int argc, char **argv, void (*entry)(), bool quiet) {
  auto started = std::chrono::steady_clock::now();
  std::setlocale(LC_ALL, "");
  std::vector<std::string> environment = host_environment();
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  static sim::Machine m; // the crash path and the hooks outlive no frame
  static std::vector<std::string> notes; // the changer's, for standard error
  m.tail = command_tail_of(argc, argv);
  m.environment = program_environment(environment);
  DriveMapping map = map_drives(environment, cwd);
  for (const auto &[letter, folder] : map.drives)
    m.drives[letter] = folder;
  m.current_dir[2] = map.c_directory;
  for (const std::string &warning : map.warnings)
    std::fprintf(stderr, "quildo: warning: %s\n", warning.c_str());
  ImageSets images;
  std::vector<std::string> passed_over;
  std::string problem = images_of(environment, map, &images, &passed_over);
  for (const std::string &note : passed_over)
    std::fprintf(stderr, "quildo: %s\n", note.c_str());
  if (problem.empty())
    problem = drive_problem(m.tail, map);
  if (!problem.empty()) {
    std::fprintf(stderr, "quildo: %s\n", problem.c_str());
    return 1;
  }
  // A stop signal ends the run at the next service the program calls (the
  // start of the next COPY among them, so a diskette of thousands of files
  // stops at once), and a copy between two of its steps, not only at the
  // next wait for a key. Asked that often, it is where the screen keeps up
  // with the program between two waits.
  sim::stop_wanted = [] {
    keep_drawn(m);
    return stop_signal() != 0;
  };
  bool screen = isatty(1) && can_draw_screen();
  connect_streams(m, screen);
  mount_images(std::move(images), m, &notes);
  catch_stop_signals();
  catch_crashes(give_back_in_emergency);
  std::set_new_handler(out_of_memory);
  std::string reason;
  if (screen && !start_screen(m, &reason)) {
    finish(m, false);
    std::fprintf(stderr, "quildo: %s\n", reason.c_str());
    return 1;
  }
  if (!screen && isatty(0))
    start_keys(m);
  sim::run(m, entry);
  int signal = stop_signal();
  finish(m, signal != SIGHUP);
  if (signal)
    end_interrupted(signal);
  for (const std::string &note : notes)
    std::fprintf(stderr, "quildo: %s\n", note.c_str());
  for (const std::filesystem::path &file : sim::removed_leftovers)
    std::fprintf(stderr,
                 "quildo: removed %s, a file that a stopped run left "
                 "half-written\n",
                 file.c_str());
  bool walked = m.exit_code == 0 || m.exit_code == 2 || m.exit_code == 3;
  report_replacements(m, stderr);
  report_not_restored(m, stderr, quiet || !walked);
  if (!quiet && walked)
    std::fprintf(stderr, "quildo: %s\n",
                 run_summary(m, std::chrono::duration<double>(
                                    std::chrono::steady_clock::now() - started)
                                    .count())
                     .c_str());
  if (m.exit_code == 1)
    std::fprintf(stderr, "quildo: %s\n", failure_cause(m).c_str());
  if (m.exit_code == 1 && m.run_failure)
    std::fputs("quildo: that usage text is the DOS program's; see quildo "
               "--help\n",
               stderr);
  return m.exit_code.value_or(255);
}

} // namespace native
