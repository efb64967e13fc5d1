// The folder index: a host folder is read once, a lookup is a probe, the
// machine's own changes keep it true, and a change from outside is seen.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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
  settle();
  sim::FolderDrive drive(dir);
  sim::DriveEntry e;
  ASSERT_EQ(drive.look_up({"F1.TXT"}, &e), 0);
  long before = drive.folder_reads();
  const u8 bytes[] = {'n', 'e', 'w'};
  ASSERT_EQ(drive.write({"NEW.TXT"}, bytes, false), 0);
  ASSERT_EQ(drive.write({"F1.TXT"}, bytes, false), 0);
  ASSERT_EQ(drive.remove({"F2.TXT"}), 0);
  EXPECT_EQ(drive.look_up({"NEW.TXT"}, &e), 0);
  EXPECT_EQ(drive.look_up({"F1.TXT"}, &e), 0);
  EXPECT_EQ(drive.look_up({"F2.TXT"}, &e), sim::dos_error_file_not_found);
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

} // namespace
