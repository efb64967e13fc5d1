// Load-and-execute (INT 21h 4B00h): DOS records the start and hands the
// program its tail; the one program the machine can start is the built-in
// command interpreter (interpreter.h), unless the machine's own hook
// starts another.
#include <cstring>

#include "platform/sim/attached.h"
#include "platform/sim/drive_changes.h"
#include "platform/sim/shell/interpreter.h"

using namespace sim;

u16 dos_load_and_execute(const char *path, const u8 *tail, const u8 *fcb1,
                         const u8 *fcb2) {
  Machine &m = machine();
  Exec e;
  e.path = path;
  e.tail.assign(tail, tail + tail[0] + 2);
  std::memcpy(e.fcb1.data(), fcb1, 16);
  std::memcpy(e.fcb2.data(), fcb2, 16);
  e.program_paragraphs = m.memory_paragraphs;
  e.critical_errors_taken = m.critical_errors_taken;
  e.break_checking = m.break_checking;
  e.cursor_type = m.display.cursor_type;
  e.cursor_row = m.display.cursor_row[m.display.page];
  e.cursor_column = m.display.cursor_column[m.display.page];
  if (m.execs.size() < m.exec_log_limit || m.execs.empty())
    m.execs.push_back(e);
  else
    m.execs.back() = e;
  u16 error = injected_fault("exec");
  // What the drives meet from here on belongs to this start's copy.
  take_drive_faults(m);
  if (!error)
    error = m.interpreter ? m.interpreter(e.path, e.tail, m)
                          : start_program(m, e.path, e.tail);
  if (call_wanted())
    log_call("exec",
             e.path + " " + std::string(e.tail.begin() + 1, e.tail.end() - 1),
             answer_of(error, "ok"));
  return error;
}
