// A drive kept as a host folder: which DOS names it shows, how it writes
// them, and that nothing above its folder can be reached.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/rules/dos_rules.h"
#include "support/code_page.h"

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const u8> bytes_of(const std::string &s) {
  return {reinterpret_cast<const u8 *>(s.data()), s.size()};
}

// The host names in folder, sorted.
std::vector<std::string> host_names(const fs::path &folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry &e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct HostTree : ::testing::Test {
  fs::path root, outside;
  void SetUp() override {
    fs::path base = fs::temp_directory_path() /
                    ("sim-folder-drive-" + std::to_string(::getpid()));
    root = base / "c";
    outside = base / "secret.txt";
    fs::create_directories(root / "Sets");
    fs::create_directories(root / "My Sets");
    for (fs::path p : {root / "Sets" / "disk1.lst", root / "QUILDO.CFG",
                       root / "LongFileName.txt", root / "a b.txt",
                       root / "My Sets" / "disk2.lst", outside})
      std::ofstream(p) << "x";
    fs::create_symlink(outside, root / "LINK.TXT");
    fs::create_directory_symlink(base, root / "UP");
  }
  void TearDown() override { fs::remove_all(root.parent_path()); }
};

TEST_F(HostTree, ShowsShortNamesOfAnyCaseAliasesOfLongOnesAndNothingElse) {
  struct Row {
    sim::DosNames names;
    u16 error;
    bool directory;
  };
  const Row rows[] = {
      {{"SETS", "DISK1.LST"}, 0, false},
      {{"QUILDO.CFG"}, 0, false},
      {{"SETS"}, 0, true},
      {{}, 0, true}, // the root
      {{"DISK1.LST"}, 2, false},
      {{"NOPE", "DISK1.LST"}, 3, false},
      {{"QUILDO.CFG", "X"}, 3, false}, // a file is no directory
      {{"LONGFI~1.TXT"}, 0, false},    // long host names show as aliases
      {{"AB~1.TXT"}, 0, false},
      {{"MYSETS~1", "DISK2.LST"}, 0, false},
      {{"LONGFILE.TXT"}, 2, false}, // and only so
      {{"AB.TXT"}, 2, false},
      {{"A B.TXT"}, 2, false},
      {{"LINK.TXT"}, 2, false}, // no link leads out
      {{"UP", "SECRET.TXT"}, 3, false},
      {{"*.CFG"}, 2, false}, // a pattern names no file
  };
  sim::FolderDrive drive(root);
  for (const Row &r : rows) {
    std::string what;
    for (const std::string &c : r.names)
      what += "\\" + c;
    sim::DriveEntry e;
    EXPECT_EQ(drive.look_up(r.names, &e), r.error) << what;
    if (r.error == 0) {
      EXPECT_EQ(e.directory(), r.directory) << what;
    }
  }
  std::vector<sim::DriveEntry> entries;
  ASSERT_EQ(drive.list({}, &entries), 0);
  std::vector<std::string> names;
  for (const sim::DriveEntry &e : entries)
    names.push_back(e.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"AB~1.TXT", "LONGFI~1.TXT", "MYSETS~1",
                                      "QUILDO.CFG", "SETS"}));
}

TEST(DosNames, AHostNameShowsOnlyWhenItIsAValidShortName) {
  struct Row {
    const char *host, *dos;
  };
  constexpr Row rows[] = {
      {"readme.txt", "README.TXT"},
      {"read.me.txt", ""},
      {"Makefile", "MAKEFILE"},
      {"ABCDEFGHI", ""},
      {"ABCDEFGH.TEXT", ""},
      {".profile", ""},
      {"NAME.", ""},
      {"a+b.txt", ""},
      {"$#@()!%.{}~", "$#@()!%.{}~"},
      {"caf\xe9.txt", ""},
  };
  for (const Row &r : rows)
    EXPECT_EQ(sim::dos_name_of_host(r.host), r.dos) << r.host;
}

// Host names are UTF-8; a DOS name is the code page's bytes, upper-cased by
// its table. What the page lacks keeps the file unseen, and says so.
TEST(DosNames, AHostNameIsNamedInTheCodePage) {
  struct Row {
    u16 page;
    const char *host, *dos;
    bool lacks; // lacks_code_page
  };
  const Row rows[] = {
      {437, "café.txt", "CAF\x90.TXT", false},
      {437, "CAFÉ.TXT", "CAF\x90.TXT", false},
      {437, "über",
       "\x9A"
       "BER",
       false},
      {437, "á.txt", "\xA0.TXT", false}, // 437 has no capital A acute
      {850, "á.txt", "\xB5.TXT", false},
      {850, "ação.txt", "A\x80\xC7O.TXT", false},
      {437, "ação.txt", "", true},
      {866, "жук.txt", "\x86\x93\x8A.TXT", false},
      {437, "жук.txt", "", true},
      {437, "caf\xe9.txt", "", true},        // Latin-1: no UTF-8
      {437, "cafe\xCC\x81.txt", "", true},   // e and a combining accent
      {437, "très long nom.txt", "", false}, // no 8.3 name in any page
      {437, "a+é.txt", "", false},
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    EXPECT_EQ(sim::dos_name_of_host(r.host), r.dos) << r.page << " " << r.host;
    EXPECT_EQ(sim::lacks_code_page(r.host), r.lacks) << r.page << " " << r.host;
  }
}

// A file DOS makes is named on the host in UTF-8; a DOS name that the code
// page has no characters for is refused, as a name the folder cannot show.
TEST_F(HostTree, AFileDosWritesGetsTheUtf8OfItsName) {
  struct Row {
    u16 page;
    std::string name;
    u16 error;
    const char *host;
  };
  const Row rows[] = {
      {437, "CAF\x90.TXT", 0, "CAFÉ.TXT"},
      {866, "\x86\x93\x8A.TXT", 0, "ЖУК.TXT"},
      {857, "\xD5.TXT", 5, nullptr}, // D5h is no character of 857
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    sim::FolderDrive drive(root);
    EXPECT_EQ(drive.write({r.name}, bytes_of("x"), false), r.error) << r.host;
    sim::DriveEntry e;
    if (r.host) {
      EXPECT_EQ(file_text(root / r.host), "x") << r.host;
      EXPECT_EQ(drive.look_up({r.name}, &e), 0) << r.host;
    }
  }
}

TEST_F(HostTree, ANameTheCodePageLacksIsToldOnceWhereALookupMisses) {
  for (const char *name : {"ĀBC.TXT", "жук.txt", "caf\xe9.txt"})
    std::ofstream(root / "Sets" / name) << "x";
  struct Row {
    u16 page;
    std::vector<std::string> unseen;
  };
  const Row rows[] = {
      {437, {"caf\xe9.txt", "ĀBC.TXT", "жук.txt"}},
      {866, {"caf\xe9.txt", "ĀBC.TXT"}},
  };
  for (const Row &r : rows) {
    test::InCodePage in(r.page);
    sim::FolderDrive drive(root);
    sim::DriveEntry e;
    std::vector<fs::path> told;
    // A hit needs none of them.
    ASSERT_EQ(drive.look_up({"SETS", "DISK1.LST"}, &e), 0);
    drive.take_unseen_names(&told);
    EXPECT_TRUE(told.empty()) << r.page;
    // Two misses tell each once; the root, where nothing lacks, tells none.
    EXPECT_EQ(drive.look_up({"SETS", "NOPE.TXT"}, &e), 2);
    EXPECT_EQ(drive.look_up({"SETS", "GONE.TXT"}, &e), 2);
    EXPECT_EQ(drive.look_up({"NOPE.TXT"}, &e), 2);
    drive.take_unseen_names(&told);
    std::vector<std::string> names;
    for (const fs::path &p : told) {
      EXPECT_EQ(p.parent_path(), root / "Sets");
      names.push_back(p.filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, r.unseen) << r.page;
    EXPECT_EQ(drive.look_up({"SETS", "NOPE.TXT"}, &e), 2);
    told.clear();
    drive.take_unseen_names(&told);
    EXPECT_TRUE(told.empty()) << r.page;
  }
}

TEST_F(HostTree, AWrittenFileIsWholeUnderItsNameAndNothingBesideIt) {
  sim::FolderDrive drive(root);
  ::chmod((root / "QUILDO.CFG").c_str(), 0640);
  std::ofstream(root / "Sets" / "locked.txt") << "kept";
  ::chmod((root / "Sets" / "locked.txt").c_str(), 0444);
  struct Row {
    sim::DosNames names;
    const char *bytes;
    bool append;
    u16 error;
    const char *host; // the host file that holds the result
    const char *content;
  };
  const Row rows[] = {
      {{"SETS", "NEW.TXT"}, "new", false, 0, "Sets/NEW.TXT", "new"},
      {{"SETS", "DISK1.LST"}, "yz", true, 0, "Sets/disk1.lst", "xyz"},
      {{"QUILDO.CFG"}, "replaced", false, 0, "QUILDO.CFG", "replaced"},
      {{"NOPE", "A.TXT"}, "a", false, 3, nullptr, nullptr},
      {{"SETS"}, "a", false, 5, nullptr, nullptr}, // a directory
      {{"A+B.TXT"}, "a", false, 5, nullptr, nullptr},
      {{"SETS", "LOCKED.TXT"}, "a", false, 5, "Sets/locked.txt", "kept"},
      // A write to an alias is one to the long-named file it stands for.
      {{"LONGFI~1.TXT"}, "long", false, 0, "LongFileName.txt", "long"},
      {{"AB~1.TXT"}, "+", true, 0, "a b.txt", "x+"},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(drive.write(r.names, bytes_of(r.bytes), r.append), r.error)
        << r.names.back();
    if (r.host) {
      EXPECT_EQ(file_text(root / r.host), r.content) << r.host;
    }
  }
  // A replaced file keeps its permissions; no temporary file stays.
  struct stat st {};
  ASSERT_EQ(::stat((root / "QUILDO.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(host_names(root / "Sets"),
            (std::vector<std::string>{"NEW.TXT", "disk1.lst", "locked.txt"}));
  EXPECT_EQ(host_names(root),
            (std::vector<std::string>{"LINK.TXT", "LongFileName.txt", "My Sets",
                                      "QUILDO.CFG", "Sets", "UP", "a b.txt"}));
  sim::DriveEntry e;
  EXPECT_EQ(drive.look_up({"SETS", "NEW.TXT"}, &e), 0);
  EXPECT_EQ(e.size, 3u);
  EXPECT_EQ(drive.remove({"SETS", "NEW.TXT"}), 0);
  EXPECT_EQ(drive.look_up({"SETS", "NEW.TXT"}, &e), 2);
  EXPECT_FALSE(fs::exists(root / "Sets" / "NEW.TXT"));
  EXPECT_EQ(drive.remove({"AB~1.TXT"}), 0);
  EXPECT_EQ(drive.look_up({"AB~1.TXT"}, &e), 2);
  EXPECT_FALSE(fs::exists(root / "a b.txt"));
}

// An ordinary user, too, gets a new file linked in whole, with the
// permissions a new file has, so that it can read it back.
TEST_F(HostTree, ANewFileIsWrittenWholeByAnOrdinaryUser) {
  fs::path shared = root / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As root, become a user with no rights of its own; as anyone else,
    // stay who it is.
    if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(2);
    sim::FolderDrive drive(root);
    std::string bytes = "whole";
    u16 error = drive.write({"SHARED", "NEW.TXT"}, bytes_of(bytes), false);
    ::_exit(error == 0 && file_text(shared / "NEW.TXT") == "whole" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(host_names(shared), std::vector<std::string>{"NEW.TXT"});
}

} // namespace
