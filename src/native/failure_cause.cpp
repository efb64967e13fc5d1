#include "native/failure_cause.h"

#include <map>
#include <vector>

namespace terminal {

namespace {

std::string dos_error_text(u16 error) {
  switch (error) {
  case 2:
    return "file not found";
  case 3:
    return "path not found";
  case 4:
    return "too many open files";
  case 5:
    return "access denied";
  case 8:
    return "not enough memory";
  case 11:
    return "not a program";
  case 15:
    return "invalid drive";
  case 19:
    return "the disk is write-protected";
  case 21:
    return "the drive is not ready (no diskette in it)";
  case 30:
    return "read fault (the diskette image is damaged there)";
  default:
    return "DOS error " + std::to_string(error);
  }
}

bool starts(const std::string &s, const char *prefix) {
  return s.rfind(prefix, 0) == 0;
}

int number_after(const std::string &call, std::size_t at) {
  return std::atoi(call.c_str() + at);
}

// The input the program was reading when it failed. Its ending closes the
// inputs still open in the order they were opened, a disk list after
// QUILDO.CFG: the last close is the innermost input, the one being read,
// and its open call says its path.
std::string failed_input(const std::vector<std::string> &calls) {
  std::map<int, std::string> path_of_handle;
  for (const std::string &call : calls) {
    std::size_t arrow = call.rfind(" -> ");
    if (starts(call, "open ") && arrow != std::string::npos) {
      std::string path = call.substr(5, call.find(' ', 5) - 5);
      path_of_handle[number_after(call, arrow + 4)] = path;
    }
  }
  std::size_t end = calls.size();
  while (end > 0 && !starts(calls[end - 1], "close "))
    --end;
  if (end == 0)
    return "";
  int innermost = number_after(calls[end - 1], 6);
  auto it = path_of_handle.find(innermost);
  return it == path_of_handle.end() ? "" : it->second;
}

bool read_anything(const std::vector<std::string> &calls) {
  for (const std::string &call : calls)
    if (starts(call, "read "))
      return true;
  return false;
}

bool names_device(const std::string &path) {
  static const char *const devices[] = {"AUX",  "CON",  "PRN",  "NUL",
                                        "COM1", "COM2", "COM3", "COM4",
                                        "LPT1", "LPT2", "LPT3", "CLOCK$"};
  std::string name = path.substr(path.find_last_of("\\:") + 1);
  name = name.substr(0, name.find('.'));
  for (const char *d : devices)
    if (name == d)
      return true;
  return false;
}

std::string trimmed(const std::string &s) {
  std::size_t from = s.find_first_not_of(" \t");
  return from == std::string::npos ? "" : s.substr(from);
}

// The run's one search for a directory checks the destination before the
// walk: its path, when the run made one.
std::string destination_searched(const std::vector<std::string> &calls) {
  static const std::string search = "find_first ", directory = " 10 -> ";
  for (const std::string &call : calls) {
    std::size_t at = call.find(directory);
    if (starts(call, search.c_str()) && at != std::string::npos)
      return call.substr(search.size(), at - search.size());
  }
  return "";
}

} // namespace

std::string failure_cause(const sim::Machine &m) {
  if (m.last_refusal) {
    const sim::Machine::Refusal &r = *m.last_refusal;
    std::string why = dos_error_text(r.error);
    if (r.call == "exec")
      return "the command interpreter " + r.path + " cannot be started: " + why;
    return r.path + ": " + why;
  }
  bool logged_all = m.calls.size() < m.call_log_limit;
  std::string destination = destination_searched(m.calls);
  // The walk's first step reads QUILDO.CFG: a failure before it with the
  // destination searched was the destination's.
  if (logged_all && !read_anything(m.calls) && !destination.empty())
    return "the destination " + destination + " is not a directory";
  if (logged_all && !read_anything(m.calls))
    return "the command line \"" + trimmed(m.tail) +
           "\" is not a source drive and a destination path";
  std::string input = logged_all ? failed_input(m.calls) : "";
  if (input.empty())
    return "QUILDO.CFG or a disk list holds a line the program cannot use";
  if (names_device(input))
    return input + ": a device, not a file";
  return input + ": holds a line the program cannot use";
}

} // namespace terminal
