#include "native/session/host_session.h"
#include <chrono>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <unistd.h>

#include "native/drives/drive_mapping.h"
#include "native/drives/image_drives.h"
#include "native/reports/failure_cause.h"
#include "native/reports/not_restored.h"
#include "native/session/catalogue_check.h"
#include "native/session/host_arguments.h"
#include "native/session/run_account.h"
#include "native/terminal/host_streams.h"
#include "native/terminal/signals.h"
#include "native/terminal/terminal.h"
#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/rules/code_page.h"
#include "platform/sim/run/run.h"

extern char **environ;

namespace native {

namespace {

std::vector<std::string> host_environment() {
  std::vector<std::string> entries;
  for (char **e = environ; *e != nullptr; ++e)
    entries.emplace_back(*e);
  return entries;
}

// The disk label of the prompt at which a redirected standard input ended,
// if it did: the run quit there as at ESC, and should say why.
std::optional<std::string> input_ended_at;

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
      if (count == 0)
        input_ended_at = m.disk_label;
      return count;
    };
  }
}

// The code page named (--codepage, else QUILDO_CODEPAGE, else 437) put in
// use; empty, or the line for standard error that says why it cannot be.
std::string choose_code_page(const RunOptions &options,
                             const std::vector<std::string> &environment) {
  std::string source = "--codepage ", number = "437";
  if (options.code_page) {
    number = *options.code_page;
  } else {
    source = "QUILDO_CODEPAGE=";
    for (const std::string &entry : environment)
      if (entry.rfind(source, 0) == 0 && entry.size() > source.size())
        number = entry.substr(source.size());
  }
  source += number;
  std::string known;
  u16 wanted = 0;
  for (u16 n : sim::dos_code_pages()) {
    known += (known.empty() ? "" : ", ") + std::to_string(n);
    if (number == std::to_string(n))
      wanted = n;
  }
  if (wanted == 0)
    return source + ": no DOS code page quildo knows (" + known + ")";
  static sim::CodePage page;
  std::string why = sim::load_code_page(wanted, &page);
  if (!why.empty())
    return source + ": " + why;
  sim::use_code_page(page);
  return "";
}

// How a run that a stop signal ended ended, for the report's last row.
std::string ending_by(int signal) {
  return std::string("ended by SIG") + sigabbrev_np(signal) + " (exit " +
         std::to_string(128 + signal) + ")";
}

// How a run that its program ended ended: what sums it, or why it failed.
std::string ending_of(const sim::Machine &m, const std::string &told,
                      const std::optional<std::string> &input_ended) {
  switch (m.exit_code.value_or(255)) {
  case 0:
  case 3:
    return told;
  case 2:
    return "quit at the prompt for " + sim::readable_dos_text(m.disk_label) +
           (input_ended ? ", where standard input ended" : "") + ": " + told;
  case 1:
    return "failed: " + told;
  }
  return "the simulated PC stopped the program";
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

int run_on_host(int argc, char **argv, void (*entry)(),
                const RunOptions &options) {
  auto started = std::chrono::steady_clock::now();
  bool quiet = options.quiet;
  std::setlocale(LC_ALL, "");
  std::vector<std::string> environment = host_environment();
  // Before any name is read: the drive mapping names C:'s folders by it.
  if (std::string problem = choose_code_page(options, environment);
      !problem.empty()) {
    std::fprintf(stderr, "quildo: %s\n", problem.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  static sim::Machine m; // the crash path and the hooks outlive no frame
  static std::vector<std::string> notes; // the changer's, for standard error
  // The machine's log of service calls is a record for tests: no host
  // reads it, and the first 20,000 calls of a run would fill it.
  m.call_log_limit = 0;
  m.tail = command_tail_of(argc, argv);
  m.environment = program_environment(environment);
  DriveMapping map = map_drives(environment, cwd);
  for (const auto &[letter, folder] : map.drives)
    m.drives[letter] = folder;
  // A diskette is never written, nor is the drive the diskettes are read
  // from, whatever holds it.
  for (char letter : diskette_drives(m.tail))
    if (m.drives.count(letter))
      m.drives[letter].write_protect_tab = true;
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
  if (problem.empty())
    problem = destination_problem(m.tail, map);
  static RunAccount account; // the hooks write into it as the run goes
  if (problem.empty())
    problem = open_account(options, &account);
  if (!problem.empty()) {
    std::fprintf(stderr, "quildo: %s\n", problem.c_str());
    return 1;
  }
  // A stop signal ends the run at the next service the program calls (the
  // start of the next COPY among them, so a diskette of thousands of files
  // stops at once), and a copy between two of its steps, not only at the
  // next wait for a key.
  sim::stop_wanted = [] { return stop_signal() != 0; };
  catch_stop_signals();
  CatalogueLook look;
  if (options.catalogue_first)
    look = look_at_catalogue(m, entry);
  if (int signal = stop_signal()) {
    end_account(m, &account, ending_by(signal));
    end_interrupted(signal);
  }
  for (const std::string &line : look.refused)
    std::fprintf(stderr, "quildo: %s\n", line.c_str());
  if (!look.refused.empty()) {
    end_account(m, &account, "failed: " + look.refused.front() + " (exit 1)");
    return 1;
  }
  // Asked that often, the stop check is where the screen keeps up with the
  // program between two waits.
  sim::stop_wanted = [] {
    keep_drawn(m);
    return stop_signal() != 0;
  };
  bool screen = isatty(1) && can_draw_screen();
  connect_streams(m, screen);
  mount_images(std::move(images), look.labels, m, &notes);
  catch_crashes(give_back_in_emergency);
  std::set_new_handler(out_of_memory);
  std::string reason;
  if (screen && !start_screen(m, &reason)) {
    finish(m, false);
    std::fprintf(stderr, "quildo: %s\n", reason.c_str());
    return 1;
  }
  show_progress_in_title(look.labels.size(),
                         options.check ? "quildo --check" : "quildo");
  if (!screen && isatty(0))
    start_keys(m);
  keep_account(m, &account);
  sim::run(m, entry);
  int signal = stop_signal();
  finish(m, signal != SIGHUP);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  if (signal) {
    end_account(m, &account, ending_by(signal));
    end_interrupted(signal);
  }
  for (const std::string &note : notes)
    std::fprintf(stderr, "quildo: %s\n", note.c_str());
  for (const std::filesystem::path &file : sim::removed_leftovers)
    std::fprintf(stderr,
                 "quildo: removed %s, a file that a stopped run left "
                 "half-written\n",
                 file.c_str());
  for (const std::filesystem::path &file : m.unseen_host_names)
    std::fprintf(stderr,
                 "quildo: %s cannot be named in code page %u, so DOS does not "
                 "see it\n",
                 file.c_str(), unsigned{sim::code_page().number});
  if (m.exit_code == 2 && input_ended_at)
    std::fprintf(stderr, "quildo: standard input ended at the prompt for %s\n",
                 sim::readable_dos_text(*input_ended_at).c_str());
  bool walked = m.exit_code == 0 || m.exit_code == 2 || m.exit_code == 3;
  bool checking = options.check;
  report_replacements(m, stderr);
  report_not_restored(m, stderr, quiet || !walked, checking);
  report_wrong_diskettes(m, stderr);
  std::string summary = run_summary(m, seconds, checking);
  if (!quiet && walked)
    std::fprintf(stderr, "quildo: %s\n", summary.c_str());
  // A check whose files would not all fit says so, and so does its status.
  std::vector<std::string> short_of_room = room_shortfalls(account);
  for (const std::string &line : short_of_room)
    std::fprintf(stderr, "quildo: %s\n", line.c_str());
  if (!short_of_room.empty() && m.exit_code == 0)
    m.exit_code = 3;
  // A report or manifest that would take no more ended the run: that is
  // its cause, not the step the program was at.
  std::string cause = !account.problem.empty() ? account.problem
                      : m.exit_code == 1       ? failure_cause(m)
                                               : "";
  if (!cause.empty())
    std::fprintf(stderr, "quildo: %s\n", cause.c_str());
  if (std::string hint = failure_hint(m);
      account.problem.empty() && m.exit_code == 1 && !hint.empty())
    std::fprintf(stderr, "quildo: %s\n", hint.c_str());
  if (account.problem.empty() && m.exit_code == 1 && m.run_failure)
    std::fputs("quildo: that usage text is the DOS program's; see quildo "
               "--help\n",
               stderr);
  int status = m.exit_code.value_or(255);
  end_account(m, &account,
              ending_of(m, walked ? summary : cause, input_ended_at) +
                  " (exit " + std::to_string(status) + ")");
  return status;
}

} // namespace native
