// The drives from the QUILDO_DRIVE_x variables, C:'s current directory from
// the shell's, and the command lines whose drives cannot be used.
#include <fstream>
#include <gtest/gtest.h>

#include "native/drives/drive_mapping.h"

namespace fs = std::filesystem;

namespace {

// b/, c/sets/old/, c/Long Name/deep/ and a plain file, below a fresh root.
struct Folders {
  fs::path root = fs::temp_directory_path() /
                  ("quildo-drives-" + std::to_string(::getpid()));
  Folders() {
    fs::remove_all(root);
    fs::create_directories(root / "b");
    fs::create_directories(root / "c" / "sets" / "old");
    fs::create_directories(root / "c" / "Long Name" / "deep");
    std::ofstream(root / "plain-file") << "x";
  }
  ~Folders() { fs::remove_all(root); }
  std::string var(char drive, const std::string &below) const {
    return std::string("QUILDO_DRIVE_") + drive + "=" + (root / below).string();
  }
};

} // namespace

TEST(DriveMapping, DrivesFromTheEnvironment) {
  Folders f;
  native::DriveMapping map = native::map_drives(
      {"HOME=/root", "QUILDO_DRIVE_b=" + (f.root / "b").string(),
       f.var('D', "missing"), f.var('E', "plain-file"), "QUILDO_DRIVE_F=",
       "QUILDO_DRIVE_=x", "QUILDO_DRIVE_GH=" + f.root.string(),
       "QUILDO_DRIVE_1=" + f.root.string()},
      "/work");
  std::map<char, fs::path> drives = {{'B', f.root / "b"}, {'C', "/work"}};
  EXPECT_EQ(map.drives, drives);
  std::map<char, std::string> unusable = {{'D', (f.root / "missing").string()},
                                          {'F', ""}};
  EXPECT_EQ(map.unusable, unusable);
  // A file is taken for a diskette image, checked when the images are.
  std::map<char, fs::path> images = {{'E', f.root / "plain-file"}};
  EXPECT_EQ(map.images, images);
  EXPECT_EQ(map.c_directory, "");
  EXPECT_TRUE(map.warnings.empty());
}

TEST(DriveMapping, CStartsWhereTheShellIs) {
  Folders f;
  struct Row {
    bool c_named;     // QUILDO_DRIVE_C names root/c
    const char *cwd;  // below root
    const char *want; // C:'s current directory
    bool warns;
  };
  const Row rows[] = {
      {true, "c", "", false},
      {true, "c/sets", "SETS", false},
      {true, "c/sets/old", "SETS\\OLD", false},
      {true, "c/sets/old/", "SETS\\OLD", false},
      {true, "c/sets/../sets/old", "SETS\\OLD", false},
      {true, "c/Long Name/deep", "", true},
      {true, "b", "", false}, // outside C:'s folder
      {false, "c/sets", "", false},
  };
  for (const Row &r : rows) {
    std::vector<std::string> env;
    if (r.c_named)
      env.push_back(f.var('C', "c"));
    native::DriveMapping map = native::map_drives(env, f.root / r.cwd);
    EXPECT_EQ(map.c_directory, r.want) << r.cwd;
    EXPECT_EQ(map.warnings.size(), r.warns ? 1u : 0u) << r.cwd;
    if (r.warns && !map.warnings.empty()) {
      EXPECT_NE(map.warnings[0].find("Long Name"), std::string::npos)
          << map.warnings[0];
    }
  }
}

TEST(DriveMapping, CommandLinesWhoseDrivesCannotBeUsed) {
  Folders f;
  native::DriveMapping map = native::map_drives(
      {f.var('B', "b"), f.var('E', "plain-file"), f.var('G', "missing")},
      f.root / "c");
  struct Row {
    const char *tail;
    const char *want; // "" or the start of the problem
  };
  const Row rows[] = {
      {" B: C:\\FILES", ""},
      {" b: c:\\files", ""},
      {"", ""},
      {" B:", ""},
      {" B: FILES", ""},    // no drive named: the current one
      {" BB C:\\X", ""},    // not a letter and a colon
      {" 1: C:\\X", ""},    // no letter
      {" B:\tC:\\X", ""},   // a tab parts the words too
      {" B: C:\\X D:", ""}, // a third word is no half
      {" A: C:\\FILES", "drive A: is not mapped: set QUILDO_DRIVE_A "},
      {" B: D:\\FILES", "drive D: is not mapped: set QUILDO_DRIVE_D "},
      {"   b:   d:\\FILES", "drive D: is not mapped: set QUILDO_DRIVE_D "},
      {" E: C:\\FILES", ""}, // an image
      {" B: e:", ""},
      {" G: C:\\FILES", "drive G: cannot be used: QUILDO_DRIVE_G="},
      {" B: g:", "drive G: cannot be used: QUILDO_DRIVE_G="},
  };
  for (const Row &r : rows) {
    std::string got = native::drive_problem(r.tail, map);
    EXPECT_EQ(got.substr(0, std::string(r.want).size()), r.want) << r.tail;
    EXPECT_EQ(got.empty(), std::string(r.want).empty()) << r.tail;
  }
  native::DriveMapping no_c =
      native::map_drives({f.var('C', "missing"), f.var('B', "b")}, "/");
  EXPECT_EQ(native::drive_problem(" B: B:\\X", no_c),
            "drive C: cannot be used: QUILDO_DRIVE_C=" +
                (f.root / "missing").string() + ": no such folder");
}
