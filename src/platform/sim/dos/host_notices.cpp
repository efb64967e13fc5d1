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
  if (m.entry_not_restored)
    m.entry_not_restored(m, m.not_restored.back());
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

namespace {

std::string text_of(const u8 *bytes, u16 length) {
  return std::string(reinterpret_cast<const char *>(bytes), length);
}

// The file's source as the pattern that found it names it:
// "B:DOCS\README.TXT".
std::string source_of(const NotedFile &file) {
  std::string found = text_of(file.pattern, file.pattern_length);
  return found.substr(0, found.find_last_of(":\\") + 1) + file.name;
}

// The file's source (as source_of names it) and destination made whole;
// false when either names no path.
bool resolve_noted(Machine &m, const NotedFile &file,
                   const std::string &source_named, DosPath *source,
                   DosPath *destination) {
  return resolve_path(m, source_named, source) == 0 &&
         resolve_path(m, text_of(file.into, file.into_length) + file.name,
                      destination) == 0;
}

// The record a host's file_checked hook is handed.
RunRecord::FileChecked checked(const NotedFile &file, const DosPath &source,
                               const DosPath &destination) {
  RunRecord::FileChecked c;
  c.source = source.text();
  c.destination = destination.text();
  c.size = file.size;
  c.stamp = DosStamp{file.date, file.time};
  return c;
}

} // namespace

void note_file_restored(const NotedFile &file) {
  Machine &m = machine();
  ++m.files_restored;
  m.bytes_restored += file.size;
  std::string source = source_of(file);
  DosPath whole, destination;
  if (!resolve_noted(m, file, source, &whole, &destination))
    return;
  RunRecord::Restored now{source, whole.text(), m.disk_label, m.run_at.line};
  auto [at, first] = m.restored.try_emplace(destination.text(), now);
  // The same file of the same diskette copied again replaces nothing.
  if (!first &&
      (at->second.whole != now.whole || at->second.label != now.label))
    m.replacements.push_back({source, file.name, at->second});
  at->second = now;
  if (m.file_checked) {
    RunRecord::FileChecked c = checked(file, whole, destination);
    c.restored = true;
    m.file_checked(m, c);
  }
}

void note_file_not_restored(const NotedFile &file, Shortfall why, u16 error) {
  Machine &m = machine();
  DosPath source, destination;
  if (!m.file_checked ||
      !resolve_noted(m, file, source_of(file), &source, &destination))
    return;
  RunRecord::FileChecked c = checked(file, source, destination);
  c.why = why;
  c.error = error;
  // The faults stay for the entry's own notice; this file's are those met
  // on its source or its copy.
  m.untaken_faults = take_drive_faults(m);
  for (const DriveFault &f : m.untaken_faults) {
    std::string on = DosPath{f.drive, f.names}.text();
    if (on == c.source || on == c.destination)
      c.faults.push_back(f);
  }
  m.file_checked(m, c);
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
