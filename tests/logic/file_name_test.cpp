// The full path that a name in QUILDO.CFG becomes, by DOS's name rules.
#include <gtest/gtest.h>

#include "catalogue/file_name.h"
#include "harness.h"
#include "platform/sim/run/run.h"
#include "support/character_rules.h"

namespace {

using test::raises_failure;
using test::text;

struct FileNameTest : ::testing::Test {
  test::TempDir dir;
  sim::Machine m = test::machine_on(dir);
  sim::Attached attached{m};
  void SetUp() override {
    start_string_space();
    m.current_dir[2] = "SETS\\OLD";
    m.current_dir[3] = "";
    m.drives['D'] = dir.path;
  }
  std::string path_of(const std::string &name) {
    static char path[full_path_limit + 1];
    path[0] = 0;
    Text t = text(name);
    if (raises_failure([&] { full_path_of(t, path); }))
      return "fails";
    return path;
  }
};

TEST_F(FileNameTest, NamesBecomeFullPaths) {
  struct Row {
    const char *name;
    const char *path;
  };
  const Row rows[] = {
      {"DISK1.LST", "C:\\SETS\\OLD\\DISK1.LST"},
      {"disk1.lst  ", "C:\\SETS\\OLD\\DISK1.LST"},
      {"d:disk1.lst", "D:\\DISK1.LST"},
      {"C:\\SETS\\DISK1.LST", "C:\\SETS\\DISK1.LST"},
      {"\\DISK1.LST", "C:\\DISK1.LST"},
      {"/A/B.C", "C:/A/B.C"},
      {"..\\DISK1.LST", "C:\\SETS\\DISK1.LST"},
      {"..\\..\\X", "C:\\X"},
      {".\\X.Y", "C:\\SETS\\OLD\\X.Y"},
      {"C:\\A\\.\\B\\..\\C", "C:\\A\\C"},
      {"C:\\A\\..", "C:\\"},
      {"C:\\A\\.", "C:\\A\\"},
      {"ABCDEFGHIJK", "C:\\SETS\\OLD\\ABCDEFGH.IJK"},
      {"ABCDEFGH.LSTX", "C:\\SETS\\OLD\\ABCDEFGH.LST"},
      {"MY FILE.TXT", "C:\\SETS\\OLD\\MY FILE.TXT"},
      {"\x80\xFF.X", "C:\\SETS\\OLD\\\x80\xFF.X"},
      {"C:", "C:\\SETS\\OLD\\"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(path_of(r.name), r.path) << r.name;
}

TEST_F(FileNameTest, BrokenNamesFail) {
  const char *names[] = {
      "ABCDEFGHI.LST", "X+Y.LST",   "*.LST", "A?.LST", "A.B.C",
      "...",           ".X",        "..X",   "A\tB",   "A:B",
      "A;B",           "A<B",       "A>B",   "A|B",    "A[B]",
      "A=B",           "A,B",       "\"A\"", "C:\\..", "\\A\\..\\..\\B",
      "..\\..\\..\\X", "A.LST\x01", "A.LS.",
  };
  for (const char *name : names)
    EXPECT_EQ(path_of(name), "fails") << name;
}

// Every byte in the middle of a component: refused by the name rules, or
// taken with a-z made A-Z and every other byte as it is. The dot and the
// two separators have rules of their own.
TEST_F(FileNameTest, EachByteOfANameIsTakenOrRefused) {
  for (int b = 0; b < 256; ++b) {
    if (b == '.' || b == '\\' || b == '/')
      continue;
    std::string name = "D:\\AB" + std::string(1, static_cast<char>(b)) + "C.X";
    int shown = b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b;
    std::string want =
        test::refused_in_a_name(static_cast<u8>(b))
            ? "fails"
            : "D:\\AB" + std::string(1, static_cast<char>(shown)) + "C.X";
    EXPECT_EQ(path_of(name), want) << "byte " << b;
  }
}

TEST_F(FileNameTest, AnInvalidDriveFailsOnlyWhereItsDirectoryIsNeeded) {
  EXPECT_EQ(path_of("Q:DISK1.LST"), "fails");
  EXPECT_EQ(path_of("Q:\\DISK1.LST"), "Q:\\DISK1.LST");
}

TEST_F(FileNameTest, AFullPathStopsAt129Characters) {
  std::string dirs;
  while (dirs.size() < 117)
    dirs += "\\ABCDEFGH";
  // 2 + 117 + 10 = 129 characters
  std::string name = "C:" + dirs.substr(0, 117) + "\\ABCDE.LST";
  ASSERT_EQ(name.size(), 129u);
  EXPECT_EQ(path_of(name), name);
  EXPECT_EQ(path_of("C:" + dirs.substr(0, 117) + "\\ABCDEF.LST"), "fails");
}

TEST_F(FileNameTest, TheNineDeviceNamesAreKnown) {
  const char *devices[] = {"KYBD:", "scrn:", "CONS:X", "COM1:", "COM2:",
                           "LPT1:", "LPT2:", "LPT3:",  "PIPE:"};
  for (const char *d : devices)
    EXPECT_TRUE(unreadable_device_name(text(d))) << d;
  for (const char *d : {"NUL", "CON:", "COM3:", "COM4:", "LPT1", "AUX:"})
    EXPECT_FALSE(unreadable_device_name(text(d))) << d;
}

// Found by fuzz_file_name. Only the finished full path must keep to 129
// characters; a name whose ".." components take back what it built before
// them names the file at the end (it was once refused when the path built
// so far passed 260 characters).
TEST(FileNameRuns, OnlyTheFinishedPathMustFit) {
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
  EXPECT_EQ(test::screen_lines(m)[0].substr(0, 7), "Insert ");
}

} // namespace
