// Lines read from DOS text files: line ends, Ctrl-Z, NUL, devices and the
// failures of opening and reading.
#include <gtest/gtest.h>

#include "catalogue/line_input.h"
#include "harness.h"
#include "platform/sim/run/run.h"

namespace {

using test::raises_failure;
using test::str;
using test::text;

// The members stand in order of need: the machine's drive C: is dir's folder, and attached takes
// the machine.
struct LineInputTest : ::testing::Test {
  test::TempDir dir;
  sim::Machine m = test::machine_on(dir);
  sim::Attached attached{m};
  void SetUp() override {
    start_string_space();
    start_inputs(5);
  }
  // Some tests end with an input still open after a failed read. TearDown runs before the members
  // are destroyed, so the closes still find the machine attached.
  void TearDown() override { close_all_inputs(); }

  // Every line of a file with these bytes, then "|end" when at_end holds and
  // a further read fails.
  std::string lines_of(const std::string &bytes) {
    // Each call replaces T.TXT and uses number 2, which is closed again below so that the next row
    // can open it.
    dir.write("T.TXT", bytes);
    std::string got;
    Text name = text("T.TXT");
    if (raises_failure([&] { open_input(name, 2); }))
      return "open fails";
    while (!at_end(2)) {
      Text line = read_line(2);
      got += "[" + str(line) + "]";
    }
    bool read_fails = raises_failure([] { read_line(2); });
    close_input(2);
    return got + (read_fails ? "|end" : "|read past end");
  }
};

TEST_F(LineInputTest, LineEndsAndControlBytes) {
  struct Row {
    const char *name;
    std::string bytes;
    const char *lines;
  };
  // A CR ends a line and takes one LF right after it along; an LF anywhere else is text. So CR CR
  // LF gives two empty lines, and in CR LF LF the second LF opens the next line. The Ctrl-Z
  // literals are split because the hex escape would swallow the A or C that follows, and the NUL
  // row gives its length because the literal would otherwise end at the NUL.
  const Row rows[] = {
      {"empty", "", "|end"},
      {"ctrl-z first",
       "\x1A"
       "AB\r\n",
       "|end"},
      {"cr lf", "AB\r\nCD\r\n", "[AB][CD]|end"},
      {"no last line end", "AB\r\nCD", "[AB][CD]|end"},
      {"ctrl-z after line", "AB\r\n\x1A", "[AB]|end"},
      {"ctrl-z inside",
       "AB\x1A"
       "CD\r\n",
       "[AB]|end"},
      {"two empty lines", "\r\n\r\n", "[][]|end"},
      {"cr cr lf", "\r\r\n", "[][]|end"},
      {"lone cr", "AB\rCD\r\n", "[AB][CD]|end"},
      {"lf only", "AB\nCD\n", "[AB\nCD\n]|end"},
      {"lf cr", "AB\n\rCD\r\n", "[AB\n\rCD]|end"},
      {"cr lf lf", "AB\r\n\nCD\r\n", "[AB][\nCD]|end"},
      {"nul dropped", std::string("A\0B\r\n", 5), "[AB]|end"},
      {"tab and blanks kept", "\tA  \r\n", "[\tA  ]|end"},
      {"high bytes", "\x80\xFF\r\n", "[\x80\xFF]|end"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(lines_of(r.bytes), r.lines) << r.name;
}

TEST_F(LineInputTest, LinesRunOverManyBlocks) {
  std::string a(600, 'A'), b(1500, 'B');
  EXPECT_EQ(lines_of(a + "\r\n" + b), "[" + a + "][" + b + "]|end");
  // Files are read in blocks of 512 bytes: 511 X and the CR fill the first, so the LF that belongs
  // to the CR is the first byte of the second. Were it forgotten between blocks, the next line
  // would come out as LF and Y.
  std::string split = std::string(511, 'X') + "\r\nY";
  EXPECT_EQ(lines_of(split), "[" + std::string(511, 'X') + "][Y]|end");
}

TEST_F(LineInputTest, TheLongestLineIs32766Bytes) {
  std::string longest(line_limit, 'L');
  EXPECT_EQ(lines_of(longest + "\r\n"), "[" + longest + "]|end");
}

TEST_F(LineInputTest, ALineTooLongFails) {
  dir.write("T.TXT", std::string(line_limit + 1, 'L'));
  Text name = text("T.TXT");
  open_input(name, 2);
  EXPECT_TRUE(raises_failure([] { read_line(2); }));
}

// The bytes read count, the NULs that are dropped too: a line of the limit's
// bytes, NULs among them, is read; one byte more fails. So does a line from
// DOSBox's NUL, which hands out NULs without end.
TEST_F(LineInputTest, EveryByteReadCountsAgainstTheLimit) {
  // A, the limit less two NULs, and B make exactly the limit's bytes, though only two of them
  // reach the line.
  std::string nuls(line_limit - 2, '\0');
  EXPECT_EQ(lines_of("A" + nuls + "B\r\n"), "[AB]|end");
  // One NUL more makes limit + 1 bytes. The count of 4 keeps the literal from ending at its
  // leading NUL.
  dir.write("T.TXT", "A" + nuls + std::string("\0B\r\n", 4));
  Text name = text("T.TXT");
  open_input(name, 2);
  EXPECT_TRUE(raises_failure([] { read_line(2); }));
  close_input(2);
  Text nul = text("NUL");
  open_input(nul, 1);
  EXPECT_TRUE(raises_failure([] { read_line(1); }));
}

TEST_F(LineInputTest, TheNullDeviceIsAtItsEndAtOnce) {
  m.flavour = sim::Flavour::ms_dos; // DOSBox's NUL gives zero bytes forever
  Text name = text("NUL");
  open_input(name, 2);
  EXPECT_TRUE(at_end(2));
  EXPECT_TRUE(raises_failure([] { read_line(2); }));
}

TEST_F(LineInputTest, OpeningFailsForBadNamesNumbersAndMissingFiles) {
  dir.write("A.LST", "X\r\n");
  std::filesystem::create_directory(dir.path / "SUB");
  struct Row {
    const char *name;
    int number;
  };
  const Row rows[] = {{"", 2},      {"MISSING.LST", 2}, {"NODIR\\A.LST", 2},
                      {"SUB", 2},   {"SCRN:", 2},       {"X+Y.LST", 2},
                      {"A.LST", 0}, {"A.LST", 3},       {"A.LST", 256}};
  // Numbers 0, 3 and 256 are tried with a file that exists, so only the number can be what fails;
  // the other rows use the good number 2.
  for (const Row &r : rows) {
    Text name = text(r.name);
    EXPECT_TRUE(raises_failure([&] { open_input(name, r.number); }))
        << r.name << " as " << r.number;
  }
  Text name = text("a.lst");
  open_input(name, 2);
  // A number in use cannot be opened again, but the same file can be open under both numbers. Each
  // has its own position, so both reads below give the first line.
  EXPECT_TRUE(raises_failure([&] { open_input(name, 2); }));
  open_input(name, 1);
  EXPECT_EQ(str(read_line(1)), "X");
  EXPECT_EQ(str(read_line(2)), "X");
}

TEST_F(LineInputTest, AnInputOpensAgainAfterItWasClosed) {
  dir.write("A.LST", "A\r\n");
  dir.write("B.LST", "B\r\n");
  Text a = text("A.LST"), b = text("B.LST");
  open_input(a, 2);
  close_input(2);
  // A second close of the same number must pass quietly.
  close_input(2);
  open_input(b, 2);
  EXPECT_EQ(str(read_line(2)), "B");
  // Number 1 was never opened in this test, so both operations must fail on it.
  EXPECT_TRUE(raises_failure([] { read_line(1); }));
  EXPECT_TRUE(raises_failure([] { at_end(1); }));
}

TEST_F(LineInputTest, OpeningNeedsDos3) {
  dir.write("A.LST", "A\r\n");
  start_inputs(2);
  Text a = text("A.LST");
  EXPECT_TRUE(raises_failure([&] { open_input(a, 2); }));
}

TEST_F(LineInputTest, RefusedReadsAndCriticalErrorsFail) {
  dir.write("A.LST", "A\r\nB\r\n");
  // The open below must succeed: the first read happens only when at_end needs a byte.
  m.faults.push_back({"read", 1, dos_error_critical});
  Text a = text("A.LST");
  open_input(a, 2);
  EXPECT_TRUE(raises_failure([] { at_end(2); }));
  // The machine counts the calls made before the fault was added too: the open of number 2 was the
  // first, so this one is the second.
  m.faults.push_back({"open", 2, dos_error_critical});
  EXPECT_TRUE(raises_failure([&] { open_input(a, 1); }));
}

} // namespace
