// Whole runs of the program on the simulated PC: the order of the run, the
// command line, the usage text and the endings.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/sim/run/run.h"
#include "run/command_line.h"

namespace {

using test::screen_lines;
using test::usage_lines;

// Each case sets up a sim::Machine over the fixture's temporary directory, which gtest makes anew
// for each test, and reads the machine back afterwards. Whole runs go through test::run, so files,
// faults, keys and the DOS version must be in place before that call. The two cases on the command
// tail attach the machine instead and call the parsing functions directly, with the string space
// started first because the texts they return need it.
struct RunTest : ::testing::Test {
  test::TempDir dir;
};

TEST_F(RunTest, CommandTailsSplitAtTheFirstBlank) {
  struct Row {
    std::string tail;
    const char *source;
    const char *destination; // nullptr: the split fails
  };
  // Leading blanks are skipped, the next blank ends the source, and all the rest is the
  // destination. So two blanks after B: leave one in front of D:\FILES, and MY FILES keeps its
  // own. A blank with nothing behind it gives an empty destination, not a failure; a tab does not
  // split. Letters are raised to capitals, but byte E4h stays as it is.
  const Row rows[] = {
      {" B: D:\\FILES", "B:", "D:\\FILES"},
      {" b: d:\\files", "B:", "D:\\FILES"},
      {"    B: D:\\FILES", "B:", "D:\\FILES"},
      {" B:  D:\\FILES", "B:", " D:\\FILES"},
      {" B: D:\\MY FILES", "B:", "D:\\MY FILES"},
      {" A:\\SAVE\\ C:\\", "A:\\SAVE\\", "C:\\"},
      {" B: ", "B:", ""},
      {" B: \xE4x", "B:", "\xE4X"},
      {" B:", "", nullptr},
      {"", "", nullptr},
      {"    ", "", nullptr},
      {" B:\tD:\\FILES", "", nullptr},
  };
  for (const Row &r : rows) {
    sim::Machine m = test::machine_on(dir, r.tail);
    sim::Attached attached(m);
    start_string_space();
    CommandLine line{};
    bool failed = test::raises_failure(
        [&] { line = split_command_text(read_command_text()); });
    if (r.destination == nullptr) {
      EXPECT_TRUE(failed) << r.tail;
    } else {
      // ASSERT stops here, since after a failure line still holds its empty initial value and
      // comparing it would tell nothing.
      ASSERT_FALSE(failed) << r.tail;
      EXPECT_EQ(test::str(line.source_prefix), r.source) << r.tail;
      EXPECT_EQ(test::str(line.destination_path), r.destination) << r.tail;
    }
  }
}

TEST_F(RunTest, TheTailEndsAtCrOrNul) {
  sim::Machine m = test::machine_on(dir);
  start_string_space();
  std::string tail = " B: X";
  // The NUL is appended by itself because a string built from a literal would end at it. The Y
  // behind it must not come back.
  tail += '\0';
  tail += "Y";
  m.tail = tail;
  sim::Attached attached(m);
  EXPECT_EQ(test::str(read_command_text()), "B: X");
}

TEST_F(RunTest, UsageTextWhenQuildoCfgIsMissingOrTheLineHasNoBlank) {
  // The pass without QUILDO.CFG must come first: both passes share one directory, and the second
  // one writes the file.
  for (bool cfg : {false, true}) {
    sim::Machine m = test::machine_on(dir, cfg ? " B:" : " B: D:\\FILES");
    if (cfg)
      dir.write("QUILDO.CFG", "");
    test::run(m);
    EXPECT_EQ(m.exit_code, 1);
    std::vector<std::string> want = usage_lines();
    // screen_lines gives all 25 rows, so the expected text is filled up with empty ones.
    want.resize(25);
    EXPECT_EQ(screen_lines(m), want);
    EXPECT_EQ(test::attribute(m, 1, 1), 0x07);
    EXPECT_EQ(m.display.cursor_row[0], 4);
    EXPECT_EQ(m.display.cursor_column[0], 0);
    EXPECT_EQ(m.display.cursor_type, 0x0607);
    EXPECT_TRUE(m.left_open.empty());
  }
}

TEST_F(RunTest, AMissingCfgFailsEvenWithARightCommandLine) {
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
}

TEST_F(RunTest, AnEmptyCfgEndsCompleteWithABlankScreen) {
  // Ctrl-Z (1Ah) ends the text, so the second file counts as empty and its DISK1.LST, which does
  // not exist here, is not looked for. The literal is split because \x1AD would take the D as a
  // hex digit.
  for (const char *cfg : {"", "\x1A"
                              "DISK1.LST\r\n"}) {
    dir.write("QUILDO.CFG", cfg);
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    test::run(m);
    EXPECT_EQ(m.exit_code, 0);
    EXPECT_EQ(screen_lines(m), std::vector<std::string>(25));
    EXPECT_EQ(m.display.cursor_type, 0x0607);
    EXPECT_TRUE(m.left_open.empty());
    EXPECT_FALSE(m.critical_errors_taken);
  }
}

TEST_F(RunTest, TheUsageTextFollowsWhatWasOnTheScreenInItsColour) {
  sim::Machine m = test::machine_on(dir, " B:");
  dir.write("QUILDO.CFG", "");
  // Redirected output goes to the file with CR LF after each line, and the screen stays blank.
  m.stdout_.kind = sim::Stream::file;
  test::run(m);
  std::string want;
  for (const std::string &line : usage_lines())
    want += line + "\r\n";
  EXPECT_EQ(std::string(m.stdout_.bytes.begin(), m.stdout_.bytes.end()), want);
  EXPECT_EQ(screen_lines(m), std::vector<std::string>(25));
}

TEST_F(RunTest, OldDosVersionsEndBeforeTheScreenIsTouched) {
  struct Row {
    DosVersion version;
    // nullptr: neither the output nor the screen mark is compared.
    const char *output;
    int exit_code; // -1: ended without a code
  };
  const Row rows[] = {
      {{1, 25}, "", -1},
      {{2, 0}, "Requires DOS 2.10 or later\r\n", 1},
      {{2, 11}, nullptr, 1},
      {{3, 0}, nullptr, 0},
  };
  dir.write("QUILDO.CFG", "");
  for (const Row &r : rows) {
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    m.version = r.version;
    m.stdout_.kind = sim::Stream::file;
    // A mark in the first cell of the screen: clearing the screen would wipe it out. Output is
    // redirected so that the message itself cannot overwrite it.
    m.display.colour_memory[0] = 'Q';
    test::run(m);
    std::string out(m.stdout_.bytes.begin(), m.stdout_.bytes.end());
    if (r.output != nullptr) {
      EXPECT_EQ(out, r.output) << int(r.version.major);
      EXPECT_EQ(m.display.colour_memory[0], 'Q');
    }
    if (r.exit_code < 0)
      EXPECT_TRUE(m.ended_without_code);
    else
      EXPECT_EQ(m.exit_code, r.exit_code) << int(r.version.major);
  }
}

TEST_F(RunTest, CriticalErrorsAreTakenOverAndBreakCheckingGivenBack) {
  dir.write("QUILDO.CFG", "");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.break_checking = 1;
  // The first open fails, so the run ends in the usage text although QUILDO.CFG exists; without
  // the fault an empty one ends with code 0.
  m.faults.push_back({"open", 1, dos_error_critical});
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
  EXPECT_EQ(screen_lines(m)[0], "Syntax Error.");
  EXPECT_EQ(m.break_checking, 1);
  EXPECT_FALSE(m.critical_errors_taken);
  // The flag above would also be false if the handler had not been taken over at all; the count
  // shows that it was.
  EXPECT_GE(m.critical_error_takeovers, 1);
}

TEST_F(RunTest, ABrokenStandardOutputEndsWithoutALoop) {
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.stdout_.kind = sim::Stream::file;
  // Calls 1 to 399 fail, so a write that reports an earlier failed write fails as well. The usage
  // text is due here because QUILDO.CFG is missing.
  for (int i = 1; i < 400; ++i)
    m.faults.push_back({"write", i, dos_error_critical});
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
  EXPECT_TRUE(m.stdout_.bytes.empty());
}

TEST_F(RunTest, LowStackEndsWithItsDiagnostic) {
  dir.write("QUILDO.CFG", "");
  sim::Machine m = test::machine_on(dir, " B:");
  m.stack_room = 100;
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
  std::vector<std::string> lines = screen_lines(m);
  EXPECT_EQ(lines[1], "Out of stack space");
  EXPECT_EQ(lines[2], "Hit any key to return to system");
}

// Found by fuzz_whole_run, whose own check was wrong: after an interpreter
// that left the cursor mid-row, a line that fits the rest of the row starts
// there, the usage text's first line too.
TEST(RunUsage, TheUsageTextMayStartWhereTheInterpreterLeftTheCursor) {
  test::TempDir dir;
  dir.write("QUILDO.CFG", "DISK1.LST\r\n");
  // The first line is no entry. A.TXT brings in the interpreter, which moves the cursor, and A<B
  // then ends the run with the usage text.
  dir.write("DISK1.LST", "header\r\nA.TXT\r\nA<B\r\n");
  dir.write("b/A.TXT", "A");
  dir.write("d/FILES/A.TXT", "A");
  sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
  m.keys = {0x1C0D};
  m.interpreter = [](const std::string &, const std::vector<u8> &,
                     sim::Machine &pc) {
    // Cursor positions count from 0 and test::row from 1: row 3, column 20 is row 4 behind 20
    // blanks, and the 13 characters of the message make up the 33 compared.
    pc.display.cursor_row[0] = 3;
    pc.display.cursor_column[0] = 20;
    return u16{0};
  };
  test::run(m);
  EXPECT_EQ(m.exit_code, 1);
  EXPECT_EQ(test::row(m, 4).substr(0, 33),
            std::string(20, ' ') + "Syntax Error.");
  EXPECT_EQ(test::screen_lines(m)[4], "Proper syntax should be:");
}

} // namespace
