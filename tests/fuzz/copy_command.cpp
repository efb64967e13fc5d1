// Entry name, progress line and copy command: whatever the entry line, a
// command that reaches the interpreter is the copy command of a plain name
// taken from the line, with no control byte, redirection, pipe or extra
// argument of the line's making.
//
// Input: a byte that picks the command line, then the entry line.
#include <string>
#include <vector>

#include "catalogue/walk.h"
#include "console/console.h"
#include "copy/copy_check.h"
#include "copy/copy_step.h"
#include "fuzz_support.h"
#include "name_model.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"
#include "support/character_rules.h"

namespace {

// Feeds one fuzzed entry line through the name reader and the copy step on a simulated machine,
// then judges what was run. The name read must agree with a separate model, both in its bytes and
// in whether there is one at all. The copy then runs with one of a few fixed source and
// destination pairs, and each command tail the machine recorded is taken apart and compared, word
// by word, with the command expected for that pair and name.
struct CommandLine {
  const char *source, *destination;
};
const CommandLine command_lines[] = {
    {"B:", "D:\\FILES"},
    {"A:\\SAVE\\", "C:\\"},
    {"B:", ""},
    {"B:", "D:\\" // 123 characters for a 12-character name; one more is refused
           "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD"
           "DDDDDDDDDDDDDDDDDDDDDDDDDDD"},
};

// No byte that the interpreter would take for more than a character of the
// name.
bool plain_name_character(char c) {
  // The cast keeps bytes from 80h up from reaching the lookup as negative values where char is
  // signed.
  return test::role_in_a_command(static_cast<unsigned char>(c)) == nullptr;
}

void check_command(const std::string &tail, const CommandLine &cl,
                   const std::string &name) {
  // The tail is a length byte, that many characters and a CR that the length leaves out: a
  // 30-character command after "/C " gives a length of 33 and a tail of 35 bytes.
  std::size_t length = static_cast<unsigned char>(tail[0]);
  FUZZ_CHECK(length + 2 == tail.size() && tail.back() == '\r',
             "the tail's length byte or CR is wrong: " + fuzz::shown(tail));
  std::string command = tail.substr(4, length - 3);
  FUZZ_CHECK(tail.substr(1, 3) == "/C ", "the tail lacks /C");
  for (char c : command)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20,
               "a control byte in " + fuzz::shown(command));
  // A name of blanks only becomes empty, as npos + 1 is 0.
  std::string trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
  for (char c : trimmed)
    FUZZ_CHECK(plain_name_character(c),
               "the name " + fuzz::shown(name) + " is no plain name");
  // Source and name form a single word here, so a name that split into two arguments would make
  // the lists differ.
  std::vector<std::string> expected = {"Copy", cl.source + trimmed};
  for (const std::string &w : fuzz::words_of(cl.destination))
    expected.push_back(w);
  for (const char *w : {"/V", ">", "NUL"})
    expected.push_back(w);
  FUZZ_CHECK(fuzz::words_of(command) == expected,
             "the command's words differ: " + fuzz::shown(command));
  // The first sign must be the one in the closing "> NUL", which is 5 characters long; an earlier
  // one, or none, fails.
  FUZZ_CHECK(command.find_first_of("<>|") == command.size() - 5,
             "a redirection or pipe of the name's making: " +
                 fuzz::shown(command));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0 || size > 200)
    return 0;
  const CommandLine &cl = command_lines[data[0] % std::size(command_lines)];
  std::string line(reinterpret_cast<const char *>(data + 1), size - 1);
  static sim::Machine m;
  // The machine is static, so it is reset here lest an earlier input's commands or screen count in
  // this run.
  m = sim::Machine{};
  m.interpreter = [](const std::string &, const std::vector<u8> &,
                     sim::Machine &) { return u16{0}; };
  sim::Attached attached(m);
  start_failure_handling();
  start_string_space();
  start_console();
  clear_screen();
  static Text name;
  Text entry_line = test::text(line);
  bool name_failed =
      fuzz::raises_failure([&] { name = entry_name_of(entry_line); });
  std::optional<std::string> model = fuzz::model_entry_name_of(line);
  FUZZ_CHECK(name_failed == !model,
             "the entry name of " + fuzz::shown(line) +
                 (name_failed ? " failed" : " did not fail"));
  if (name_failed) {
    // After a failure the static name may still hold an earlier input's value, so it must not be
    // used.
    return 0;
  }
  std::string name_bytes = test::str(name);
  FUZZ_CHECK(name_bytes == *model, "the entry name of " + fuzz::shown(line) +
                                       " is " + fuzz::shown(name_bytes) +
                                       ", the model's " + fuzz::shown(*model));
  Text source = test::text(cl.source);
  Text destination = test::text(cl.destination);
  bool copy_failed = fuzz::raises_failure(
      [&] { copy_entry(name, source, destination, clock_stamp()); });
  std::string first_row = m.display.row_text(1);
  // The screen was cleared above, so anything but blanks in this row was printed during this run.
  bool printed = first_row.find_first_not_of(' ') != std::string::npos;
  EntryFault why;
  if (name_bytes.size() > 13 || entry_name_refused(name, &why))
    FUZZ_CHECK(copy_failed && !printed && m.execs.empty(),
               "the refused name " + fuzz::shown(name_bytes) +
                   " was printed or run");
  // Commands are checked even if the copy failed, since one may have run before the failure.
  for (const sim::Exec &e : m.execs)
    check_command(std::string(e.tail.begin(), e.tail.end()), cl, name_bytes);
  // An accepted name may still fail to copy; only success demands exactly one command.
  if (!copy_failed)
    FUZZ_CHECK(m.execs.size() == 1, "the entry ran no command");
  return 0;
}
