#include "native/reports/run_report.h"

#include <cstdio>

#include "native/reports/not_restored.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

// RFC 4180: a field holding a comma, a quote or a line end is quoted, its
// quotes doubled.
std::string field(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// What the drive of path held: the image, the device or the folder.
std::string medium_of(const sim::Machine &m, const std::string &path) {
  auto drive = m.drives.find(path.empty() ? 0 : path[0]);
  if (drive == m.drives.end() || !drive->second.files)
    return "";
  return drive->second.files->medium_path().string();
}

// The row's place in the run: its diskette and the entry's line.
ReportRow row_at(const sim::Machine &m) {
  ReportRow row;
  row.disk = m.disk_prompts;
  row.label = sim::readable_dos_text(m.disk_label);
  row.line = m.run_at.line;
  row.entry = sim::readable_dos_text(entry_as_written(m.run_at.line_text));
  return row;
}

} // namespace

std::string report_header() {
  return "disk,label,medium,line,entry,source,destination,bytes,date,sha256,"
         "status,reason\r\n";
}

std::string report_line(const ReportRow &row) {
  std::string line = row.disk ? std::to_string(row.disk) : "";
  for (const std::string *text : {&row.label, &row.medium})
    line += "," + field(*text);
  line += "," + (row.line ? std::to_string(row.line) : "");
  for (const std::string *text : {&row.entry, &row.source, &row.destination})
    line += "," + field(*text);
  line += "," + (row.bytes ? std::to_string(*row.bytes) : "");
  for (const std::string *text :
       {&row.date, &row.sha256, &row.status, &row.reason})
    line += "," + field(*text);
  return line + "\r\n";
}

ReportRow file_row(const sim::Machine &m, const sim::RunRecord::FileChecked &c,
                   bool checking) {
  ReportRow row = row_at(m);
  row.medium = medium_of(m, c.source);
  row.source = sim::readable_dos_text(c.source);
  row.bytes = c.size;
  row.date = iso_date(c.stamp);
  row.status = !c.restored ? "not restored"
               : checking  ? "would restore"
                           : "restored";
  if (!c.restored)
    row.reason = shortfall_reason(
        c.faults, c.why, c.destination.substr(c.destination.rfind('\\') + 1),
        c.error);
  return row;
}

ReportRow entry_row(const sim::Machine &m,
                    const sim::RunRecord::NotRestored &n) {
  ReportRow row = row_at(m);
  std::string entry = entry_as_written(n.entry);
  row.medium = medium_of(
      m, entry.size() > 1 && entry[1] == ':'
             ? entry
             : std::string(1, m.diskettes.empty() ? '\0'
                                                  : m.diskettes.back().drive));
  sim::DosPath whole;
  row.source = sim::readable_dos_text(
      sim::resolve_path(m, entry, &whole) == 0 ? whole.text() : entry);
  row.status = "not restored";
  row.reason = shortfall_reason(n.faults, n.why, n.file, n.error);
  return row;
}

ReportRow ending_row(const sim::Machine &m, const std::string &how) {
  ReportRow row;
  row.disk = m.disk_prompts;
  row.label = sim::readable_dos_text(m.disk_label);
  row.status = "ended";
  row.reason = how;
  return row;
}

std::string iso_date(sim::DosStamp stamp) {
  unsigned month = stamp.date >> 5 & 15, day = stamp.date & 31;
  unsigned hour = stamp.time >> 11, minute = stamp.time >> 5 & 63,
           second = (stamp.time & 31) * 2u;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
      second > 59)
    return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u",
                1980u + (stamp.date >> 9), month, day, hour, minute, second);
  return text;
}

} // namespace native
