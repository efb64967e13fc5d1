// The command tail DOSBox's shell makes of a scenario's batch line.
#include <gtest/gtest.h>

#include "scenario.h"

namespace {

TEST(ShellTail, IsTheLineLessItsRedirections) {
  struct Row {
    const char *tail;
    const char *stdout_name;
    const char *stdin_name;
    const char *want;
  };
  constexpr Row rows[] = {
      {" B: D:\\FILES", "", "", " B: D:\\FILES"},
      {" B: ", "", "", " B:"}, // the line is trimmed
      {" B: D:\\FILES", "OUT.TXT", "", " B: D:\\FILES"},
      {" B: D:\\FILES", "OUT.TXT", "IN.TXT", " B: D:\\FILES"},
      {" B: ", "OUT.TXT", "", " B:"}, // no blank is left to end the line on
      {"", "", "", ""},
      {"/X", "", "", " /X"}, // a blank goes in front
      {"   B: C:\\", "", "", "   B: C:\\"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(scenario::shell_tail(r.tail, r.stdout_name, r.stdin_name), r.want)
        << r.tail;
}

} // namespace
