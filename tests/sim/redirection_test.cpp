// A command line's redirections as DOSBox's shell takes them out.
#include <gtest/gtest.h>

#include "platform/sim/shell/redirection.h"

namespace {

TEST(Redirection, TakesOutWhatTheShellTakesOut) {
  struct Row {
    const char *line, *command, *output, *input;
    bool append;
  };
  constexpr Row rows[] = {
      {"COPY A B /V > NUL", "COPY A B /V ", "NUL", "", false},
      {"COPY A B>>LOG.TXT", "COPY A B", "LOG.TXT", "", true},
      {"COPY A B > NUL:", "COPY A B ", "NUL", "", false},
      {"X > ONE > TWO", "X  ", "TWO", "", false},        // the last one counts
      {"X >A>B C", "X  C", "A>B", "", false},            // ">" goes on a name
      {"X <IN.TXT >OUT", "X  ", "OUT", "IN.TXT", false}, // "<" ends a name
      {"X > NUL | MORE", "X  ", "NUL", "", false},       // the pipe ends it
      {"X | MORE > OUT", "X ", "OUT", "", false},        // still taken out
      {"X \"A > B\" C", "X \"A > B\" C", "", "", false}, // quoted: left alone
      {"X >", "X ", "", "", false},
  };
  for (const Row &r : rows) {
    sim::RedirectedCommand c = sim::split_redirections(r.line);
    EXPECT_EQ(c.command, r.command) << r.line;
    EXPECT_EQ(c.output, r.output) << r.line;
    EXPECT_EQ(c.input, r.input) << r.line;
    EXPECT_EQ(c.append, r.append) << r.line;
    EXPECT_EQ(c.redirected,
              std::string(r.line).find('>') != std::string::npos &&
                  std::string(r.line).find('"') == std::string::npos)
        << r.line;
  }
}

} // namespace
