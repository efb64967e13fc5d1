// Console output: the screen model, its control codes, and the redirected
// byte stream.
#include <gtest/gtest.h>

#include "console/console.h"
#include "harness.h"
#include "platform/sim/run/run.h"

namespace {

using test::attribute;
using test::row;
using test::text;

// Runs the console code on a simulated machine and judges it by the state it leaves there: display
// cells, cursor, border, video mode, bell count and redirected bytes. The fixture attaches the
// machine and starts the string space. A test then puts any display settings it needs in place
// before start(), which sets the mode and width, starts the console and clears the screen.
// Table-driven tests call start() again when each row needs an empty screen.
struct ConsoleTest : ::testing::Test {
  test::TempDir dir;
  sim::Machine m = test::machine_on(dir);
  sim::Attached attached{m};
  void SetUp() override { start_string_space(); }
  // The width follows the mode, since the console needs both: modes 0 and 1 get 40 columns, and
  // other modes, 7 among them, get 80.
  void start(u8 mode = 3) {
    m.display.mode = mode;
    m.display.columns = mode <= 1 ? 40 : 80;
    start_console();
    clear_screen();
  }
  void write(const std::string &s) { write_line(text(s)); }
  // The display keeps page 0's cursor 0-based; adding 1 matches the row and column numbers that
  // cell() and row() take.
  std::pair<int, int> cursor() const {
    return {m.display.cursor_row[0] + 1, m.display.cursor_column[0] + 1};
  }
};

TEST_F(ConsoleTest, TheClearBlanksAFullColouredScreen) {
  // Each cell is a character byte and then an attribute byte, so i steps by 2. Filling the screen
  // first shows that the clear resets both halves: 0x0720 is a blank under attribute 07h.
  for (size_t i = 0; i < 80 * 25 * 2; i += 2) {
    m.display.colour_memory[i] = 'X';
    m.display.colour_memory[i + 1] = 0x4E;
  }
  start();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(m.display.cell(r, c), 0x0720) << r << "," << c;
    }
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(m.display.cursor_type, 0x2707);
}

TEST_F(ConsoleTest, LinesWrapPastTheRightEdgeOnly) {
  start();
  // Exactly 80 characters fill row 1, and the line end then moves to row 2 without leaving an
  // empty row. The 81st B wraps onto row 3, so C lands on row 4.
  write(std::string(80, 'A'));
  write(std::string(81, 'B'));
  write("C");
  EXPECT_EQ(row(m, 1), std::string(80, 'A'));
  EXPECT_EQ(row(m, 2), std::string(80, 'B'));
  EXPECT_EQ(row(m, 3), "B" + std::string(79, ' '));
  EXPECT_EQ(row(m, 4).substr(0, 1), "C");
  EXPECT_EQ(cursor(), std::make_pair(5, 1));
}

TEST_F(ConsoleTest, ControlCodesMoveTheOutputPosition) {
  struct Row {
    const char *name;
    std::string line;
    std::vector<std::string> rows; // rows 1.. after the write, cut
  };
  // Tab stops are 8 columns apart: B goes to column 9, and two more tabs pass 17 to reach 25. Some
  // literals are split because a B or C straight after a hex escape would be read as another of
  // its digits.
  const Row rows[] = {
      {"tab stops", "A\tB\t\tC", {"A       B               C"}},
      {"cr and lf go to the next row", "AB\rCD\nEF", {"AB", "CD", "EF"}},
      {"nul is glyph 0", std::string("A\0B", 3), {std::string("A\0B", 3)}},
      {"home", "ABC\x0BX", {"XBC"}},
      {"form feed clears", "ABC\x0CX", {"X"}},
      {"right",
       "A\x1C\x1C"
       "B",
       {"A  B"}},
      {"left", "AB\x1DX", {"AX"}},
      {"up from row 1 does nothing",
       "A\x1E"
       "B",
       {"AB"}},
      {"down then up",
       "A\x1F"
       "B\x1E"
       "C",
       {"A C", " B"}},
      {"left from column 1 of row 2", "\n\x1DX", {std::string(79, ' ') + "X"}},
      {"other codes are glyphs", "\x01\x1B\x7F", {"\x01\x1B\x7F"}},
  };
  for (const Row &r : rows) {
    start();
    write(r.line);
    for (size_t i = 0; i < r.rows.size(); ++i) {
      std::string got = row(m, static_cast<int>(i) + 1);
      // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole string is
      // erased.
      got.erase(got.find_last_not_of(' ') + 1);
      EXPECT_EQ(got, r.rows[i]) << r.name << ", row " << i + 1;
    }
  }
}

// A bell takes no cell; the machine counts every one, however many a run
// sounds (a terminal beeps when the count moves).
TEST_F(ConsoleTest, TheBellGoesThroughDos) {
  struct Case {
    std::string line;
    unsigned bells;
    std::string row_start;
  };
  // The runs of 255, 256 and 300 lie on both sides of what one byte can count, so a count kept in
  // 8 bits would fail here.
  const Case cases[] = {
      {"A\aB", 1, "AB "},
      {std::string(255, '\a') + "C", 255, "C "},
      {std::string(256, '\a'), 256, " "},
      {std::string(300, '\a') + "D", 300, "D "},
  };
  for (const Case &c : cases) {
    m.bells = 0;
    start();
    write(c.line);
    EXPECT_EQ(m.bells, c.bells) << c.bells << " bells";
    EXPECT_EQ(row(m, 1).substr(0, c.row_start.size()), c.row_start);
  }
}

TEST_F(ConsoleTest, TheTextWindowScrollsAndTheBottomLineStays) {
  start();
  for (int i = 1; i <= 30; ++i)
    write("LINE " + std::to_string(i));
  // The line end after a line on row 24 scrolls at once, so row 24 is
  // always the empty row that the next line goes into.
  EXPECT_EQ(row(m, 1).substr(0, 7), "LINE 8 ");
  EXPECT_EQ(row(m, 23).substr(0, 7), "LINE 30");
  EXPECT_EQ(row(m, 24), std::string(80, ' '));
  EXPECT_EQ(row(m, 25), std::string(80, ' '));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, ControlMovesKeepOffTheBottomLine) {
  start();
  // 23 blank lines bring the output to row 24. The two downs must stay there, so B lands beside A,
  // and the line end scrolls both up to row 23.
  for (int i = 1; i < 24; ++i)
    write_blank_line();
  write("A\x1F\x1F"
        "B"
        "\x1C");
  EXPECT_EQ(row(m, 23).substr(0, 2), "AB");
  EXPECT_EQ(row(m, 25), std::string(80, ' '));
}

TEST_F(ConsoleTest, FortyColumnsWrapAtForty) {
  start(1);
  write(std::string(52, 'P'));
  write("<ESC> Quits.");
  EXPECT_EQ(row(m, 2).substr(0, 13), std::string(12, 'P') + " ");
  EXPECT_EQ(row(m, 3).substr(0, 12), "<ESC> Quits.");
}

TEST_F(ConsoleTest, ColoursMakeTheAttributeAndFailOutOfRange) {
  start();
  struct Row {
    int foreground, background, attribute;
  };
  // Foreground bit 4 becomes attribute bit 7, and only the low three bits of the background count:
  // 31 on 15 gives FFh, 16 on 8 gives 80h.
  constexpr Row rows[] = {
      {14, 0, 0x0E}, {15, 0, 0x0F}, {7, 0, 0x07}, {31, 15, 0xFF}, {16, 8, 0x80},
  };
  int r = 1;
  for (const Row &c : rows) {
    set_colours(c.foreground, c.background);
    write("X");
    EXPECT_EQ(attribute(m, r++, 1), c.attribute);
  }
  EXPECT_TRUE(test::raises_failure([] { set_colours(32, 0); }));
  EXPECT_TRUE(test::raises_failure([] { set_colours(0, 16); }));
}

TEST_F(ConsoleTest, TheBorderIsSetOnlyOnCgaTypeDisplays) {
  for (Adapter a : {Adapter::cga, Adapter::ega_mono, Adapter::mda}) {
    m.display.adapter = a;
    // 0x33 is a value neither colour call would set, so a border left alone can be told from one
    // that was written.
    m.display.border = 0x33;
    start(a == Adapter::mda ? 7 : 3);
    set_colours(7, 8);
    EXPECT_EQ(m.display.border, 0x10);
    set_colours(7, 0);
    EXPECT_EQ(m.display.border, 0);
  }
  for (Adapter a : {Adapter::ega, Adapter::vga}) {
    m.display.adapter = a;
    m.display.border = 0x33;
    start();
    set_colours(7, 0);
    EXPECT_EQ(m.display.border, 0x33);
  }
}

TEST_F(ConsoleTest, AnUnusableModeIsReplacedByTheMatchingTextMode) {
  // The fields are set by hand because start() would give mode 13h 80 columns. The width picks the
  // replacement: 40 gives mode 1, 80 gives mode 3.
  m.display.mode = 0x13;
  m.display.columns = 40;
  start_console();
  clear_screen();
  EXPECT_EQ(m.display.mode, 1);
  m.display.mode = 0x12;
  m.display.columns = 80;
  start_console();
  clear_screen();
  EXPECT_EQ(m.display.mode, 3);
}

TEST_F(ConsoleTest, RedirectedLinesAreBytesWithCrLf) {
  m.stdout_.kind = sim::Stream::file;
  start();
  // The length is passed because of the embedded NUL, which is dropped from the stream. CR and LF
  // each become a CR LF pair, while tab and 1Bh pass through unchanged.
  write(std::string("A\0B\rC\nD\t\x1B", 9));
  write_blank_line();
  set_colours(14, 0);
  write("E");
  EXPECT_EQ(std::string(m.stdout_.bytes.begin(), m.stdout_.bytes.end()),
            "AB\r\nC\r\nD\t\x1B\r\n\r\nE\r\n");
  EXPECT_EQ(row(m, 1), std::string(80, ' '));
}

TEST_F(ConsoleTest, TheEndOfTheRunGivesTheCursorBack) {
  struct Row {
    u16 start_type;
    u8 mode;
    u16 end_type;
  };
  constexpr Row rows[] = {
      {0x0607, 3, 0x0607}, {0x2000, 3, 0x0707}, {0x0F0E, 7, 0x0C0C}};
  for (const Row &r : rows) {
    // The shape is set before start(), so that it is the one the console finds. Only the first row
    // gets its own shape back; the others end with 0707h in mode 3 and 0C0Ch in mode 7.
    m.display.cursor_type = r.start_type;
    m.display.adapter = r.mode == 7 ? Adapter::mda : Adapter::vga;
    start(r.mode);
    write("X");
    give_back_cursor();
    EXPECT_EQ(m.display.cursor_type, r.end_type);
    EXPECT_EQ(cursor(), std::make_pair(2, 1));
  }
}

// Found by fuzz_console. The output position past the right edge is column
// C + 1, and 1Dh moves one column left from there, to column C: the X
// belongs in column 80, over the last A (it once stepped back to column C
// and then one further).
TEST(ConsoleEdges, ALeftPastTheRightEdgeIsOneColumn) {
  test::TempDir dir;
  sim::Machine m = test::machine_on(dir);
  start_string_space();
  sim::Attached attached(m);
  start_console();
  clear_screen();
  write_line(test::text(std::string(80, 'A') + "\x1DX"));
  EXPECT_EQ(test::row(m, 1), std::string(79, 'A') + "X");
}

} // namespace
