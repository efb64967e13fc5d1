// The copy step: the progress line and the copy command, the names that are
// refused, and the hand-off to the command interpreter with everything it
// gives back and takes back.
#include <gtest/gtest.h>

#include "copy/command_run.h"
#include "copy/copy_step.h"
#include "harness.h"
#include "support/character_rules.h"

namespace {

using test::raises_failure;
using test::screen_lines;
using test::str;
using test::text;

TEST(CopyLayout, ProgressLinesAndCommandsAsTheyAreBuilt) {
  start_string_space();
  struct Row {
    const char *name;
    std::string entry, source, destination;
    std::string progress, command;
  };
  // 15 is the fixed text of the command, "Copy ", one blank and " /V > NUL"; 2 is "B:" and 8 is
  // "FILE.TXT". The destination is thus 99 characters and that row's command 124, which the
  // builder makes in full: the length limit is applied elsewhere.
  const std::string long_dest(124 - 15 - 2 - 8, 'D');
  // The progress line pads the entry to 13 columns, so a 13-character name runs straight into
  // "to". The command does not pad, and an empty destination leaves its two blanks side by side.
  const Row rows[] = {
      {"worked example", "FILE.TXT", "B:", "D:\\FILES",
       "    Copying B:FILE.TXT     to D:\\FILES",
       "Copy B:FILE.TXT D:\\FILES /V > NUL"},
      {"13 characters", "ABCDEFGH.TXTX", "B:", "D:",
       "    Copying B:ABCDEFGH.TXTXto D:", "Copy B:ABCDEFGH.TXTX D: /V > NUL"},
      {"empty name", "", "B:", "D:\\FILES",
       "    Copying B:             to D:\\FILES", "Copy B: D:\\FILES /V > NUL"},
      {"empty destination", "A.TXT", "B:", "", "    Copying B:A.TXT        to ",
       "Copy B:A.TXT  /V > NUL"},
      {"long destination", "FILE.TXT", "B:", long_dest,
       "    Copying B:FILE.TXT     to " + long_dest,
       "Copy B:FILE.TXT " + long_dest + " /V > NUL"},
  };
  for (const Row &r : rows) {
    Text e = text(r.entry), s = text(r.source), d = text(r.destination);
    EXPECT_EQ(str(progress_line_of(e, s, d)), r.progress) << r.name;
    EXPECT_EQ(str(copy_command_of(e, s, d)), r.command) << r.name;
  }
  // 4 blanks, "Copying " (8), "B:" (2), the padded name (13), "to " (3) and the destination (8)
  // make 38.
  EXPECT_EQ(
      str(progress_line_of(text("FILE.TXT"), text("B:"), text("D:\\FILES")))
          .size(),
      38u);
  EXPECT_EQ(str(copy_command_of(text("X"), text("B:"), text(long_dest))).size(),
            117u);
  InterpreterTail t =
      interpreter_tail_of(text("Copy B:FILE.TXT D:\\FILES /V > NUL"));
  // The count byte covers "/C " (3) and the command (33) but not the closing CR, so the comparison
  // below takes 37 bytes.
  EXPECT_EQ(t.bytes[0], 36);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(t.bytes + 1), 37),
            "/C Copy B:FILE.TXT D:\\FILES /V > NUL\r");
}

// A caller that wants only the verdict may leave out the pointer; the reason then goes to a local
// and is dropped. The string space must be started first, because the name is turned into a Text
// here.
bool refused(const std::string &name, EntryFault *why = nullptr) {
  EntryFault ignored;
  return entry_name_refused(text(name), why ? why : &ignored);
}

TEST(CopyLayout, NamesThatWouldChangeTheCommandOrNameADeviceAreRefused) {
  start_string_space();
  using enum EntryFault;
  const std::pair<const char *, EntryFault> rows[] = {
      {"A<B", command_byte},  {"A>B", command_byte},   {"A|B", command_byte},
      {"A\rB", command_byte}, {"A\tB", command_byte},  {"A\x01", command_byte},
      {"A+B", command_byte},  {"A/B", command_byte},   {"A,B", command_byte},
      {"A;B", command_byte},  {"A=B", command_byte},   {"\"A\"", command_byte},
      {"A B", inner_blank},   {"A .TXT", inner_blank}, {"AB   C", inner_blank},
      {"CON", device},        {"con", device},         {"NUL.", device},
      {"PRN.TXT", device},    {"AUX.   ", device},     {"COM1", device},
      {"LPT3.X", device},     {"CLOCK$", device},      {"SUB\\CON", device},
      {"A\\B\\NUL", device},  {"Lpt2.DOC   ", device}, {"com4.x", device},
  };
  for (const auto &[name, fault] : rows) {
    EntryFault why{};
    EXPECT_TRUE(refused(name, &why)) << name;
    EXPECT_EQ(why, fault) << name;
  }
  const char *allowed[] = {"README.TXT", "MAKEFILE.   ", "A   ",     "",
                           ".TXT",       "\x80\xE4.X",   "A[1].TXT", "A*.TXT",
                           "CONFIG.SYS", "COM5",         "LPT",      "NULL.TXT",
                           "CON\\A.TXT", "XCON",         "CLOCK",    "KYBD",
                           "PIPE.TXT"};
  for (const char *name : allowed)
    EXPECT_FALSE(refused(name)) << name;
}

// Every byte between two letters of a name: refused when the interpreter
// would take it for more than a character of a file name, taken otherwise.
TEST(CopyLayout, EachByteOfANameIsTakenOrRefusedByItsRoleInTheCommand) {
  start_string_space();
  for (int b = 0; b < 256; ++b) {
    const char *role = test::role_in_a_command(static_cast<u8>(b));
    // The one-character string constructor keeps byte 0 as a real character, where a C string
    // would end at it. The letters on both sides make the blank an inner one.
    std::string name = "A" + std::string(1, static_cast<char>(b)) + "B";
    EXPECT_EQ(refused(name), role != nullptr)
        << "byte " << b << (role ? ", which " : "") << (role ? role : "");
  }
}

// The files of these runs are on B: and already in D:\FILES, so that an
// interpreter stand-in that copies nothing still leaves every entry
// restored.
struct CopyTest : ::testing::Test {
  test::TempDir dir;
  // Writes the disk list, whose first line is a header, and the files on both sides, then returns
  // a machine with one key queued for the prompt. The entries must bring their own CR LF. Tests
  // call it once per table row: the list is rewritten, but the folder is shared.
  sim::Machine machine(const std::string &entries) {
    dir.write("QUILDO.CFG", "DISK1.LST\r\n");
    dir.write("DISK1.LST", "header\r\n" + entries);
    for (const char *name : {"A.TXT", "B.TXT", "FIRST.TXT", "README.TXT"}) {
      dir.write(std::string("b/") + name, name);
      dir.write(std::string("d/FILES/") + name, name);
    }
    sim::Machine m = test::machine_on(dir, " B: D:\\FILES");
    m.keys = {0x1C0D};
    return m;
  }
};

std::string tail_text(const sim::Exec &e) {
  // Drops the count byte in front and the CR behind. The tail must hold at least those two bytes,
  // or the range would run backwards.
  return std::string(e.tail.begin() + 1, e.tail.end() - 1);
}

TEST_F(CopyTest, EachEntryRunsOneCommandWithTheMachineGivenBack) {
  sim::Machine m = machine("A.TXT\r\nB.TXT\r\n");
  m.break_checking = 1;
  test::run(m);
  EXPECT_EQ(m.exit_code, 0);
  ASSERT_EQ(m.execs.size(), 2u);
  // The Exec holds the machine as it was when the interpreter started, while m shows it after the
  // run. Comparing them proves the hand-over and the return: the cursor is 0707h in between and
  // 0607h at the end, and the program holds less memory while the interpreter runs.
  const sim::Exec &e = m.execs[0];
  EXPECT_EQ(e.path, "Z:\\COMMAND.COM");
  EXPECT_EQ(tail_text(e), "/C Copy B:A.TXT D:\\FILES /V > NUL");
  EXPECT_EQ(e.tail.back(), '\r');
  EXPECT_FALSE(e.critical_errors_taken);
  EXPECT_EQ(e.break_checking, 1);
  EXPECT_EQ(e.cursor_type, 0x0707);
  EXPECT_EQ(e.cursor_row, 3); // the row after the progress line, 0-based
  EXPECT_EQ(e.cursor_column, 0);
  EXPECT_LT(e.program_paragraphs, m.memory_paragraphs);
  EXPECT_EQ(m.break_checking, 1);
  EXPECT_FALSE(m.critical_errors_taken);
  EXPECT_EQ(m.display.cursor_type, 0x0607);
}

TEST_F(CopyTest, TheFcbsComeFromTheWordsAfterTheCommandWord) {
  sim::Machine m = machine("README.TXT\r\n");
  m.flavour = sim::Flavour::ms_dos; // DOSBox keeps "\" inside a name
  test::run(m);
  ASSERT_EQ(m.execs.size(), 1u);
  const sim::Exec &e = m.execs[0];
  // The drive byte counts from A: as 1. The name is padded to 8 characters and the extension to 3,
  // without the dot. In the second word parsing stops at the backslash after D:, so its name stays
  // blank.
  EXPECT_EQ(e.fcb1[0], 2); // B:
  EXPECT_EQ(std::string(e.fcb1.begin() + 1, e.fcb1.begin() + 12),
            "README  TXT");
  EXPECT_EQ(e.fcb2[0], 4); // D:
  EXPECT_EQ(std::string(e.fcb2.begin() + 1, e.fcb2.begin() + 12),
            "           ");
}

TEST_F(CopyTest, ComspecIsTakenByteForByteOrFallsBackToTheRoot) {
  struct Row {
    std::vector<std::string> environment;
    const char *path;
  };
  // The first COMSPEC wins, and its trailing blank is kept. The variable's name must match in full
  // and in upper case, so comspec and XCOMSPEC both lead to the fallback.
  const Row rows[] = {
      {{"PATH=C:\\", "COMSPEC=C:\\DOS\\COMMAND.COM ", "COMSPEC=X"},
       "C:\\DOS\\COMMAND.COM "},
      {{"comspec=C:\\X.COM", "XCOMSPEC=Y"}, "\\COMMAND.COM"},
      {{}, "\\COMMAND.COM"},
  };
  for (const Row &r : rows) {
    sim::Machine m = machine("A.TXT\r\n");
    m.environment = r.environment;
    test::run(m);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].path, r.path);
  }
}

TEST_F(CopyTest, RefusedNamesEndTheRunBeforeTheirProgressLine) {
  const char *names[] = {"A<B.TXT", "A>B",   "A|B", "A\tB",
                         "A+B",     "A/B",   "A,B", "A;B",
                         "A=B",     "\"A\"", "A B", "ABCDEFGHIJ KLM and more"};
  for (const char *name : names) {
    sim::Machine m =
        machine(std::string("FIRST.TXT\r\n") + name + "\r\nLAST.TXT\r\n");
    test::run(m);
    EXPECT_EQ(m.exit_code, 1) << name;
    // The single start belongs to FIRST.TXT: the bad name stops the walk, and LAST.TXT is not
    // reached. The error stands directly below the first progress line, so the refused entry
    // printed none.
    ASSERT_EQ(m.execs.size(), 1u) << name;
    std::vector<std::string> lines = screen_lines(m);
    EXPECT_EQ(lines[2], "    Copying B:FIRST.TXT    to D:\\FILES") << name;
    EXPECT_EQ(lines[3], "Syntax Error.") << name;
  }
}

// 123 characters make a tail of 127 bytes with its CR, all that the
// interpreter's program segment prefix keeps.
TEST_F(CopyTest, CommandsUpTo123CharactersRun) {
  // The padding takes 32 off the length for the fixed parts: 13 + 8 + 2 + 9. At 123 the count byte
  // is 126, the command with "/C " before it, and the count and CR bring the tail to 128 bytes.
  for (int length : {123, 124, 125}) {
    sim::Machine m = machine("A.TXT\r\n");
    // "Copy B:A.TXT " (13), "D:\FILES" (8), blanks and "/Y", " /V > NUL" (9)
    m.tail = " B: D:\\FILES" +
             std::string(static_cast<std::size_t>(length - 32), ' ') + "/Y";
    test::run(m);
    std::vector<std::string> lines = screen_lines(m);
    EXPECT_EQ(lines[2].substr(0, 32), "    Copying B:A.TXT        to D:");
    if (length <= 123) {
      EXPECT_EQ(m.exit_code, 0) << length;
      ASSERT_EQ(m.execs.size(), 1u) << length;
      EXPECT_EQ(m.execs[0].tail.size(), 128u) << length;
      EXPECT_EQ(m.execs[0].tail[0], 126) << length;
    } else {
      EXPECT_EQ(m.exit_code, 1) << length;
      EXPECT_TRUE(m.execs.empty()) << length;
      // This refusal comes after the progress line, unlike that of a bad name. At 124 the line is
      // 30 + 102 = 132 characters and takes two rows, which puts the error on the fifth.
      EXPECT_EQ(lines[4], "Syntax Error.") << length;
    }
  }
}

TEST_F(CopyTest, ARefusedStartFailsAfterTheMachineIsTakenBack) {
  for (u16 error : {u16{2}, u16{3}, u16{5}, u16{8}, u16{11}}) {
    sim::Machine m = machine("A.TXT\r\nB.TXT\r\n");
    // A nonzero result stands for a DOS error on starting the interpreter, not for an exit code of
    // the copy. The run must end at the first entry, with the program's memory back at its full
    // size.
    m.interpreter = [error](const std::string &, const std::vector<u8> &,
                            sim::Machine &) { return error; };
    u16 start = m.memory_paragraphs;
    test::run(m);
    EXPECT_EQ(m.exit_code, 1) << error;
    EXPECT_EQ(m.execs.size(), 1u) << error;
    EXPECT_EQ(m.memory_paragraphs, start) << error;
    EXPECT_EQ(screen_lines(m)[3], "Syntax Error.") << error;
  }
}

TEST_F(CopyTest, TheOutputGoesOnWhereTheInterpreterLeftTheCursor) {
  struct Row {
    const char *name;
    u8 row, column; // where the interpreter leaves the cursor, 0-based
    int next_row;   // the row of the second progress line, 1-based
  };
  // The progress line is 38 characters. From column 60 it would end at 98, past the 80 columns, so
  // it moves down to row 12; from column 20 it ends at 58 and stays on row 11.
  constexpr Row rows[] = {
      {"start of the next row", 3, 0, 4},
      {"mid-row, the line does not fit", 10, 60, 12},
      {"mid-row, the line fits", 10, 20, 11},
  };
  for (const Row &r : rows) {
    sim::Machine m = machine("A.TXT\r\nB.TXT\r\n");
    m.interpreter = [r](const std::string &, const std::vector<u8> &,
                        sim::Machine &pc) {
      pc.display.cursor_row[0] = r.row;
      pc.display.cursor_column[0] = r.column;
      return u16{0};
    };
    test::run(m);
    std::string line = test::row(m, r.next_row);
    EXPECT_NE(line.find("Copying B:B.TXT"), std::string::npos) << r.name;
  }
}

TEST_F(CopyTest, TheBottomLineScrollsTheWindowOnce) {
  sim::Machine m = machine("A.TXT\r\nB.TXT\r\n");
  int runs = 0;
  m.interpreter = [&runs](const std::string &, const std::vector<u8> &,
                          sim::Machine &pc) {
    // Only the first start moves the cursor to the bottom line and marks it; the second leaves
    // everything alone, so the scrolling seen at the end has one cause. A row is 160 bytes, which
    // makes 24 * 160 the first cell of row 25.
    if (runs++ == 0) {
      pc.display.cursor_row[0] = 24;
      pc.display.cursor_column[0] = 0;
      pc.display.colour_memory[24 * 160] = 'Z';
    }
    return u16{0};
  };
  test::run(m);
  std::vector<std::string> lines = screen_lines(m);
  // The window scrolled once for the bottom line; the second progress line
  // went onto row 24, and its line end and the blank line after the
  // diskette scrolled it up to row 22. What the interpreter left on the
  // bottom line stays.
  EXPECT_EQ(lines[21], "    Copying B:B.TXT        to D:\\FILES");
  // The two rows that are not empty are the second progress line and the Z. The first progress
  // line has scrolled off the top.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 23);
  EXPECT_EQ(lines[24], "Z");
}

TEST_F(CopyTest, MemoryRefusalsEndWithTheirDiagnostics) {
  struct Row {
    const char *name;
    int nth;
    u16 error;
    const char *message; // nullptr: the usage text
  };
  // The first resize shrinks the program before the interpreter starts, and the second grows it
  // back afterwards. Error 7 has its own message; 9 stands for the other codes, which share one.
  constexpr Row rows[] = {
      {"shrink, arena damaged", 1, 7, "DOS memory-arena error"},
      {"shrink, another error", 1, 9, "Far heap corrupt"},
      {"grow, arena damaged", 2, 7, "DOS memory-arena error"},
      {"grow, another error", 2, 9, "Far heap corrupt"},
  };
  for (const Row &r : rows) {
    sim::Machine m = machine("A.TXT\r\n");
    m.faults.push_back({"resize", r.nth, r.error});
    test::run(m);
    EXPECT_EQ(m.exit_code, 1) << r.name;
    std::vector<std::string> lines = screen_lines(m);
    EXPECT_EQ(lines[4], r.message) << r.name;
    EXPECT_EQ(lines[5], "Hit any key to return to system") << r.name;
    // Holds for a failed grow as well: the critical-error handling is given back even when the run
    // ends between the interpreter's return and the next entry.
    EXPECT_FALSE(m.critical_errors_taken) << r.name;
  }
}

TEST_F(CopyTest, MemoryTakenBackSmallerGoesOnWithTheLargestSize) {
  sim::Machine m = machine("A.TXT\r\nB.TXT\r\n");
  m.interpreter = [](const std::string &, const std::vector<u8> &,
                     sim::Machine &pc) {
    // With so little left free, the program cannot grow back to its old size. That is no failure:
    // the second entry still runs, and the program ends with less than 1000h paragraphs, which is
    // 64 KB.
    pc.free_paragraphs = 4; // a resident program took the rest
    return u16{0};
  };
  test::run(m);
  EXPECT_EQ(m.exit_code, 0);
  ASSERT_EQ(m.execs.size(), 2u);
  EXPECT_LT(m.memory_paragraphs, 0x1000);
}

} // namespace
