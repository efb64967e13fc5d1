// The judge of the scenarios: expect/ must be matched exactly, so each way
// in which results can stray from it is one fault, and the screen files
// tell every cell apart.
#include <functional>

#include <gtest/gtest.h>

#include "expect.h"
#include "support/drive_tree.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A dump of a 3 x 2 screen: mode 3, page 0, the cursor on row 2, column 3,
// type 0607h; the cells "AB " / "\0 \xFF" in 07h but B in 1Eh.
std::string dump() {
  std::string d = "QSCR";
  for (int b : {3, 3, 2, 0, 1, 2, 0x07, 0x06})
    d += static_cast<char>(b);
  const char cells[] = {'A',  0x07, 'B', 0x1E, ' ',    0x07,
                        0x00, 0x07, ' ', 0x07, '\xFF', 0x07};
  return d + std::string(cells, sizeof cells);
}

TEST(Expect, TheScreenFilesTellEveryCellApart) {
  // 00h and FFh shown as glyphs of their own, so that neither passes for
  // a blank; trailing blanks cut.
  EXPECT_EQ(scenario::screen_text_of(dump()), "AB\n\u2400 \u00A0\n");
  EXPECT_EQ(scenario::screen_state_of(dump()),
            "mode 03h, 3 columns, 2 rows, page 0\n"
            "cursor at row 2, column 3, type 0607h\n"
            "row 1: 07h x1, 1Eh x1, 07h x1\n"
            "row 2: 07h x3\n");
  EXPECT_EQ(scenario::screen_text_of("QSCR"), "(not a screen dump)\n");
}

struct Case {
  const char *name;
  std::function<void(const fs::path &out, const fs::path &expect)> change;
  const char *fault; // the first fault, or "" for none
};

TEST(Expect, EachWayOfStrayingFromExpectIsAFault) {
  const Case cases[] = {
      {"the results as expected", [](auto &, auto &) {}, ""},
      {"the test interpreter's memory record is left out",
       [](auto &out, auto &) {
         test::write_file(out / "drives/c/TESTCMD.MEM", "600 free");
       },
       ""},
      {"a stray file",
       [](auto &out, auto &) { test::write_file(out / "drives/d/X.TXT", ""); },
       "drives: stray d/X.TXT"},
      {"a stray empty folder",
       [](auto &out, auto &) { fs::create_directories(out / "drives/d/NEW"); },
       "drives: stray d/NEW/"},
      {"a file of the scenario lost",
       [](auto &out, auto &) { fs::remove(out / "drives/c/QUILDO.CFG"); },
       "drives: missing c/QUILDO.CFG"},
      {"a file of the scenario changed",
       [](auto &out, auto &) {
         test::write_file(out / "drives/c/QUILDO.CFG", "CHANGED");
       },
       "drives: c/QUILDO.CFG holds other bytes"},
      {"a written file with other bytes",
       [](auto &out, auto &) {
         test::write_file(out / "drives/d/FILES/A.TXT", "a");
       },
       "drives: d/FILES/A.TXT holds other bytes"},
      {"another exit code",
       [](auto &out, auto &) { test::write_file(out / "exit.txt", "1\n"); },
       "exit code 1, expected 0"},
      {"standard output where none was expected",
       [](auto &out, auto &) { test::write_file(out / "stdout.bin", ""); },
       "a standard output file not expected"},
      {"no standard output where some was expected",
       [](auto &, auto &expect) {
         test::write_file(expect / "stdout.bin", "A\r\n");
       },
       "no standard output file"},
      {"the cursor elsewhere",
       [](auto &out, auto &) {
         std::string d = dump();
         d[9] = 1;
         test::write_file(out / "screen.dmp", d);
       },
       "screen-state.txt differs:"},
      {"a colour changed",
       [](auto &out, auto &) {
         std::string d = dump();
         d[15] = 0x07;
         test::write_file(out / "screen.dmp", d);
       },
       "screen-state.txt differs:"},
      {"a character changed",
       [](auto &out, auto &) {
         std::string d = dump();
         d[12] = 'Z';
         test::write_file(out / "screen.dmp", d);
       },
       "screen.txt differs:"},
      {"a file in expect/ that no result matches",
       [](auto &, auto &expect) { test::write_file(expect / "notes.txt", ""); },
       "expect/notes.txt: not a result file"},
      {"expect/ without its screen",
       [](auto &, auto &expect) { fs::remove(expect / "screen.txt"); },
       "no expect/screen.txt"},
  };
  for (const Case &c : cases) {
    test::TempDir root("expect");
    fs::path dir = root.path / "scenario", out = root.path / "out";
    scenario::Scenario s;
    s.drives = {{'c', dir / "c"}};
    test::write_file(dir / "c/QUILDO.CFG", "DISK1.LST\r\n");
    test::write_file(dir / "expect/exit.txt", "0\n");
    test::write_file(dir / "expect/screen.txt",
                     scenario::screen_text_of(dump()));
    test::write_file(dir / "expect/screen-state.txt",
                     scenario::screen_state_of(dump()));
    test::write_file(dir / "expect/drives/d/FILES/A.TXT", "A");
    test::write_file(out / "exit.txt", "0\n");
    test::write_file(out / "screen.dmp", dump());
    test::write_file(out / "drives/c/QUILDO.CFG", "DISK1.LST\r\n");
    test::write_file(out / "drives/d/FILES/A.TXT", "A");
    c.change(out, dir / "expect");
    std::vector<std::string> faults = scenario::check_expect(dir, s, out);
    std::string first = faults.empty() ? "" : faults.front();
    EXPECT_EQ(first, c.fault) << c.name;
  }
}

} // namespace
