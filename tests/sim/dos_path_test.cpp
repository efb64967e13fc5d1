// The one DOS path resolver: a path as DOS makes it whole, or the error
// DOSBox gives for it.
#include <gtest/gtest.h>

#include "platform/sim/dos/dos_path.h"

namespace {

TEST(DosPath, MakesAPathWholeAsDosboxDoes) {
  struct Row {
    const char *path;
    sim::Flavour flavour;
    u16 error;
    const char *whole; // when error is 0
  };
  const Row rows[] = {
      {"C:\\SETS\\DISK1.LST", sim::Flavour::dosbox, 0, "C:\\SETS\\DISK1.LST"},
      {"disk1.lst", sim::Flavour::dosbox, 0, "D:\\FILES\\DISK1.LST"},
      {"\\x", sim::Flavour::dosbox, 0, "D:\\X"},
      {"c:x", sim::Flavour::dosbox, 0, "C:\\X"}, // C:'s current directory: root
      {"D:..\\A.TXT", sim::Flavour::dosbox, 0, "D:\\A.TXT"},
      {"D:\\FILES\\OLD\\...\\A.TXT", sim::Flavour::dosbox, 0, "D:\\A.TXT"},
      {"D:\\..\\..\\A.TXT", sim::Flavour::dosbox, 0, "D:\\A.TXT"},
      {"D:\\.\\A.TXT", sim::Flavour::dosbox, 0, "D:\\A.TXT"},
      {"C:/SETS/A.TXT", sim::Flavour::dosbox, 0, "C:\\SETS\\A.TXT"},
      {"C:\\ABCDEFGHIJ.LSTX", sim::Flavour::dosbox, 0, "C:\\ABCDEFGH.LST"},
      {"C:\\FOO.", sim::Flavour::dosbox, 0, "C:\\FOO"},
      // Code page 437: e acute (82h) has its capital (90h), a acute none.
      {"C:\\caf\x82\\\xA0.txt", sim::Flavour::dosbox, 0,
       "C:\\CAF\x90\\\xA0.TXT"},
      {"C:\\*.TXT", sim::Flavour::dosbox, 0, "C:\\*.TXT"},
      {"C:\\DISK 1.LST", sim::Flavour::dosbox, 0, "C:\\DISK1.LST"},
      {"C:\\DISK 1.LST", sim::Flavour::ms_dos, 0, "C:\\DISK 1.LST"},
      {"C:\\", sim::Flavour::dosbox, 0, "C:\\"},
      {"C:\\A.B.C", sim::Flavour::dosbox, 2, nullptr},
      {"C:\\A.B.C\\X", sim::Flavour::dosbox, 3, nullptr},
      {"C:\\A|B", sim::Flavour::dosbox, 3, nullptr},
      {"C:\\ \\X", sim::Flavour::dosbox, 0, "C:\\X"}, // blanks go first
      {"C:\\A\\.. \\X", sim::Flavour::dosbox, 0, "C:\\X"},
      {"Q:\\A.TXT", sim::Flavour::dosbox, 15, nullptr},
      {"Z:\\COMMAND.COM", sim::Flavour::dosbox, 0, "Z:\\COMMAND.COM"},
  };
  sim::Machine m;
  m.drives = {{'C', "/nonexistent/c"}, {'D', "/nonexistent/d"}};
  m.current_drive = 3;
  m.current_dir[3] = "FILES";
  for (const Row &r : rows) {
    m.flavour = r.flavour;
    sim::DosPath p;
    EXPECT_EQ(sim::resolve_path(m, r.path, &p), r.error) << r.path;
    if (r.whole) {
      EXPECT_EQ(p.text(), r.whole) << r.path;
    }
  }
}

// DOSBox refuses a path of 80 characters or more after the drive, as it is
// typed and as it is made whole.
TEST(DosPath, APathOfEightyCharactersIsRefused) {
  sim::Machine m;
  m.drives = {{'C', "/nonexistent/c"}};
  std::string eight_names; // 72 characters
  for (int i = 0; i < 8; ++i)
    eight_names += "\\ABCDEFGH";
  struct Row {
    std::string current_dir, path;
    u16 error;
  };
  const Row rows[] = {
      {"", "C:" + eight_names + "\\ABCDEF", 0},  // 79
      {"", "C:" + eight_names + "\\ABCDEFG", 3}, // 80
      {"", "C:\\" + std::string(79, 'A'), 3},    // typed, before the cut
      {eight_names.substr(1), "ABCDEF", 0},      // made whole: 79
      {eight_names.substr(1), "ABCDEFG", 3},     // made whole: 80
  };
  for (const Row &r : rows) {
    m.current_dir[2] = r.current_dir;
    sim::DosPath p;
    EXPECT_EQ(sim::resolve_path(m, r.path, &p), r.error) << r.path;
  }
}

} // namespace
