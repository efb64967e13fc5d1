// The report of --report: a CSV file (RFC 4180, UTF-8, a header row) with
// a row for every file an entry named and for every entry that named none,
// written as the run goes, and a last row that says how the run ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/machine.h"

namespace native {

struct ReportRow {
  u32 disk = 0; // the prompt's number, from 1; 0 before the first
  std::string label, medium;
  u16 line = 0; // in the disk list; 0 for none
  std::string entry, source, destination;
  std::optional<std::uint64_t> bytes;
  std::string date, sha256, status, reason;
};

// The first line of every report.
std::string report_header();
// One row as the report holds it, CR LF behind it.
std::string report_line(const ReportRow &row);

// The row of a file the check looked at: where the run is (its diskette
// and line), what the file is and what became of it. destination is the
// host file, sha256 its digest; a check's status is "would restore".
ReportRow file_row(const sim::Machine &m, const sim::RunRecord::FileChecked &c,
                   bool checking);
// The row of an entry that named no file: nothing matched it on the
// source, or DOS refused the search.
ReportRow entry_row(const sim::Machine &m,
                    const sim::RunRecord::NotRestored &n);
// The last row, status "ended", reason how the run ended.
ReportRow ending_row(const sim::Machine &m, const std::string &how);

// A DOS date and time as ISO 8601 ("1994-05-31T06:22:00"); empty when the
// words are no date.
std::string iso_date(sim::DosStamp stamp);

} // namespace native
