// What every drive shares through the file services: the free-space limit
// of its Drive record, counted over writes, copies and removals.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "platform/sim/dos/drive_files.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

namespace fs = std::filesystem;

std::span<const u8> bytes_of(const std::string &s) {
  return {reinterpret_cast<const u8 *>(s.data()), s.size()};
}

struct Limited : ::testing::Test {
  fs::path dir;
  sim::Machine m;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sim-drive-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "OLD.TXT") << "0123456789"; // 10 bytes
    m.drives['D'] = dir;
  }
  void TearDown() override { fs::remove_all(dir); }
  sim::DosPath path(const char *p) {
    sim::DosPath d;
    EXPECT_EQ(sim::resolve_path(m, p, &d), 0) << p;
    return d;
  }
  std::uint64_t size_of(const char *p) {
    sim::DriveEntry e;
    return sim::look_up(m, path(p), &e) == 0 ? e.size : 0;
  }
};

// Each step starts from OLD.TXT of 10 bytes and the free bytes given; the
// limit takes what a real disk would: a replaced file's bytes come back
// first, an appended file keeps its own.
TEST_F(Limited, EveryWriteCountsAgainstTheFreeBytes) {
  struct Row {
    const char *what, *file, *bytes;
    bool append;
    std::uint64_t free, size_after, free_after;
  };
  const Row rows[] = {
      {"a new file that fits", "D:\\NEW.TXT", "abcdef", false, 10, 6, 4},
      {"a new file cut short", "D:\\NEW.TXT", "abcdef", false, 4, 4, 0},
      {"a full disk", "D:\\NEW.TXT", "abcdef", false, 0, 0, 0},
      {"a replaced file gives its bytes back", "D:\\OLD.TXT", "abcdefghijkl",
       false, 1, 11, 0},
      {"a smaller replacement leaves more", "D:\\OLD.TXT", "ab", false, 1, 2,
       9},
      {"an appended file keeps its bytes", "D:\\OLD.TXT", "abcdef", true, 3, 13,
       0},
  };
  for (const Row &r : rows) {
    std::ofstream(dir / "OLD.TXT", std::ios::trunc) << "0123456789";
    fs::remove(dir / "NEW.TXT");
    m.drives['D'].free_bytes = r.free;
    EXPECT_EQ(sim::write_file(m, path(r.file), bytes_of(r.bytes), r.append), 0)
        << r.what;
    EXPECT_EQ(size_of(r.file), r.size_after) << r.what;
    EXPECT_EQ(m.drives['D'].free_bytes, r.free_after) << r.what;
  }
}

TEST_F(Limited, ARemovedFileGivesItsBytesBack) {
  m.drives['D'].free_bytes = 5;
  EXPECT_EQ(sim::remove_file(m, path("D:\\OLD.TXT")), 0);
  EXPECT_EQ(m.drives['D'].free_bytes, 15u);
  EXPECT_EQ(sim::remove_file(m, path("D:\\OLD.TXT")), 2);
  EXPECT_EQ(m.drives['D'].free_bytes, 15u);
}

// A folder drive with its write-protect tab closed is a diskette that
// cannot be written: every write, copy, removal and open for writing is
// refused with 19, and nothing on the host changes.
TEST_F(Limited, AWriteProtectedDriveTakesNoWrite) {
  std::ofstream(dir / "NEW.TXT") << "new";
  m.drives['D'].write_protect_tab = true;
  m.drives['E'] = dir; // the same folder, writable, as a source
  EXPECT_EQ(sim::write_file(m, path("D:\\OLD.TXT"), bytes_of("x"), false), 19);
  EXPECT_EQ(sim::write_file(m, path("D:\\OLD.TXT"), bytes_of("x"), true), 19);
  EXPECT_EQ(
      sim::write_copy(m, path("D:\\OLD.TXT"), {dir / "NEW.TXT", {}, 3}, {}),
      19);
  EXPECT_EQ(sim::remove_file(m, path("D:\\OLD.TXT")), 19);
  u16 handle = 0;
  sim::Attached attached(m);
  EXPECT_EQ(dos_open("D:\\OLD.TXT", 2, &handle), 19);
  EXPECT_EQ(size_of("D:\\OLD.TXT"), 10u);
  EXPECT_TRUE(fs::exists(dir / "NEW.TXT"));
}

} // namespace
