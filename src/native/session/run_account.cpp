#include "native/session/run_account.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "native/drives/content_digest.h"
#include "native/reports/grouped_number.h"
#include "native/reports/run_report.h"
#include "platform/sim/dos/dos_path.h"
#include "platform/sim/dos/drive_files.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

// The host file that a destination's DOS path names, false when it is not
// there; then *file is where it would be, if its folder is.
bool host_of(sim::Machine &m, const std::string &dos_path,
             std::filesystem::path *file, sim::DosNames *names) {
  sim::DosPath p;
  if (sim::resolve_path(m, dos_path, &p) != 0)
    return false;
  *names = p.names;
  sim::DriveEntry entry;
  if (sim::look_up_host(m, p, &entry, file) == 0)
    return !file->empty();
  // A file the copy did not leave is named where it would have been.
  std::string host_name;
  if (p.names.empty() || !sim::host_name_of_dos(p.names.back(), &host_name) ||
      sim::look_up_host(m, p.parent(), &entry, file) != 0 || file->empty())
    file->clear();
  else
    *file /= host_name;
  return false;
}

// What the program wrote for the file: the digest of the host file read
// back, or of the bytes a check's copy read.
std::string digest_of(const RunAccount &account, char drive,
                      const std::filesystem::path &file,
                      const sim::DosNames &names) {
  if (auto check = account.checked.find(drive); check != account.checked.end())
    return check->second->digest_of(names);
  return file_digest(file);
}

// Writes what the account keeps of one file; false, with account->problem
// said, when a file would take no more.
bool account_for(sim::Machine &m, RunAccount &account,
                 const sim::RunRecord::FileChecked &c) {
  std::filesystem::path file;
  sim::DosNames names;
  bool there = host_of(m, c.destination, &file, &names);
  std::string digest;
  if (c.restored && there)
    digest = digest_of(account, c.destination[0], file, names);
  if (account.report) {
    ReportRow row = file_row(m, c, account.checking);
    row.destination = file.string();
    row.sha256 = digest;
    if (!append_whole(*account.report, report_line(row))) {
      account.problem =
          account_write_problem("--report", *account.report, errno);
      return false;
    }
  }
  if (account.manifest && !digest.empty() &&
      !add_to_manifest(*account.manifest, file.filename().string(), digest)) {
    account.problem =
        account_write_problem("--manifest", account.manifest->file, errno);
    return false;
  }
  return true;
}

bool account_for_entry(sim::Machine &m, RunAccount &account,
                       const sim::RunRecord::NotRestored &n) {
  // An entry that named files has a row for each; one that named none, or
  // whose search DOS refused, has its own.
  bool entry_wide = n.why == Shortfall::missing_on_source ||
                    n.why == Shortfall::search_refused;
  if (!account.report || !entry_wide ||
      append_whole(*account.report, report_line(entry_row(m, n))))
    return true;
  account.problem = account_write_problem("--report", *account.report, errno);
  return false;
}

} // namespace

std::string open_account(const RunOptions &options, RunAccount *account) {
  account->checking = options.check;
  if (options.report) {
    AccountFile &file = account->report.emplace();
    if (std::string why = open_account_file("--report", *options.report, &file);
        !why.empty()) {
      account->report.reset();
      return why;
    }
    if (!append_whole(file, report_header()))
      return account_write_problem("--report", file, errno);
  }
  if (options.manifest) {
    Manifest manifest;
    if (std::string why =
            open_account_file("--manifest", *options.manifest, &manifest.file);
        !why.empty())
      return why;
    account->manifest = std::move(manifest);
    struct stat report, written;
    if (account->report && ::fstat(account->report->fd, &report) == 0 &&
        ::fstat(account->manifest->file.fd, &written) == 0 &&
        report.st_dev == written.st_dev && report.st_ino == written.st_ino)
      return "--manifest " + *options.manifest + ": the same file as --report";
  }
  return "";
}

void keep_account(sim::Machine &m, RunAccount *account) {
  if (account->checking)
    for (auto &[letter, drive] : m.drives)
      if (drive.files && !drive.folder().empty()) {
        auto check = std::make_shared<CheckDrive>(drive.files);
        account->checked[letter] = check;
        drive.files = check;
      }
  if (!account->report && !account->manifest)
    return;
  m.file_checked = [account](sim::Machine &at,
                             const sim::RunRecord::FileChecked &c) {
    if (!account_for(at, *account, c))
      sim::stop(1);
  };
  m.entry_not_restored = [account](sim::Machine &at,
                                   const sim::RunRecord::NotRestored &n) {
    if (!account_for_entry(at, *account, n))
      sim::stop(1);
  };
}

std::vector<std::string> room_shortfalls(const RunAccount &account) {
  std::vector<std::string> lines;
  for (const auto &[letter, drive] : account.checked) {
    struct statvfs room;
    if (drive->growth() <= 0 ||
        ::statvfs(drive->host_folder().c_str(), &room) != 0)
      continue;
    auto free = std::uint64_t{room.f_bavail} * room.f_frsize;
    auto wanted = static_cast<std::uint64_t>(drive->growth());
    if (wanted > free)
      lines.push_back(std::string(1, letter) + ": (" +
                      drive->host_folder().string() + ") has " + grouped(free) +
                      " bytes free, fewer than the " + grouped(wanted) +
                      " the restore would add");
  }
  return lines;
}

void end_account(const sim::Machine &m, RunAccount *account,
                 const std::string &how) {
  if (account->report) {
    (void)append_whole(*account->report, report_line(ending_row(m, how)));
    close_account_file(*account->report);
  }
  if (account->manifest)
    close_account_file(account->manifest->file);
}

} // namespace native
