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

// Each test of the index runs both ways it may learn of a change from
// outside: by the host's notices, each folder watched from its first use,
// and by each folder's stamp, as a folder that cannot be watched does.
struct Index : ::testing::TestWithParam<bool> {
  static long watch_from() { return GetParam() ? 1 : 0; }
  fs::path dir;
  sim::FolderIndex index{watch_from()};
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

INSTANTIATE_TEST_SUITE_P(Ways, Index, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &way) {
                           return way.param ? "Notices" : "Stamps";
                         });

TEST_P(Index, ReadsAFolderOnceForAnyNumberOfLookups) {
  settle();
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 60; ++i)
      EXPECT_EQ(found(numbered("F", i, ".TXT")), i < 50) << i;
  EXPECT_EQ(index.reads(), 1);
}

TEST_P(Index, TheDrivesOwnChangesNeedNoNewReading) {
  std::ofstream(dir / "1 2.txt") << "x"; // shows as 12~1.TXT
  settle();
  sim::FolderDrive drive(dir, watch_from());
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

// A change from outside moves the folder's stamp, or sends a notice: the
// next lookup reads it again, whether the change came long after the
// reading or right after it.
TEST_P(Index, AChangeFromOutsideIsSeen) {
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

// What a drive shows after each change from outside: of its files, of a
// folder in it, of its own folder and of one above it, made over again
// under the same paths; and after a second change, where a folder was made
// again, that the new one's changes are seen too. The drive's folder is
// outer/root, holding f1.txt, f2.txt and sub/deep/a.txt, all looked up (so
// indexed) before the change.
TEST_P(Index, EveryKindOfChangeFromOutsideIsSeen) {
  enum Is { missing, file, folder };
  struct Seen {
    sim::DosNames names;
    Is is;
  };
  using Change = void (*)(const fs::path &outer);
  struct Row {
    const char *change;
    Change make;
    std::vector<Seen> after;
    Change then = nullptr;
    std::vector<Seen> finally = {};
  };
  const Row rows[] = {
      {"a file made",
       [](const fs::path &o) { std::ofstream(o / "root/g1.txt") << "y"; },
       {{{"G1.TXT"}, file}, {{"F1.TXT"}, file}}},
      {"a file removed",
       [](const fs::path &o) { fs::remove(o / "root/f1.txt"); },
       {{{"F1.TXT"}, missing}, {{"F2.TXT"}, file}}},
      {"a file renamed",
       [](const fs::path &o) {
         fs::rename(o / "root/f1.txt", o / "root/g1.txt");
       },
       {{{"F1.TXT"}, missing}, {{"G1.TXT"}, file}}},
      // The index knows the name, and nothing else of the folder changes:
      // only the rename says that it is no file now.
      {"a file replaced by a symbolic link moved in over it",
       [](const fs::path &o) {
         fs::create_symlink("f2.txt", o / "link");
         fs::rename(o / "link", o / "root/f1.txt");
       },
       {{{"F1.TXT"}, missing}, {{"F2.TXT"}, file}}},
      {"a file replaced by a folder",
       [](const fs::path &o) {
         fs::remove(o / "root/f1.txt");
         fs::create_directory(o / "root/f1.txt");
       },
       {{{"F1.TXT"}, folder}}},
      {"a folder renamed and another made in its place, then changed",
       [](const fs::path &o) {
         fs::rename(o / "root/sub", o / "root/old");
         fs::create_directories(o / "root/sub/deep");
         std::ofstream(o / "root/sub/deep/b.txt") << "y";
       },
       {{{"SUB", "DEEP", "A.TXT"}, missing},
        {{"SUB", "DEEP", "B.TXT"}, file},
        {{"OLD", "DEEP", "A.TXT"}, file}},
       [](const fs::path &o) {
         std::ofstream(o / "root/sub/deep/c.txt") << "y";
       },
       {{{"SUB", "DEEP", "C.TXT"}, file}}},
      {"the drive's folder renamed and another made in its place",
       [](const fs::path &o) {
         fs::rename(o / "root", o / "old");
         fs::create_directory(o / "root");
         std::ofstream(o / "root/h.txt") << "y";
       },
       {{{"F1.TXT"}, missing},
        {{"H.TXT"}, file},
        {{"SUB", "DEEP", "A.TXT"}, missing}},
       [](const fs::path &o) { std::ofstream(o / "root/i.txt") << "y"; },
       {{{"I.TXT"}, file}}},
      {"a folder above the drive's renamed and the path made again",
       [](const fs::path &o) {
         fs::rename(o, o.string() + ".old");
         fs::create_directories(o / "root");
         std::ofstream(o / "root/h.txt") << "y";
       },
       {{{"F1.TXT"}, missing}, {{"H.TXT"}, file}, {{"SUB"}, missing}},
       [](const fs::path &o) { std::ofstream(o / "root/i.txt") << "y"; },
       {{{"I.TXT"}, file}}},
      {"the drive's folder removed",
       [](const fs::path &o) { fs::remove_all(o / "root"); },
       {{{"F2.TXT"}, missing}, {{"SUB", "DEEP", "A.TXT"}, missing}}},
  };
  fs::path outer = dir / "outer", old = dir / "outer.old";
  for (const Row &r : rows) {
    SCOPED_TRACE(r.change);
    fs::remove_all(outer);
    fs::remove_all(old);
    fs::create_directories(outer / "root/sub/deep");
    for (const char *name :
         {"root/f1.txt", "root/f2.txt", "root/sub/deep/a.txt"})
      std::ofstream(outer / name) << "x";
    if (!GetParam())
      settle(); // else a change is seen as racy, as the rows above show
    sim::FolderDrive drive(outer / "root", watch_from());
    bool directory = false;
    for (const sim::DosNames &names :
         {sim::DosNames{"F1.TXT"}, sim::DosNames{"F2.TXT"},
          sim::DosNames{"SUB", "DEEP", "A.TXT"}})
      ASSERT_EQ(drive.locate(names, &directory), 0);
    auto expect = [&](const std::vector<Seen> &seen) {
      for (const Seen &s : seen) {
        u16 error = drive.locate(s.names, &directory);
        Is is = error ? missing : directory ? folder : file;
        EXPECT_EQ(is, s.is) << s.names.back();
      }
    };
    r.make(outer);
    expect(r.after);
    if (r.then) {
      if (!GetParam())
        settle();
      r.then(outer);
      expect(r.finally);
    }
  }
}

// A folder that every change of passes through the host's kernel is
// watched when notices are wanted (the memory file system of /dev/shm);
// one reached through a symbolic link never is: its link could be pointed
// elsewhere with no notice to any folder watched.
TEST_P(Index, OnlyAFolderWhoseEveryChangeIsNoticedIsWatched) {
  fs::path shm =
      fs::path("/dev/shm") / numbered("sim-watched-", ::getpid(), "");
  fs::create_directories(shm / "real");
  std::ofstream(shm / "real/a.txt") << "x";
  fs::create_directory_symlink("real", shm / "link");
  for (const char *folder : {"real", "link"}) {
    sim::FolderIndex own(watch_from());
    sim::FolderEntry e;
    EXPECT_TRUE(own.find(shm / folder, "A.TXT", &e, nullptr)) << folder;
    EXPECT_EQ(own.watched(shm / folder),
              GetParam() && std::string(folder) == "real")
        << folder;
  }
  fs::remove_all(shm);
}

// A folder is asked for its stamp until its third lookup, and watched
// from then on, whether that lookup finds it as it was or reads it again
// after a change: a change before the watch began is seen by the stamp,
// one after it by a notice.
TEST(IndexWatch, BeginsAtTheLookupItIsAskedFromAndMissesNoChange) {
  struct Step {
    const char *make; // a file made from outside before the lookup
    const char *dos;  // looked up
    bool watched;     // after the lookup
  };
  using Steps = std::vector<Step>;
  const Steps rows[] = {
      {{nullptr, "A.TXT", false},
       {nullptr, "A.TXT", false},
       {nullptr, "A.TXT", true},
       {"c.txt", "C.TXT", true}},
      {{nullptr, "A.TXT", false},
       {nullptr, "A.TXT", false},
       {"b.txt", "B.TXT", true},
       {"c.txt", "C.TXT", true}},
  };
  fs::path dir =
      fs::temp_directory_path() / numbered("sim-watch-from-", ::getpid(), "");
  for (const Steps &steps : rows) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "x";
    sim::FolderIndex index(3);
    sim::FolderEntry e;
    for (const Step &s : steps) {
      // Past the coarse clock of the last change: a reading the stamp
      // trusts.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      if (s.make)
        std::ofstream(dir / s.make) << "x";
      EXPECT_TRUE(index.find(dir, s.dos, &e, nullptr)) << s.dos;
      EXPECT_EQ(index.watched(dir), s.watched) << s.dos;
    }
  }
  fs::remove_all(dir);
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
TEST_P(Index, AnAliasStaysWithItsHostNameAcrossReadings) {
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
