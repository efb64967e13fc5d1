// The folder index: a host folder is read once, a lookup is a probe, the
// machine's own changes keep it true, and a change from outside is seen.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

#include "platform/sim/drives/folder_drive.h"
#include "platform/sim/drives/folder_index.h"

namespace {

namespace fs = std::filesystem;

// Built by appending: g++ 12 at -O3 takes "x" + std::string for an
// overlapping copy and stops the build.
std::string numbered(const char *prefix, long n, const char *suffix) {
  std::string s = prefix;
  s += std::to_string(n);
  s += suffix;
  return s;
}

struct Index : ::testing::Test {
  fs::path dir;
  sim::FolderIndex index;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          numbered("sim-folder-index-", ::getpid(), "");
    fs::create_directories(dir);
    for (int i = 0; i < 50; ++i)
      std::ofstream(dir / numbered("f", i, ".txt")) << "x";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Past the time in which the host may stamp a change as it stamped the
  // reading before it.
  static void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  bool found(const std::string &dos_name) {
    sim::FolderEntry e;
    sim::HostStatus s;
    return index.find(dir, dos_name, &e, &s);
  }
};

TEST_F(Index, ReadsAFolderOnceForAnyNumberOfLookups) {
  settle();
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 60; ++i)
      EXPECT_EQ(found(numbered("F", i, ".TXT")), i < 50) << i;
  EXPECT_EQ(index.reads(), 1);
}

TEST_F(Index, TheDrivesOwnChangesNeedNoNewReading) {
  std::ofstream(dir / "1 2.txt") << "x"; // shows as 12~1.TXT
  settle();
  sim::FolderDrive drive(dir);
  sim::DriveEntry e;
  ASSERT_EQ(drive.look_up({"F1.TXT"}, &e), 0);
  long before = drive.folder_reads();
  const u8 bytes[] = {'n', 'e', 'w'};
  ASSERT_EQ(drive.write({"NEW.TXT"}, bytes, false), 0);
  ASSERT_EQ(drive.write({"F1.TXT"}, bytes, false), 0);
  ASSERT_EQ(drive.remove({"F2.TXT"}), 0);
  // A new file under the name of an alias removed: nothing of the long
  // name it stood for stays in the way.
  ASSERT_EQ(drive.remove({"12~1.TXT"}), 0);
  ASSERT_EQ(drive.write({"12~1.TXT"}, bytes, false), 0);
  EXPECT_EQ(drive.look_up({"12~1.TXT"}, &e), 0);
  EXPECT_EQ(drive.look_up({"NEW.TXT"}, &e), 0);
  EXPECT_EQ(drive.look_up({"F1.TXT"}, &e), 0);
  EXPECT_EQ(drive.look_up({"F2.TXT"}, &e), dos_error_file_not_found);
  EXPECT_EQ(drive.look_up({"F3.TXT"}, &e), 0);
  EXPECT_EQ(drive.folder_reads() - before, 0);
}

// A change from outside moves the folder's stamp: the next lookup reads it
// again, whether the change came long after the reading or right after it.
TEST_F(Index, AChangeFromOutsideIsSeen) {
  struct Row {
    bool settled;       // the folder's last change long past at the reading
    const char *create; // a host name that is its DOS name
    const char *remove, *removed; // a host name and its DOS name
  };
  constexpr Row rows[] = {
      {true, "G1.TXT", "f1.txt", "F1.TXT"},
      {false, "G2.TXT", "f2.txt", "F2.TXT"},
  };
  for (const Row &r : rows) {
    if (r.settled)
      settle();
    EXPECT_TRUE(found(r.removed));
    EXPECT_FALSE(found(r.create));
    std::ofstream(dir / r.create) << "y";
    fs::remove(dir / r.remove);
    EXPECT_TRUE(found(r.create)) << r.create;
    EXPECT_FALSE(found(r.removed)) << r.remove;
    std::vector<sim::FolderEntry> entries;
    ASSERT_TRUE(index.list(dir, &entries));
    EXPECT_EQ(entries.size(), 50u) << r.create;
  }
}

// Host name -> the DOS name it shows as, of every visible entry.
std::map<std::string, std::string> shown(sim::FolderIndex &index,
                                         const fs::path &folder) {
  std::vector<sim::FolderEntry> entries;
  EXPECT_TRUE(index.list(folder, &entries));
  std::map<std::string, std::string> names;
  for (const sim::FolderEntry &e : entries)
    names[e.host_name] = e.dos_name;
  return names;
}

// Host names that DOS cannot hold show as aliases made as DOS makes them:
// the same whatever order the host lists the folder in, never a name that
// another entry shows as. "" for a name that stays unseen.
TEST(Aliases, AreMadeAsDosMakesThemInTheOrderOfTheHostNames) {
  struct Pair {
    const char *host, *dos;
  };
  const std::vector<std::vector<Pair>> rows = {
      {{"Quarterly Report 1995.txt", "QUARTE~2.TXT"},
       {"Quarterly Report 1994.txt", "QUARTE~1.TXT"}},
      {{"Quarterly Report 1994.txt", "QUARTE~2.TXT"},
       {"QUARTE~1.TXT", "QUARTE~1.TXT"},
       {"quarte~3.txt", "QUARTE~3.TXT"},
       {"Quarterly Report 1995.txt", "QUARTE~4.TXT"}},
      {{"archive.tar.gz", "ARCHIV~1.GZ"},
       {"a b.txt", "AB~1.TXT"},
       {"a+b[1];c.txt", "A_B_1_~1.TXT"},
       {"Index.html", "INDEX~1.HTM"},
       {"name.", "NAME~1"},
       {"x.y.z", "XY~1.Z"},
       {" .txt", "TXT~1"}, // blanks before the dot start no extension
       {"ABCDEFGHIJ", "ABCDEF~1"},
       {".profile", ""},
       {"caf\xe9 au lait.txt", ""}},
      {{"Report 01.txt", "REPORT~1.TXT"},
       {"Report 02.txt", "REPORT~2.TXT"},
       {"Report 03.txt", "REPORT~3.TXT"},
       {"Report 04.txt", "REPORT~4.TXT"},
       {"Report 05.txt", "REPORT~5.TXT"},
       {"Report 06.txt", "REPORT~6.TXT"},
       {"Report 07.txt", "REPORT~7.TXT"},
       {"Report 08.txt", "REPORT~8.TXT"},
       {"Report 09.txt", "REPORT~9.TXT"},
       {"Report 10.txt", "REPOR~10.TXT"},
       {"REPOR~11.TXT", "REPOR~11.TXT"},
       {"Report 11.txt", "REPOR~12.TXT"}},
  };
  fs::path base =
      fs::temp_directory_path() / numbered("sim-aliases-", ::getpid(), "");
  for (const std::vector<Pair> &row : rows) {
    std::map<std::string, std::string> want;
    for (const Pair &p : row)
      if (*p.dos)
        want[p.host] = p.dos;
    // Made in one order and in the other: the host lists them so.
    for (bool backwards : {false, true}) {
      fs::remove_all(base);
      fs::create_directories(base);
      for (std::size_t i = 0; i < row.size(); ++i)
        std::ofstream(base / row[backwards ? row.size() - 1 - i : i].host)
            << "x";
      sim::FolderIndex index;
      EXPECT_EQ(shown(index, base), want) << row[0].host << backwards;
    }
  }
  fs::remove_all(base);
}

// An alias stays with its host name while the program runs: a name that
// comes later takes the next free one, a name that goes frees its own, and
// only a short name of the host's own takes an alias away.
TEST_F(Index, AnAliasStaysWithItsHostNameAcrossReadings) {
  using Shown = std::map<std::string, std::string>;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string y1994 = "Quarterly Report 1994.txt",
                    y1995 = "Quarterly Report 1995.txt";
  struct Step {
    const char *make, *remove;
    Shown want;
  };
  const Step steps[] = {
      {y1995.c_str(), nullptr, {{y1995, "QUARTE~1.TXT"}}},
      {y1994.c_str(),
       nullptr,
       {{y1994, "QUARTE~2.TXT"}, {y1995, "QUARTE~1.TXT"}}},
      {nullptr, y1995.c_str(), {{y1994, "QUARTE~2.TXT"}}},
      {"QUARTE~2.TXT",
       nullptr,
       {{y1994, "QUARTE~1.TXT"}, {"QUARTE~2.TXT", "QUARTE~2.TXT"}}},
  };
  for (const Step &s : steps) {
    if (s.make)
      std::ofstream(dir / s.make) << "x";
    if (s.remove)
      fs::remove(dir / s.remove);
    EXPECT_EQ(shown(index, dir), s.want) << (s.make ? s.make : s.remove);
    settle();
  }
  EXPECT_EQ(index.reads(), 4);
}

} // namespace
