// What the simulated PC takes from the host: the command tail, the
// environment block, the screen geometry.
#include <gtest/gtest.h>

#include "native/session/host_arguments.h"
#include "native/terminal/screen_geometry.h"

TEST(HostArguments, CommandTailAsDosHandsItOver) {
  const char *none[] = {"quildo"};
  EXPECT_EQ(native::command_tail_of(1, none), "");
  const char *two[] = {"quildo", "B:", "D:\\FILES"};
  EXPECT_EQ(native::command_tail_of(3, two), " B: D:\\FILES");
  std::string long_argument(200, 'X');
  const char *cut[] = {"quildo", long_argument.c_str()};
  std::string blank_and_125(126, 'X');
  blank_and_125[0] = ' ';
  EXPECT_EQ(native::command_tail_of(2, cut), blank_and_125);
}

// A path typed in UTF-8 names a folder as DOS sees it, in its code page
// (437 here); an argument with a character the page lacks goes as typed.
TEST(HostArguments, TheTailIsInTheCodePage) {
  const char *args[] = {"quildo", "B:", "D:\\CAFÉ", "Ж"};
  EXPECT_EQ(native::command_tail_of(4, args), " B: D:\\CAF\x90 Ж");
}

// The first COMSPEC comes first, as the program finds it at once; the
// machine's own only when the host names none. The rest keep their order.
TEST(HostArguments, ComspecFirstAndOnlyWhenTheHostHasNone) {
  using V = std::vector<std::string>;
  struct Row {
    V host, block;
  };
  const Row rows[] = {
      {{}, {"COMSPEC=Z:\\COMMAND.COM"}},
      {{"PATH=/bin", "HOME=/root"},
       {"COMSPEC=Z:\\COMMAND.COM", "PATH=/bin", "HOME=/root"}},
      {{"COMSPEC=C:\\DOS\\COMMAND.COM"}, {"COMSPEC=C:\\DOS\\COMMAND.COM"}},
      {{"PATH=/bin", "COMSPEC=C:\\A.COM", "HOME=/root", "COMSPEC=C:\\B.COM"},
       {"COMSPEC=C:\\A.COM", "PATH=/bin", "HOME=/root", "COMSPEC=C:\\B.COM"}},
      {{"COMSPECX=1", "XCOMSPEC=C:\\A.COM"},
       {"COMSPEC=Z:\\COMMAND.COM", "COMSPECX=1", "XCOMSPEC=C:\\A.COM"}},
  };
  for (const Row &r : rows)
    EXPECT_EQ(native::program_environment(r.host), r.block)
        << ::testing::PrintToString(r.host);
}

TEST(HostArguments, LargestPcScreenThatFits) {
  struct Row {
    int columns, rows;
    u8 want_columns, want_rows;
  };
  constexpr Row rows[] = {
      {80, 25, 80, 25},  {80, 24, 80, 25}, {80, 23, 0, 0},
      {40, 24, 40, 25},  {39, 25, 0, 0},   {39, 24, 0, 0},
      {40, 25, 40, 25},  {79, 60, 40, 50}, {132, 43, 80, 43},
      {100, 49, 80, 43}, {80, 50, 80, 50}, {200, 100, 80, 50},
  };
  for (const Row &r : rows) {
    native::Geometry g = native::geometry_for(r.columns, r.rows);
    EXPECT_EQ(g.columns, r.want_columns) << r.columns << "x" << r.rows;
    if (g.columns) {
      EXPECT_EQ(g.rows, r.want_rows) << r.columns << "x" << r.rows;
    }
  }
}
