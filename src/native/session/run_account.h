// What --check, --report and --manifest add to a run: a check's drives,
// which keep what the copies would write beside the folders instead of in
// them, and the report's rows and the manifest's lines, written as the run
// goes from what the program notes of each file.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "native/drives/check_drive.h"
#include "native/reports/manifest.h"
#include "native/session/host_session.h"
#include "platform/sim/machine.h"

namespace native {

struct RunAccount {
  bool checking = false;
  // A check's folder drives, by letter.
  std::map<char, std::shared_ptr<CheckDrive>> checked;
  std::optional<AccountFile> report;
  std::optional<Manifest> manifest;
  // Why the account ended the run (a file that would take no more), for
  // standard error; empty while it has not.
  std::string problem;
};

// Opens the report and the manifest that options name: empty, or the line
// for standard error that says why one cannot be written.
std::string open_account(const RunOptions &options, RunAccount *account);

// For a check, every folder drive of m keeps what is written to it beside
// the folder; then the machine is handed the hooks that write the report
// and the manifest as the run goes. A file that would take no more ends
// the run with status 1, account->problem saying why.
void keep_account(sim::Machine &m, RunAccount *account);

// For a check: the line for standard error of each folder drive whose
// file system has less room than what the run's copies would add to it
// (empty when all would fit).
std::vector<std::string> room_shortfalls(const RunAccount &account);

// The report's last row: how the run ended. The files are closed.
void end_account(const sim::Machine &m, RunAccount *account,
                 const std::string &how);

} // namespace native
