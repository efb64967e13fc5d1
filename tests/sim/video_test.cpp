// The BIOS video services' own rules, and display writes that leave the
// display memory.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

struct Video : ::testing::Test {
  sim::Machine m;
  void SetUp() override { sim::attach(m); }
  void TearDown() override { sim::detach(); }

  // Row r (0-based) of page 0 gets its letter in every column, attribute r.
  void letter_rows(int rows) {
    for (int r = 0; r < rows; ++r) {
      std::string line(80, static_cast<char>('A' + r));
      write_display_cells(0xB800, static_cast<u16>(r * 160),
                          reinterpret_cast<const u8 *>(line.data()), 80,
                          static_cast<u8>(r), false);
    }
  }
  char at(int row, int col) const {
    return static_cast<char>(m.display.cell(row + 1, col + 1) & 0xFF);
  }
  u8 attr(int row, int col) const {
    return static_cast<u8>(m.display.cell(row + 1, col + 1) >> 8);
  }
};

TEST_F(Video, ScrollUpMovesTheWindowAndBlanksWhatComesIn) {
  struct Row {
    const char *what;
    u8 lines, top, left, bottom, right;
    const char *column_5; // rows 0-5 at column 5 afterwards
    const char *column_40;
  };
  const Row rows[] = {
      {"one line", 1, 0, 0, 2, 79, "BC DEF", "BC DEF"},
      {"two lines", 2, 1, 0, 4, 79, "ADE  F", "ADE  F"},
      {"line count 0 blanks the window", 0, 0, 0, 2, 79, "   DEF", "   DEF"},
      {"more lines than rows blanks it", 9, 0, 0, 2, 79, "   DEF", "   DEF"},
      {"only the window's columns move", 1, 0, 0, 2, 10, "BC DEF", "ABCDEF"},
      {"right edge past the screen is clamped", 1, 0, 30, 1, 200, "ABCDEF",
       "B CDEF"},
      {"an empty window does nothing", 1, 3, 0, 2, 79, "ABCDEF", "ABCDEF"},
  };
  for (const Row &r : rows) {
    letter_rows(6);
    bios_scroll_up(r.lines, 0x1E, r.top, r.left, r.bottom, r.right);
    std::string col5, col40;
    for (int row = 0; row < 6; ++row) {
      col5 += at(row, 5);
      col40 += at(row, 40);
    }
    EXPECT_EQ(col5, r.column_5) << r.what;
    EXPECT_EQ(col40, r.column_40) << r.what;
  }
  letter_rows(3);
  bios_scroll_up(1, 0x1E, 0, 0, 2, 79);
  EXPECT_EQ(attr(0, 0), 1); // moved cells keep their attribute
  EXPECT_EQ(attr(2, 0), 0x1E);
}

TEST_F(Video, WriteCharAttrRunsOnIntoTheNextRowOfItsPage) {
  bios_set_cursor_position(1, 0, 78);
  bios_write_char_attr(1, 'X', 0x4F, 4);
  bios_select_page(1);
  EXPECT_EQ(m.display.page_offset(), 0x1000);
  EXPECT_EQ(m.display.row_text(1).substr(76), "  XX");
  EXPECT_EQ(m.display.row_text(2).substr(0, 3), "XX ");
  EXPECT_EQ(m.display.cell(2, 1), 'X' | 0x4F << 8);
  EXPECT_EQ(m.display.cursor_column[1], 78); // the cursor stays
  bios_select_page(0);
  EXPECT_EQ(m.display.row_text(1), std::string(80, ' '));
}

TEST_F(Video, SettingAModeBlanksTheMemoryAndHomesTheCursors) {
  letter_rows(2);
  bios_set_cursor_position(0, 10, 20);
  bios_set_cursor_type(0x2707);
  bios_set_mode(1);
  EXPECT_EQ(m.display.columns, 40);
  EXPECT_EQ(m.display.cell(1, 1), ' ' | 0x07 << 8);
  EXPECT_EQ(m.display.cursor_row[0], 0);
  EXPECT_EQ(m.display.cursor_type, 0x0607);
  EXPECT_EQ(m.display.page_size(), 0x800);
  bios_set_mode(0x13);
  EXPECT_EQ(m.display.colour_memory[0], 0);
}

TEST(DisplayWrites, OutsideTheMemoryStopTheRunLoudly) {
  struct Row {
    u16 segment, offset, count;
    bool fits;
  };
  constexpr Row rows[] = {
      {0xB800, 0x7FFE, 1, true},  {0xB800, 0x7FFE, 2, false},
      {0xB000, 0x7FFE, 1, true},  {0xB000, 0x8000, 1, false},
      {0xA000, 0x0000, 1, false}, {0xB800, 0x0001, 1, false},
  };
  static Row row;
  for (const Row &r : rows) {
    row = r;
    sim::Machine m;
    sim::run(m, [] {
      u8 c = 'X';
      write_display_cells(row.segment, row.offset, &c, row.count, 7, false);
      dos_exit(0);
    });
    EXPECT_EQ(*m.exit_code, r.fits ? 0 : 255) << r.segment << ":" << r.offset;
    EXPECT_EQ(m.misuse.empty(), r.fits) << r.segment << ":" << r.offset;
  }
}

} // namespace
