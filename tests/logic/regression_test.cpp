// Faults that the fuzz targets of tests/fuzz found in the program, each kept
// as the case that showed it.
#include <gtest/gtest.h>

#include "console/console.h"
#include "harness.h"

namespace {

using test::row;
using test::screen_lines;
using test::text;

// Found by fuzz_console. The output position past the right edge is column
// C + 1, and 1Dh moves one column left from there, to column C: the X
// belongs in column 80, over the last A (it once stepped back to column C
// and then one further).
TEST(RegressionTest, ALeftPastTheRightEdgeIsOneColumn) {
  test::TempDir dir;
  sim::Machine m = test::machine_on(dir);
  start_string_space();
  sim::Attached attached(m);
  start_console();
  clear_screen();
  write_line(text(std::string(80, 'A') + "\x1DX"));
  EXPECT_EQ(row(m, 1), std::string(79, 'A') + "X");
}

// Found by fuzz_file_name. Only the finished full path must keep to 129
// characters; a name whose ".." components take back what it built before
// them names the file at the end (it was once refused when the path built
// so far passed 260 characters).
TEST(RegressionTest, OnlyTheFinishedPathMustFit) {
  test::TempDir dir;
  std::string deep;
  for (int i = 0; i < 30; ++i)
    deep += "ABCDEFGH\\";
  for (int i = 0; i < 30; ++i)
    deep += "..\\";
  dir.write("QUILDO.CFG", deep + "DISK1.LST\r\n");
  dir.write("DISK1.LST", "header\r\n");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.keys = {0x1C0D};
  test::run(m);
  EXPECT_EQ(m.exit_code, 0);
  EXPECT_EQ(screen_lines(m)[0].substr(0, 7), "Insert ");
}

// Found by fuzz_whole_run, whose own check was wrong: after an interpreter
// that left the cursor mid-row, a line that fits the rest of the row starts
// there, the usage text's first line too.
TEST(RegressionTest, TheUsageTextMayStartWhereTheInterpreterLeftTheCursor) {
  test::TempDir dir;
  dir.write("QUILDO.CFG", "DISK1.LST\r\n");
  dir.write("DISK1.LST", "header\r\nA.TXT\r\nA<B\r\n");
  dir.write("b/A.TXT", "A");
  dir.write("d/FILES/A.TXT", "A");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.keys = {0x1C0D};
  m.interpreter = [](const std::string &, const std::vector<u8> &,
                     sim::Machine &pc) {
    pc.display.cursor_row[0] = 3;
    pc.display.cursor_column[0] = 20;
    return u16{0};
  };
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
  EXPECT_EQ(row(m, 4).substr(0, 33), std::string(20, ' ') + "Syntax Error.");
  EXPECT_EQ(screen_lines(m)[4], "Proper syntax should be:");
}

} // namespace
