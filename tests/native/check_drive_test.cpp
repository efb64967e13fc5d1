// A check's drive over a host folder: what its copies would write is seen
// by every later lookup and listing, with the digest of the bytes read,
// and the folder itself is left as it was; the folder's refusals are made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "native/drives/check_drive.h"
#include "platform/sim/drives/folder_drive.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using sim::DosNames;
using sim::DriveEntry;

// sha256sum of "restored\r\n" and of "" (the oracle: coreutils).
constexpr char restored_digest[] =
    "991385b0f126825a2f5e8be20c8bc586345af9ce50fe08b704794ced9962e58a";
constexpr char empty_digest[] =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct CheckDriveTest : ::testing::Test {
  test::TempDir dest{"check-drive"}, source{"check-source"};
  native::CheckDrive drive{std::make_shared<sim::FolderDrive>(dest.path)};

  void SetUp() override {
    dest.write("OLD.TXT", "was there\r\n");
    dest.write("SUB/KEEP.TXT", "kept\r\n");
    source.write("NEW.TXT", "restored\r\n");
  }
  std::vector<std::string> names_in(const DosNames &dir) {
    std::vector<DriveEntry> entries;
    EXPECT_EQ(drive.list(dir, &entries), 0);
    std::vector<std::string> names;
    for (const DriveEntry &e : entries)
      names.push_back(e.name);
    return names;
  }
};

TEST_F(CheckDriveTest, WhatACopyWouldWriteIsSeenAndTheFolderIsNotTouched) {
  sim::DosStamp stamp{0x2A43, 0x3000}; // 2001-02-03 06:00:00
  ASSERT_EQ(drive.write_from_host({"NEW.TXT"}, source.path / "NEW.TXT",
                                  UINT64_MAX, stamp),
            0);
  ASSERT_EQ(drive.write_from_host({"OLD.TXT"}, source.path / "NEW.TXT",
                                  UINT64_MAX, stamp),
            0);
  ASSERT_EQ(drive.write({"SUB", "EMPTY.TXT"}, {}, false), 0);
  ASSERT_EQ(drive.remove({"SUB", "KEEP.TXT"}), 0);

  DriveEntry e;
  ASSERT_EQ(drive.look_up({"NEW.TXT"}, &e), 0);
  EXPECT_EQ(e.size, 10u);
  EXPECT_EQ(e.date, stamp.date);
  EXPECT_EQ(e.time, stamp.time);
  ASSERT_EQ(drive.look_up({"OLD.TXT"}, &e), 0);
  EXPECT_EQ(e.size, 10u); // the copy's, not the folder's file
  EXPECT_EQ(drive.look_up({"SUB", "KEEP.TXT"}, &e), dos_error_file_not_found);
  EXPECT_EQ(names_in({}),
            (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "SUB"}));
  EXPECT_EQ(names_in({"SUB"}), (std::vector<std::string>{"EMPTY.TXT"}));
  EXPECT_EQ(drive.digest_of({"NEW.TXT"}), restored_digest);
  EXPECT_EQ(drive.digest_of({"SUB", "EMPTY.TXT"}), empty_digest);
  EXPECT_EQ(drive.digest_of({"SUB", "KEEP.TXT"}), "");

  // Where the copy would be on the host, and the host as it was.
  fs::path host;
  ASSERT_EQ(drive.look_up_host({"NEW.TXT"}, &e, &host), 0);
  EXPECT_EQ(host, dest.path / "NEW.TXT");
  EXPECT_FALSE(fs::exists(dest.path / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(dest.path / "SUB" / "EMPTY.TXT"));
  EXPECT_EQ(dest.read("OLD.TXT"), "was there\r\n");
  EXPECT_EQ(dest.read("SUB/KEEP.TXT"), "kept\r\n");
}

TEST_F(CheckDriveTest, RefusesWhatTheFolderWouldRefuse) {
  dest.write("LOCKED.TXT", "keep\r\n");
  ASSERT_EQ(::chmod((dest.path / "LOCKED.TXT").c_str(), 0444), 0);
  struct Case {
    DosNames file;
    u16 error;
    sim::MediumFault::Kind fault;
  } cases[] = {
      {{"LOCKED.TXT"},
       sim::dos_error_access_denied,
       sim::MediumFault::Kind::read_only_file},
      {{"SUB"},
       sim::dos_error_access_denied,
       sim::MediumFault::Kind::directory_in_the_way},
      {{"NONE", "A.TXT"},
       dos_error_path_not_found,
       sim::MediumFault::Kind::none},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file.back());
    EXPECT_EQ(
        drive.write_from_host(c.file, source.path / "NEW.TXT", UINT64_MAX, {}),
        c.error);
    std::vector<sim::DriveFault> faults;
    drive.take_faults(&faults);
    EXPECT_EQ(faults.empty() ? sim::MediumFault::Kind::none
                             : faults.front().fault.kind,
              c.fault);
    EXPECT_EQ(drive.digest_of(c.file), "");
  }
  EXPECT_EQ(dest.read("LOCKED.TXT"), "keep\r\n");
}

} // namespace
