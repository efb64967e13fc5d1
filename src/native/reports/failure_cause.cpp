#include "native/reports/failure_cause.h"

#include <cctype>

#include "catalogue/line_input.h"
#include "native/reports/grouped_number.h"
#include "platform/host_notices.h"
#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_errors.h"

namespace native {

namespace {

std::string dos_error_text(u16 error) {
  switch (error) {
  case dos_error_file_not_found:
    return "file not found";
  case dos_error_path_not_found:
    return "path not found";
  case sim::dos_error_no_handle_free:
    return "too many open files";
  case sim::dos_error_access_denied:
    return "access denied";
  case dos_error_no_memory:
    return "not enough memory";
  case sim::dos_error_invalid_format:
    return "not a program";
  case sim::dos_error_invalid_drive:
    return "invalid drive";
  case sim::dos_error_write_protected:
    return "the disk is write-protected";
  case sim::dos_error_not_ready:
    return "the drive is not ready (no diskette in it)";
  case sim::dos_error_read_fault:
    return "read fault (the diskette image is damaged there)";
  default:
    return "DOS error " + std::to_string(error);
  }
}

std::string entry_fault_text(u16 fault) {
  switch (static_cast<EntryFault>(fault)) {
  case EntryFault::too_long:
    return "longer than a DOS name's 12 characters";
  case EntryFault::command_byte:
    return "a character that no DOS file name holds";
  case EntryFault::inner_blank:
    return "a blank inside the name";
  case EntryFault::device:
    return "the name of a DOS device";
  case EntryFault::no_columns:
    return "a line of 13 characters or more is read as a DIR listing line, "
           "and no blank ends the name in its first 8";
  }
  return "a name the program refuses";
}

// Whether line is one that DIR writes around its file lines: the volume,
// the directory, the counts.
bool dir_listing_line(const std::string &line) {
  std::string lower;
  for (char c : line)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char *words : {" volume in drive", " volume serial number",
                            " directory of", "file(s)", "dir(s)", "bytes free"})
    if (lower.find(words) != std::string::npos)
      return true;
  return false;
}

// A DOS name or path as the host's user reads it (code_page.h).
std::string shown(const std::string &dos) {
  return sim::readable_dos_text(dos);
}

// "C:\DISK1.LST line 4: ", or "" for a step that names no line.
std::string place(const sim::RunRecord::RunAt &f) {
  if (f.file.empty())
    return "";
  return shown(f.file) + " line " + std::to_string(f.line) + ": ";
}

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// The first line of a file saved as UTF-8 with a byte-order mark, which a
// DOS program reads as three bytes of the line.
bool starts_with_mark(const sim::RunRecord::RunAt &f) {
  return !f.file.empty() && f.line == 1 &&
         f.line_text.rfind(byte_order_mark, 0) == 0;
}

// The steps that fail on a name the line gives.
bool names_of_the_line(const sim::RunRecord::RunAt &f) {
  switch (f.step) {
  case RunStep::opening:
    return f.error != 0;
  case RunStep::list_name:
  case RunStep::list_device:
  case RunStep::list_label:
  case RunStep::entry_name:
  case RunStep::command_length:
    return true;
  default:
    return false;
  }
}

// A line that holds an LF comes from a file whose lines end in LF alone.
bool unix_text(const sim::RunRecord::RunAt &f) {
  switch (f.step) {
  case RunStep::list_name:
  case RunStep::list_device:
  case RunStep::list_label:
  case RunStep::lf_in_header:
  case RunStep::entry_name:
  case RunStep::command_length:
    return f.named().find('\n') != std::string::npos;
  default:
    return false;
  }
}

std::string why(const sim::RunRecord::RunAt &f) {
  if (unix_text(f))
    return place(f) + "its lines end in LF alone, but QUILDO reads DOS text "
                      "files, whose lines end in CR LF: convert it with "
                      "unix2dos, or sed -i 's/$/\\r/'";
  if (starts_with_mark(f) && names_of_the_line(f))
    return place(f) + "it starts with a UTF-8 byte-order mark: save it "
                      "without one";
  switch (f.step) {
  case RunStep::starting:
    break;
  case RunStep::command_line:
    return "the command line " + quoted(f.named()) +
           " is not a source drive and a destination path";
  case RunStep::destination:
    return "the destination " + shown(f.named()) + " is not a directory";
  case RunStep::opening:
    if (f.error == 0)
      return "the program failed after it opened " + shown(f.named());
    return place(f) + shown(f.named()) +
           (f.file.empty() ? ": " : " cannot be opened: ") +
           dos_error_text(f.error);
  case RunStep::reading:
    if (f.error)
      return place(f) + "it cannot be read: " + dos_error_text(f.error);
    return place(f) + "the program failed at this line";
  case RunStep::line_too_long:
    return place(f) + "no line end in its first " + grouped(line_limit) +
           " bytes: the file is a device or no text file";
  case RunStep::past_end:
    return place(f) + "the file ends before this line";
  case RunStep::list_name:
    return place(f) + quoted(f.named()) + " is no DOS name of a disk list file";
  case RunStep::list_device:
    return place(f) + shown(f.named()) + " is a device, not a disk list file";
  case RunStep::list_label:
    return place(f) + quoted(f.named()) +
           " gives no disk label: the label is what stands before its \".\"";
  case RunStep::lf_in_header:
    break; // an LF is there
  case RunStep::entry_name:
    return place(f) + quoted(f.named()) +
           " cannot name a file: " + entry_fault_text(f.error) +
           (dir_listing_line(f.named())
                ? " (a line of DIR's own: a list made with DIR > FILE "
                  "keeps one header line, then the file lines only)"
                : "");
  case RunStep::command_length:
    return place(f) + quoted(f.named()) +
           " makes a COPY command longer than DOS takes";
  case RunStep::interpreter:
    return "the command interpreter " + shown(f.named()) +
           " cannot be started: " + dos_error_text(f.error);
  case RunStep::memory:
    return "DOS did not give the program its memory back after a COPY";
  case RunStep::key:
    return "standard input cannot be read: " + dos_error_text(f.error);
  }
  return "the program failed before it read QUILDO.CFG";
}

} // namespace

std::string quoted(const std::string &bytes) {
  return "\"" + shown(bytes) + "\"";
}

std::string utf8_hint(const std::string &dos_file) {
  std::string page = std::to_string(sim::code_page().number);
  return shown(dos_file) +
         ": its names are UTF-8, but DOS text files are in code page " + page +
         ": convert it with iconv -f UTF-8 -t CP" + page;
}

std::string failure_hint(const sim::RunRecord &m) {
  if (!m.run_failure || !names_of_the_line(*m.run_failure) ||
      m.run_failure->file.empty())
    return "";
  const sim::RunRecord::RunAt &f = *m.run_failure;
  std::string line = f.line_text;
  if (starts_with_mark(f))
    line.erase(0, sizeof byte_order_mark - 1);
  return sim::utf8_with_high_bytes(line) ? utf8_hint(f.file) : "";
}

std::string failure_cause(const sim::RunRecord &m) {
  if (!m.run_failure)
    return "the program failed";
  return why(*m.run_failure);
}

std::string failure_cause(const sim::Machine &m) {
  std::string cause = failure_cause(static_cast<const sim::RunRecord &>(m));
  if (!m.run_failure)
    return cause;
  const sim::RunRecord::RunAt &f = *m.run_failure;
  const std::string &path = f.named();
  bool not_found =
      f.step == RunStep::opening && (f.error == dos_error_file_not_found ||
                                     f.error == dos_error_path_not_found);
  auto drive = path.size() >= 2 && path[1] == ':' ? m.drives.find(path[0])
                                                  : m.drives.end();
  // A line of its own (a byte-order mark, say) says more than the folder.
  if (!not_found || drive == m.drives.end() || drive->second.folder().empty() ||
      !cause.ends_with(dos_error_text(f.error)))
    return cause;
  return cause + " (" + path.substr(0, 2) + " is " +
         drive->second.folder().string() + ")";
}

} // namespace native
