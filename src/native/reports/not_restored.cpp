#include "native/reports/not_restored.h"

#include <algorithm>
#include <string>
#include <vector>

#include "native/reports/failure_cause.h"
#include "native/reports/grouped_number.h"
#include "platform/host_notices.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

std::string fault_text(const sim::DriveFault &f) {
  std::string drive = std::string(1, f.drive) + ":";
  switch (f.fault.kind) {
  case sim::MediumFault::Kind::none:
  case sim::MediumFault::Kind::no_diskette:
    break;
  case sim::MediumFault::Kind::unreadable_sector:
    // An archive image says why it holds no sector there.
    return "unreadable sector " + std::to_string(f.fault.sector) + " of " +
           drive + (f.fault.detail.empty() ? "" : " (" + f.fault.detail + ")");
  case sim::MediumFault::Kind::changed:
    return "the diskette in " + drive + " changed while it was read";
  case sim::MediumFault::Kind::not_a_volume:
    return drive + " holds no FAT diskette (" + f.fault.detail + ")";
  case sim::MediumFault::Kind::damaged:
    return "the diskette in " + drive + " is damaged there";
  case sim::MediumFault::Kind::read_only_file:
    return "read-only, so the copy could not replace it";
  case sim::MediumFault::Kind::directory_in_the_way:
    return "a directory of that name is in the way";
  case sim::MediumFault::Kind::no_room:
    return drive + " is full (" + f.fault.detail + ")";
  case sim::MediumFault::Kind::write_refused:
    return drive + " refused the write (" + f.fault.detail + ")";
  }
  return "no diskette in " + drive;
}

std::string counted(std::uint64_t n, const char *one, const char *many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string entry_as_written(const std::string &entry) {
  return entry.substr(0, entry.find_last_not_of(' ') + 1);
}

std::string shortfall_reason(const std::vector<sim::DriveFault> &faults,
                             Shortfall why, const std::string &dos_file,
                             u16 error) {
  // What the drive met is what went wrong first; the shortfall follows
  // from it.
  if (!faults.empty()) {
    const sim::DriveFault &f = faults.front();
    return sim::readable_dos_text(sim::DosPath{f.drive, f.names}.text()) +
           ": " + fault_text(f);
  }
  std::string file = sim::readable_dos_text(dos_file);
  switch (why) {
  case Shortfall::missing_on_source:
    return "missing on the source";
  case Shortfall::missing_at_destination:
    return file + " missing at the destination";
  case Shortfall::size_differs:
    return file + " is of another size at the destination";
  case Shortfall::not_replaced:
    return file + " at the destination is the file that was there "
                  "before: the copy did not replace it";
  case Shortfall::search_refused:
    break;
  }
  return "DOS refused the search (error " + std::to_string(error) + ")";
}

void report_not_restored(const sim::RunRecord &m, std::FILE *to,
                         bool with_count, bool checking) {
  for (const sim::RunRecord::NotRestored &n : m.not_restored) {
    std::string entry = entry_as_written(n.entry);
    std::fprintf(to, "quildo: %s: %s: %s\n",
                 checking ? "would not be restored" : "not restored",
                 sim::readable_dos_text(entry).c_str(),
                 shortfall_reason(n.faults, n.why, n.file, n.error).c_str());
  }
  // A name of a list written in UTF-8 misses on the source: each such
  // list is told once.
  std::vector<std::string> lists;
  for (const sim::RunRecord::NotRestored &n : m.not_restored)
    if (n.why == Shortfall::missing_on_source && n.faults.empty() &&
        !n.list.empty() && sim::utf8_with_high_bytes(n.entry) &&
        std::find(lists.begin(), lists.end(), n.list) == lists.end()) {
      lists.push_back(n.list);
      std::fprintf(to, "quildo: %s\n", utf8_hint(n.list).c_str());
    }
  std::size_t count = m.not_restored.size();
  if (count != 0 && with_count)
    std::fprintf(to, "quildo: %s %s\n",
                 counted(count, "entry", "entries").c_str(),
                 checking ? "would not be restored" : "not restored");
}

void report_wrong_diskettes(const sim::RunRecord &m, std::FILE *to) {
  for (std::size_t i = 0; i < m.diskettes.size(); ++i) {
    const sim::RunRecord::Diskette &d = m.diskettes[i];
    bool last = i + 1 == m.diskettes.size();
    std::size_t end =
        last ? m.not_restored.size() : m.diskettes[i + 1].first_not_restored;
    std::uint64_t files =
        (last ? m.files_restored : m.diskettes[i + 1].files_before) -
        d.files_before;
    bool all_missing = end > d.first_not_restored && files == 0 && d.drive;
    // Entries in UTF-8 are missing whatever the diskette: their hint says
    // why.
    for (std::size_t n = d.first_not_restored; all_missing && n < end; ++n)
      all_missing = m.not_restored[n].why == Shortfall::missing_on_source &&
                    !sim::utf8_with_high_bytes(m.not_restored[n].entry);
    if (all_missing && !d.held.empty())
      std::fprintf(to,
                   "quildo: no entry of %s was on %c:, which held %s: was "
                   "%s in the drive?\n",
                   sim::readable_dos_text(d.label).c_str(), d.drive,
                   d.held.c_str(), sim::readable_dos_text(d.label).c_str());
  }
}

void report_replacements(const sim::RunRecord &m, std::FILE *to) {
  for (const sim::RunRecord::Replacement &r : m.replacements)
    std::fprintf(to, "quildo: %s replaced %s, restored from %s line %u\n",
                 r.source.c_str(), r.name.c_str(), r.earlier.label.c_str(),
                 unsigned{r.earlier.line});
}

std::string run_summary(const sim::RunRecord &m, double seconds,
                        bool checking) {
  // The prompt that ESC answered gave no diskette.
  u32 diskettes = m.disk_prompts - (m.exit_code == 2 && m.disk_prompts);
  char time[32];
  std::snprintf(time, sizeof time, seconds < 10 ? "%.1f s" : "%.0f s", seconds);
  std::string files = counted(m.files_restored, "file", "files") + " (" +
                      counted(m.bytes_restored, "byte", "bytes") + ")";
  std::string from = " from " + counted(diskettes, "diskette", "diskettes");
  std::string line = checking ? std::string("checked in ") + time +
                                    ": would restore " + files + from
                              : files + " restored" + from + " in " + time;
  if (!m.replacements.empty())
    line += "; " + counted(m.replacements.size(), "file", "files") +
            (checking ? " would be replaced" : " replaced") +
            " by a later copy";
  if (!m.not_restored.empty())
    line += "; " + counted(m.not_restored.size(), "entry", "entries") +
            (checking ? " would not be restored" : " not restored");
  return line;
}

} // namespace native
