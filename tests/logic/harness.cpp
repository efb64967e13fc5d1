#include "harness.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/sim/run/run.h"
#include "support/quildo_program.h"

namespace test {

sim::Machine machine_on(const TempDir &dir, const std::string &tail) {
  namespace fs = std::filesystem;
  sim::Machine m;
  m.drives['C'] = dir.path;
  m.drives['B'] = dir.path / "b";
  m.drives['D'] = dir.path / "d";
  fs::create_directories(dir.path / "b");
  fs::create_directories(dir.path / "d/FILES");
  m.tail = tail;
  return m;
}

void run(sim::Machine &m) {
  sim::run(m, quildo_program);
  for (const std::string &what : m.misuse)
    ADD_FAILURE() << "machine misused: " << what;
  if (!m.key_ran_out_message.empty())
    ADD_FAILURE() << m.key_ran_out_message;
}

std::string row(const sim::Machine &m, int r) {
  std::string s;
  for (int c = 1; c <= m.display.columns; ++c)
    s += static_cast<char>(m.display.cell(r, c) & 0xFF);
  return s;
}

std::vector<std::string> screen_lines(const sim::Machine &m) {
  std::vector<std::string> lines;
  for (int r = 1; r <= m.display.rows; ++r) {
    std::string s = row(m, r);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // empty.
    s.erase(s.find_last_not_of(' ') + 1);
    lines.push_back(s);
  }
  return lines;
}

int attribute(const sim::Machine &m, int r, int c) {
  return m.display.cell(r, c) >> 8;
}

} // namespace test
