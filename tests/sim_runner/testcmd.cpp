#include "testcmd.h"

#include <cstdio>

#include "platform/sim/attached.h"
#include "platform/sim/bios/teletype.h"
#include "platform/sim/dos/drive_files.h"
#include "platform/sim/run/run.h"
#include "platform/sim/shell/interpreter.h"

namespace scenario {

namespace {

std::string hex_bytes(const u8 *p, std::size_t n) {
  std::string s;
  char one[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(one, sizeof one, " %02X", p[i]);
    s += one;
  }
  return s;
}

std::string cursor_text(const sim::Display &d) {
  u8 at[2] = {d.cursor_row[d.page & 7], d.cursor_column[d.page & 7]};
  return hex_bytes(at, 2);
}

std::string value_of(const sim::Machine &m, const std::string &name) {
  for (const std::string &e : m.environment)
    if (e.compare(0, name.size(), name) == 0)
      return e.substr(name.size());
  return "";
}

std::string mode_of(const sim::Machine &m) {
  return value_of(m, "TESTCMD_MODE=");
}

// TESTCMD_SHORT's file, when it is there, cut to nothing.
void cut_short_file(sim::Machine &m) {
  std::string path = value_of(m, "TESTCMD_SHORT=");
  sim::DosPath p;
  sim::DriveEntry entry;
  if (!path.empty() && sim::resolve_path(m, path, &p) == 0 &&
      sim::look_up(m, p, &entry) == 0 && !entry.directory())
    sim::write_file(m, p, {}, false);
}

void leave_screen_as_mode_asks(sim::Machine &m) {
  sim::Display &d = m.display;
  std::string mode = mode_of(m);
  if (mode == "bottom") {
    d.cursor_row[d.page & 7] = static_cast<u8>(d.rows - 1);
    d.cursor_column[d.page & 7] = 0;
  } else if (mode == "mid") {
    d.cursor_column[d.page & 7] = 29;
  } else if (mode == "text") {
    sim::write_console(m, "TESTCMD WAS HERE\r\n");
  }
}

} // namespace

std::vector<u8> tail_without_verify(const std::vector<u8> &tail) {
  std::size_t end = 1 + std::min<std::size_t>(tail[0], 127);
  std::vector<u8> out = {0};
  for (std::size_t i = 1; i < end; ++i) {
    bool v = i + 2 < end && tail[i] == ' ' && tail[i + 1] == '/' &&
             (tail[i + 2] == 'V' || tail[i + 2] == 'v') &&
             (i + 3 == end || tail[i + 3] == ' ');
    if (v)
      i += 2;
    else
      out.push_back(tail[i]);
  }
  out[0] = static_cast<u8>(out.size() - 1);
  out.push_back('\r');
  return out;
}

// The tail is logged as DOS leaves it in the PSP, whose 128 bytes from 80h
// cannot hold the CR of a tail of 127 characters.
u16 run_testcmd(sim::Machine &m, const std::vector<u8> &tail) {
  std::string before = cursor_text(m.display);
  std::size_t environment = sim::environment_block_of(m).size();
  sim::append_to_file(
      m, "C:\\TESTCMD.MEM",
      std::to_string(m.free_paragraphs) + " free, parent block " +
          std::to_string(m.memory_paragraphs) + ", parent environment " +
          std::to_string((environment + 15) / 16) + "\r\n");
  const sim::Exec &e = m.execs.back();
  std::string record =
      "tail" + hex_bytes(tail.data(), std::min<std::size_t>(tail[0] + 2, 128)) +
      "\r\nfcb1" + hex_bytes(e.fcb1.data(), 16) + "\r\nfcb2" +
      hex_bytes(e.fcb2.data(), 16) + "\r\n";
  sim::run_interpreter(m, tail_without_verify(tail));
  cut_short_file(m);
  record += "cursor" + before + " ->" + cursor_text(m.display) + "\r\n\r\n";
  sim::append_to_file(m, "C:\\TESTCMD.LOG", record);
  leave_screen_as_mode_asks(m);
  return 0;
}

void use_testcmd(sim::Machine &m, bool testcmd_in_root) {
  m.interpreter = [testcmd_in_root](const std::string &path,
                                    const std::vector<u8> &tail,
                                    sim::Machine &pc) {
    std::string full = sim::full_dos_path(pc, path);
    bool testcmd = full == "T:\\TESTCMD.COM" ||
                   (testcmd_in_root && full == "C:\\COMMAND.COM");
    return testcmd ? run_testcmd(pc, tail) : sim::start_program(pc, path, tail);
  };
}

} // namespace scenario
