// What the program tells its host.
#include "platform/host_notices.h"
#include "platform/sim/attached.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/drive_changes.h"
#include "platform/sim/rules/dos_rules.h"

using namespace sim;

void note_not_restored(const u8 *entry, u16 length, const char *file,
                       Shortfall why, u16 error) {
  Machine &m = machine();
  m.not_restored.push_back(
      {std::string(reinterpret_cast<const char *>(entry), length), file,
       m.run_at.file, why, error, take_drive_faults(m)});
  // What the diskette's drive holds is worth telling when the entries are
  // not on it: the diskette may not be the one asked for.
  if (why == Shortfall::missing_on_source && !m.diskettes.empty() &&
      m.diskettes.back().held.empty()) {
    auto drive = m.drives.find(m.diskettes.back().drive);
    if (drive != m.drives.end() && drive->second.files)
      m.diskettes.back().held = drive->second.files->holds();
  }
}

void note_line(u16 handle, u16 number, const u8 *text, u16 length) {
  Machine &m = machine();
  auto h = m.handles.find(handle);
  m.run_at.file = h == m.handles.end() ? "" : h->second.dos_path;
  m.run_at.line = number;
  m.run_at.line_text =
      text ? std::string(reinterpret_cast<const char *>(text), length) : "";
  note_step(RunStep::reading, nullptr, 0, 0);
}

void note_step(RunStep step, const u8 *text, u16 length, u16 error) {
  Machine::RunAt &at = machine().run_at;
  at.step = step;
  at.error = error;
  if (length)
    at.text.assign(reinterpret_cast<const char *>(text), length);
  else
    at.text.clear(); // the step names the line
}

void note_path_step(RunStep step, const char *path, u16 error) {
  note_step(step, nullptr, 0, error);
  machine().run_at.text = path;
}

void note_run_failed() {
  Machine &m = machine();
  m.run_failure = m.run_at;
}

void note_file_restored(const u8 *pattern, u16 pattern_length, const u8 *into,
                        u16 into_length, const char *name, u32 size) {
  Machine &m = machine();
  ++m.files_restored;
  m.bytes_restored += size;
  std::string found(reinterpret_cast<const char *>(pattern), pattern_length);
  std::string source = found.substr(0, found.find_last_of(":\\") + 1) + name;
  DosPath whole, destination;
  if (resolve_path(m, source, &whole) != 0 ||
      resolve_path(
          m,
          std::string(reinterpret_cast<const char *>(into), into_length) + name,
          &destination) != 0)
    return;
  RunRecord::Restored now{source, whole.text(), m.disk_label, m.run_at.line};
  auto [at, first] = m.restored.try_emplace(destination.text(), now);
  // The same file of the same diskette copied again replaces nothing.
  if (!first &&
      (at->second.whole != now.whole || at->second.label != now.label))
    m.replacements.push_back({source, name, at->second});
  at->second = now;
}

void note_disk_wanted(const u8 *label, u16 length, u8 drive) {
  Machine &m = machine();
  ++m.disk_prompts;
  m.disk_label.assign(reinterpret_cast<const char *>(label), length);
  m.diskettes.push_back({m.disk_label, upper(static_cast<char>(drive)),
                         m.not_restored.size(), m.files_restored, ""});
  char letter = upper(static_cast<char>(drive));
  m.disk_wanted = Machine::DiskWanted{
      std::string(reinterpret_cast<const char *>(label), length), letter};
  if (call_wanted())
    log_call("disk wanted", m.disk_wanted->label + " " +
                                (letter ? std::string(1, letter) : "-"));
}
