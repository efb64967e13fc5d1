// A medium of an archive image file: decoded at open and read as the raw
// image it stands for; a sector the image records as unreadable fails as a
// drive's bad sector does, with the image's reason, and spares the sectors
// beside it on its track; a change is told by the archive file; an image
// that cannot be decoded, or is too large to be, is no volume.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/drives/fat_image.h"
#include "platform/sim/drives/medium.h"
#include "support/imagedisk_file.h"

namespace {

namespace fs = std::filesystem;
using Kind = sim::MediumFault::Kind;

// A folder of the test's own, gone with it.
struct Folder {
  fs::path path = fs::temp_directory_path() /
                  ("archive-medium-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

void write_file(const fs::path &path, const std::vector<u8> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A 360 KB diskette whose sector 30 (cylinder 1, head 1, sector 4) was
// read with a data error.
std::vector<imagedisk_file::Track> with_bad_sector_30() {
  std::vector<imagedisk_file::Track> t = imagedisk_file::diskette(40, 2, 9);
  t[3].sectors[3].type = 5;
  return t;
}

std::vector<u8> sectors(std::size_t first, std::size_t count) {
  std::vector<u8> b;
  for (std::size_t s = first; s < first + count; ++s) {
    std::vector<u8> one = imagedisk_file::sector_bytes(s, 512);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

TEST(ArchiveMedium, ReadAsItsRawImage) {
  Folder dir;
  fs::path path = dir.path / "DISK1.IMD";
  write_file(path, imagedisk_file::bytes_of(with_bad_sector_30()));
  sim::Medium m(path);
  ASSERT_EQ(m.open(), 0);
  EXPECT_TRUE(m.decoded());
  EXPECT_EQ(m.size(), 368640u);
  m.set_tracks(512, 9);
  std::vector<u8> got(9 * 512);
  // The first track, whole; then two sectors of the bad one's track, on
  // both sides of it.
  EXPECT_EQ(m.read(0, got.data(), got.size()), 0);
  EXPECT_EQ(got, sectors(0, 9));
  got.resize(512);
  for (std::size_t s : {std::size_t{28}, std::size_t{31}}) {
    EXPECT_EQ(m.read(s * 512, got.data(), 512), 0) << s;
    EXPECT_EQ(got, sectors(s, 1)) << s;
  }
  // The bad sector, also within a read that starts before it.
  for (std::uint64_t at :
       {std::uint64_t{30 * 512}, std::uint64_t{29 * 512 + 100}}) {
    got.assign(1024, 0);
    EXPECT_EQ(m.read(at, got.data(), got.size()), sim::dos_error_read_fault);
    EXPECT_EQ(m.fault().kind, Kind::unreadable_sector);
    EXPECT_EQ(m.fault().sector, 30u);
    EXPECT_EQ(m.fault().detail, "the image records a data error");
  }
  // A later read is no longer told that reason.
  EXPECT_EQ(m.read(0, got.data(), 512), 0);
  EXPECT_EQ(m.fault().detail, "");
}

TEST(ArchiveMedium, ChangedIsToldByTheArchiveFile) {
  Folder dir;
  fs::path path = dir.path / "b.imd";
  std::vector<u8> file = imagedisk_file::bytes_of(with_bad_sector_30());
  write_file(path, file);
  struct Row {
    const char *case_;
    void (*change)(const fs::path &, const std::vector<u8> &);
    bool unchanged;
  };
  const Row rows[] = {
      {"nothing done", [](const fs::path &, const std::vector<u8> &) {}, true},
      {"read again",
       [](const fs::path &p, const std::vector<u8> &) {
         std::ifstream in(p, std::ios::binary);
         char c;
         in.get(c);
       },
       true},
      {"its time set on",
       [](const fs::path &p, const std::vector<u8> &) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       false},
      {"a longer comment",
       [](const fs::path &p, const std::vector<u8> &) {
         write_file(p, imagedisk_file::bytes_of(with_bad_sector_30(),
                                                "another, longer comment\r\n"));
       },
       false},
      {"another file renamed over it",
       [](const fs::path &p, const std::vector<u8> &f) {
         write_file(p.string() + ".new", f);
         fs::rename(p.string() + ".new", p);
       },
       false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    write_file(path, file);
    sim::Medium m(path);
    ASSERT_EQ(m.open(), 0);
    r.change(path, file);
    EXPECT_EQ(m.unchanged(), r.unchanged);
  }
}

// A file opened again is read from the image decoded before only while it
// is the same file: rewritten in place, to the same size, it is decoded
// afresh.
TEST(ArchiveMedium, AFileOpenedAgainIsDecodedAgainOnceChanged) {
  Folder dir;
  fs::path path = dir.path / "DISK1.IMD";
  std::vector<imagedisk_file::Track> bad_31 =
      imagedisk_file::diskette(40, 2, 9);
  bad_31[3].sectors[4].type = 5;
  write_file(path, imagedisk_file::bytes_of(with_bad_sector_30()));
  std::vector<u8> got(512);
  for (int again = 0; again < 2; ++again) {
    sim::Medium m(path);
    ASSERT_EQ(m.open(), 0);
    EXPECT_NE(m.read(30 * 512, got.data(), 512), 0) << again;
    EXPECT_EQ(m.read(31 * 512, got.data(), 512), 0) << again;
    EXPECT_EQ(got, sectors(31, 1)) << again;
  }
  write_file(path, imagedisk_file::bytes_of(bad_31));
  sim::Medium m(path);
  ASSERT_EQ(m.open(), 0);
  EXPECT_EQ(m.read(30 * 512, got.data(), 512), 0);
  EXPECT_EQ(got, sectors(30, 1));
  EXPECT_NE(m.read(31 * 512, got.data(), 512), 0);
}

TEST(ArchiveMedium, WhatCannotBeDecodedIsNoVolume) {
  Folder dir;
  fs::path path = dir.path / "cut.imd";
  std::vector<u8> file = imagedisk_file::bytes_of(with_bad_sector_30());
  file.erase(file.end() - 100, file.end());
  write_file(path, file);
  sim::Medium m(path);
  EXPECT_EQ(m.open(), sim::dos_error_read_fault);
  EXPECT_EQ(m.fault().kind, Kind::not_a_volume);
  EXPECT_EQ(m.fault().detail,
            "the ImageDisk image ends inside cylinder 39 head 1");
  // Larger than any diskette image's reader takes: refused by its size.
  fs::path large = dir.path / "large.imd";
  write_file(large, imagedisk_file::bytes_of(with_bad_sector_30()));
  fs::resize_file(large, (std::uintmax_t{64} << 20) + 1);
  sim::Medium too_large(large);
  EXPECT_EQ(too_large.open(), sim::dos_error_read_fault);
  EXPECT_EQ(too_large.fault().detail, "an ImageDisk image larger than 64 MB");
}

TEST(ArchiveMedium, AnUnreadableBootSectorIsNamedAtOpen) {
  Folder dir;
  fs::path path = dir.path / "boot.imd";
  std::vector<imagedisk_file::Track> t = imagedisk_file::diskette(40, 2, 9);
  t[0].sectors[1] = {2, 0, {}}; // sector 1, within the first 1024 bytes
  write_file(path, imagedisk_file::bytes_of(t));
  sim::FatImage image;
  EXPECT_EQ(sim::open_fat_image(path, &image),
            "sector 1 cannot be read (the image records a data error)");
}

} // namespace
