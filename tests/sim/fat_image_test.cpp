// Diskette images made by mtools and dosfstools, read back as DOS lists and
// reads them: every format, the DOS 1 diskettes without a parameter block,
// what a directory shows, fragmented files, damage that stays with the file
// it touches, and the faults that make a file no image at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "platform/sim/drives/fat_image.h"
#include "support/code_page.h"
#include "support/disk_image.h"

namespace {

namespace fs = std::filesystem;
using disk_image::Step;

// Deterministic content that differs from cluster to cluster, so that a
// cluster read from the wrong place shows.
std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 7 + seed * 13 + i / 512) & 0xFF);
  return s;
}

struct Images : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() / ("fat-image-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  sim::FatImage load(const fs::path &p) {
    sim::FatImage image;
    std::string fault = sim::open_fat_image(p, &image);
    EXPECT_EQ(fault, "") << p;
    return image;
  }
};

std::string content_of(sim::FatImage &image,
                       const std::vector<std::string> &path, u16 *error) {
  sim::FatEntry e;
  std::vector<u8> bytes;
  *error = sim::find_fat_entry(image, path, &e);
  if (!*error)
    *error = sim::read_fat_file(image, e, &bytes);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> names_in(sim::FatImage &image,
                                  const std::vector<std::string> &path) {
  u16 error = 0;
  std::vector<std::string> names;
  if (const sim::FatDirectory *d = sim::find_fat_directory(image, path, &error))
    for (const sim::FatEntry &e : d->entries)
      names.push_back(e.name);
  return names;
}

const std::vector<Step> sample_files = {
    {Step::file, "README.TXT", "read me\r\n"},
    {Step::file, "DATA.BIN", pattern(20000, 1)},
    {Step::directory, "SUB", ""},
    {Step::file, "SUB/x.txt", pattern(700, 2)}, // mtools keeps the case
};

void expect_sample_files(sim::FatImage &image) {
  EXPECT_EQ(names_in(image, {}),
            (std::vector<std::string>{"README.TXT", "DATA.BIN", "SUB"}));
  EXPECT_EQ(names_in(image, {"SUB"}), std::vector<std::string>{"X.TXT"});
  u16 error = 0;
  EXPECT_EQ(content_of(image, {"DATA.BIN"}, &error), pattern(20000, 1));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(content_of(image, {"sub", "X.TXT"}, &error), pattern(700, 2));
  EXPECT_EQ(error, 0);
}

TEST_F(Images, EveryFormatReadsAsDosListsIt) {
  struct Row {
    const char *format;
    std::size_t size;
    u8 media;
    bool fat16;
  };
  constexpr Row rows[] = {
      {"160", 163840, 0xFE, false},   {"180", 184320, 0xFC, false},
      {"320", 327680, 0xFF, false},   {"360", 368640, 0xFD, false},
      {"720", 737280, 0xF9, false},   {"1200", 1228800, 0xF9, false},
      {"1440", 1474560, 0xF0, false}, {"2880", 2949120, 0xF0, false},
      {"16M", 16777216, 0xF8, true},  {"32M", 33554432, 0xF8, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.format);
    fs::path p = dir / (std::string(r.format) + ".img");
    disk_image::build(p, r.format, "DISK1", sample_files);
    sim::FatImage image = load(p);
    const sim::FatGeometry &g = image.geometry;
    EXPECT_EQ(std::size_t{g.total_sectors} * g.sector_size, r.size);
    EXPECT_EQ(g.media, r.media);
    EXPECT_EQ(g.fat16, r.fat16);
    EXPECT_EQ(image.label, "DISK1");
    expect_sample_files(image);
  }
}

// DOS 1 wrote no parameter block; its four formats are known by their size
// and the media byte at the start of the FAT.
TEST_F(Images, Dos1DiskettesWithoutBootSectorFields) {
  for (const char *format : {"160", "180", "320", "360"}) {
    SCOPED_TRACE(format);
    fs::path p = dir / (std::string(format) + ".img");
    disk_image::build(p, format, "", sample_files);
    sim::FatGeometry with_bpb = load(p).geometry;
    std::string b = disk_image::bytes_of(p);
    std::fill(b.begin(), b.begin() + 0x3E, '\0');
    disk_image::write_bytes(p, b);
    sim::FatImage image = load(p);
    EXPECT_FALSE(image.geometry.from_boot_sector);
    EXPECT_EQ(image.geometry.data_sector, with_bpb.data_sector);
    EXPECT_EQ(image.geometry.cluster_count, with_bpb.cluster_count);
    expect_sample_files(image);
  }
}

TEST_F(Images, LabelDeletedAndLongNameEntriesAreNoFiles) {
  fs::path p = dir / "list.img";
  disk_image::build(p, "720", "BACKUP 3",
                    {{Step::file, "A.TXT", "a"},
                     {Step::file, "Long file name.txt", "long"},
                     {Step::file, "GONE.TXT", "gone"},
                     {Step::erase, "GONE.TXT", ""}});
  sim::FatImage image = load(p);
  EXPECT_EQ(image.label, "BACKUP 3");
  EXPECT_EQ(names_in(image, {}),
            (std::vector<std::string>{"A.TXT", "LONGFI~1.TXT"}));
  u16 error = 0;
  EXPECT_EQ(content_of(image, {"LONGFI~1.TXT"}, &error), "long");
  content_of(image, {"GONE.TXT"}, &error);
  EXPECT_EQ(error, dos_error_file_not_found);
  content_of(image, {"NOWHERE", "A.TXT"}, &error);
  EXPECT_EQ(error, dos_error_path_not_found);
  content_of(image, {"A.TXT", "B.TXT"}, &error); // a file is no directory
  EXPECT_EQ(error, dos_error_path_not_found);
}

// Short names are the code page's bytes, as mtools wrote them in it; a
// lower-case name finds its file through the page's upper case, and a first
// byte 05h stands for E5h, which marks a deleted entry.
TEST_F(Images, NamesAreBytesOfTheCodePage) {
  test::InCodePage in(850);
  fs::path p = dir / "national.img";
  disk_image::build(
      p, "360", "",
      {{Step::file, "AÇÃO.TXT", "acao"}, {Step::file, "XBC.TXT", "e5"}}, 850);
  std::string b = disk_image::bytes_of(p);
  std::size_t slot = b.find("XBC     TXT");
  ASSERT_NE(slot, std::string::npos);
  b[slot] = '\x05';
  disk_image::write_bytes(p, b);
  sim::FatImage image = load(p);
  EXPECT_EQ(names_in(image, {}),
            (std::vector<std::string>{"A\x80\xC7O.TXT", "\xE5"
                                                        "BC.TXT"}));
  u16 error = 0;
  EXPECT_EQ(content_of(image, {"a\x87\xC6o.txt"}, &error), "acao");
  EXPECT_EQ(content_of(image,
                       {"\xE5"
                        "bc.txt"},
                       &error),
            "e5");
  EXPECT_EQ(error, 0);
}

// The file layout that mtools leaves, as its own mshowfat shows it.
std::string clusters_of(const fs::path &p, const std::string &name) {
  std::string s =
      disk_image::output_of("mshowfat -i '" + p.string() + "' ::" + name);
  return s.substr(std::min(s.size(), s.find('<')));
}

TEST_F(Images, FragmentedFileReadsInChainOrder) {
  fs::path p = dir / "frag.img";
  disk_image::build(p, "360", "",
                    {{Step::file, "A.TXT", "a"},
                     {Step::file, "B.BIN", pattern(5000, 3)},
                     {Step::file, "C.TXT", "c"},
                     {Step::erase, "B.BIN", ""},
                     {Step::file, "D.BIN", pattern(9000, 4)}});
  ASSERT_EQ(clusters_of(p, "D.BIN"), "<3-7> <9-12>\n");
  sim::FatImage image = load(p);
  u16 error = 0;
  EXPECT_EQ(content_of(image, {"D.BIN"}, &error), pattern(9000, 4));
  EXPECT_EQ(error, 0);
}

// The volume as the boot sector gives it, read here on its own terms.
struct Layout {
  std::string *b;
  unsigned field(std::size_t at, int width) const {
    unsigned v = 0;
    for (int i = width - 1; i >= 0; --i)
      v = v << 8 | static_cast<u8>((*b)[at + static_cast<std::size_t>(i)]);
    return v;
  }
  unsigned sector() const { return field(0x0B, 2); }
  unsigned fat_at(unsigned copy) const {
    return (field(0x0E, 2) + copy * field(0x16, 2)) * sector();
  }
  unsigned root_at() const { return fat_at(field(0x10, 1)); }
  unsigned clusters() const {
    unsigned data = root_at() / sector() + field(0x11, 2) * 32 / sector();
    return (field(0x13, 2) - data) / field(0x0D, 1);
  }
  // A FAT12 entry is 12 bits: cluster n starts at nibble 3n.
  void set_fat(unsigned cluster, unsigned value) {
    for (unsigned copy = 0; copy < field(0x10, 1); ++copy)
      for (unsigned nibble = 0; nibble < 3; ++nibble) {
        unsigned pos = cluster * 3 + nibble;
        char &byte = (*b)[fat_at(copy) + pos / 2];
        unsigned v = value >> (4 * nibble) & 0xF;
        byte = static_cast<char>(pos % 2 ? (byte & 0x0F) | v << 4
                                         : (byte & 0xF0) | v);
      }
  }
  // The root slot of an 11-character name, e.g. "D       BIN".
  std::size_t slot(const char *name) const { return b->find(name, root_at()); }
  void set_slot(const char *name, std::size_t offset, unsigned value,
                int width) {
    for (int i = 0; i < width; ++i)
      (*b)[slot(name) + offset + static_cast<std::size_t>(i)] =
          static_cast<char>(value >> (8 * i) & 0xFF);
  }
};

// D.BIN holds clusters 3-7 and 9-12 (two sectors each, 1024 bytes), SUB
// is cluster 13 and holds X.TXT.
TEST_F(Images, DamageStaysWithTheFileItTouches) {
  struct Row {
    const char *damage;
    std::function<void(Layout &)> patch;
    std::vector<std::string> victim;
  };
  const std::vector<std::string> d_bin = {"D.BIN"}, x_txt = {"SUB", "X.TXT"};
  const Row rows[] = {
      {"chain loops", [](Layout &l) { l.set_fat(12, 3); }, d_bin},
      {"chain loops on itself", [](Layout &l) { l.set_fat(5, 5); }, d_bin},
      {"chain past the last cluster",
       [](Layout &l) { l.set_fat(7, l.clusters() + 2); }, d_bin},
      {"chain to a free cluster", [](Layout &l) { l.set_fat(7, 0); }, d_bin},
      {"chain to the reserved cluster 1", [](Layout &l) { l.set_fat(7, 1); },
       d_bin},
      {"chain to a reserved value", [](Layout &l) { l.set_fat(7, 0xFF0); },
       d_bin},
      {"chain to a bad cluster", [](Layout &l) { l.set_fat(7, 0xFF7); }, d_bin},
      {"start cluster 0",
       [](Layout &l) { l.set_slot("D       BIN", 26, 0, 2); }, d_bin},
      {"start cluster 1",
       [](Layout &l) { l.set_slot("D       BIN", 26, 1, 2); }, d_bin},
      {"start past the last cluster",
       [](Layout &l) { l.set_slot("D       BIN", 26, l.clusters() + 2, 2); },
       d_bin},
      {"size beyond the chain",
       [](Layout &l) { l.set_slot("D       BIN", 28, 9 * 1024 + 1, 4); },
       d_bin},
      {"directory chain loops", [](Layout &l) { l.set_fat(13, 13); }, x_txt},
      {"directory start past the last cluster",
       [](Layout &l) { l.set_slot("SUB        ", 26, l.clusters() + 5, 2); },
       x_txt},
  };
  fs::path p = dir / "damage.img";
  disk_image::build(p, "360", "",
                    {{Step::file, "A.TXT", "a"},
                     {Step::file, "B.BIN", pattern(5000, 3)},
                     {Step::file, "C.TXT", "c"},
                     {Step::erase, "B.BIN", ""},
                     {Step::file, "D.BIN", pattern(9000, 4)},
                     {Step::directory, "SUB", ""},
                     {Step::file, "SUB/X.TXT", "x"}});
  ASSERT_EQ(clusters_of(p, "SUB"), "<13>\n");
  const std::string good = disk_image::bytes_of(p);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.damage);
    std::string b = good;
    Layout l{&b};
    r.patch(l);
    fs::path damaged = dir / "damaged.img";
    disk_image::write_bytes(damaged, b);
    sim::FatImage image = load(damaged);
    u16 error = 0;
    EXPECT_EQ(content_of(image, r.victim, &error), "");
    EXPECT_EQ(error, sim::dos_error_read_fault);
    EXPECT_EQ(content_of(image, {"C.TXT"}, &error), "c");
    EXPECT_EQ(error, 0);
  }
}

// The first 4 KB of a volume with these fields and the rest left out.
std::string boot_sector(unsigned sector_size, unsigned cluster_sectors,
                        unsigned reserved, unsigned fats, unsigned fat_sectors,
                        unsigned root_entries, unsigned total) {
  std::string b(4096, '\0');
  auto put = [&b](std::size_t at, unsigned v, int n) {
    for (int i = 0; i < n; ++i)
      b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  put(0, 0x3CEB, 2);
  put(0x0B, sector_size, 2);
  put(0x0D, cluster_sectors, 1);
  put(0x0E, reserved, 2);
  put(0x10, fats, 1);
  put(0x11, root_entries, 2);
  put(0x15, 0xF8, 1);
  put(0x16, fat_sectors, 2);
  put(0x20, total, 4);
  return b;
}

TEST_F(Images, FaultsThatMakeAFileNoImage) {
  struct Row {
    const char *case_;
    std::function<void(std::string &)> patch;
    const char *fault;
  };
  auto set = [](std::size_t at, unsigned v) {
    return [at, v](std::string &b) { b[at] = static_cast<char>(v); };
  };
  const Row rows[] = {
      {"a text file", [](std::string &b) { b = std::string(1000, 'x'); },
       "not a FAT image"},
      {"zeros of a DOS 1 size",
       [](std::string &b) { b = std::string(368640, '\0'); },
       "not a FAT image"},
      {"empty", [](std::string &b) { b.clear(); },
       "truncated: 0 bytes, less than a boot sector"},
      {"cut short", [](std::string &b) { b.resize(100000); },
       "truncated: 100000 bytes, the boot sector gives 1474560"},
      {"longer than its volume", [](std::string &b) { b += "tail"; },
       "the size, 1474564 bytes, does not match the boot sector's 1474560"},
      {"sector size", set(0x0C, 0x03), "sector size 768 is not a power of two"},
      {"cluster size zero", set(0x0D, 0), "cluster size is zero"},
      {"odd cluster size", set(0x0D, 3),
       "cluster size of 3 sectors is not a power of two"},
      {"no reserved sectors", set(0x0E, 0), "no reserved sectors"},
      {"no FAT", set(0x10, 0), "FAT count 0 is not 1 or 2"},
      {"FAT size zero", set(0x16, 0), "FAT size is zero"},
      {"FAT too small", set(0x16, 1), "a FAT of 1 sectors cannot hold 2863"},
      {"no root directory", set(0x11, 0), "no root directory entries"},
      {"no total", [](std::string &b) { b[0x13] = b[0x14] = 0; },
       "total sectors is zero"},
      {"media byte", set(0x15, 0x12), "media byte 12h is not a FAT media"},
      {"no room for data", set(0x17, 0x06) /* 1536 sectors a FAT */,
       "leave no room for data"},
      {"a FAT larger than FAT12's", set(0x16, 13),
       "a FAT of 13 sectors is larger than a FAT12 FAT can be"},
      // A small file whose boot sector claims 65,535 reserved sectors and
      // two FATs of 65,535 sectors of 4 KB: nothing of that is read.
      {"a FAT larger than FAT16's",
       [](std::string &b) {
         b = boot_sector(4096, 8, 65535, 2, 65535, 512, 400000);
       },
       "a FAT of 65535 sectors is larger than a FAT16 FAT can be"},
      {"larger than 2 GB",
       [](std::string &b) { b = boot_sector(4096, 64, 1, 2, 5, 512, 600000); },
       "a volume of 2457600000 bytes, larger than the 2 GB of FAT16"},
  };
  // Not a DOS 1 size: those read by their FAT whatever the boot sector says.
  fs::path p = dir / "good.img";
  disk_image::build(p, "1440", "", {{Step::file, "A.TXT", "a"}});
  const std::string good = disk_image::bytes_of(p);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    std::string b = good;
    r.patch(b);
    disk_image::write_bytes(p, b);
    sim::FatImage image;
    EXPECT_NE(sim::open_fat_image(p, &image).find(r.fault), std::string::npos)
        << sim::open_fat_image(p, &image);
  }
  sim::FatImage image;
  EXPECT_EQ(sim::open_fat_image(dir / "absent.img", &image),
            "No such file or directory");
  EXPECT_EQ(sim::open_fat_image(dir, &image),
            "not an image file or a block device");
}

} // namespace
