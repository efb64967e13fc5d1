// TeleDisk images read into the sectors of a raw image: a 1.44 MB FAT
// diskette made by mkfs.fat and mcopy, turned into TeleDisk by dsktrans or
// by the tests' own writer (for what dsktrans does not write: sectors out
// of order, flags, advanced compression), each read back byte for byte,
// with the sectors the image records as unreadable; and hostile files
// refused with a phrase. Where a row says so, libdsk reads the file back
// to the raw image as well, which checks the tests' writer and packer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "platform/sim/drives/formats/image_format.h"
#include "support/lzhuf_pack.h"
#include "support/teledisk_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using sim::formats::SectorImage;
using test::TdImage;
using test::TdSector;

constexpr unsigned per_track = 18, heads = 2;

void run(const std::string &command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

Bytes bytes_of(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path &p, const Bytes &b) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(b.data()),
             static_cast<std::streamsize>(b.size()));
}

// The diskette and its TeleDisk forms, made once for the table.
struct Fixture {
  fs::path dir;
  Bytes raw;       // the 1.44 MB image
  Bytes plain;     // dsktrans's TeleDisk of it
  Bytes commented; // the same with a comment block
  ~Fixture() {
    if (!dir.empty())
      fs::remove_all(dir);
  }
};

void make(Fixture &f) {
  f.dir = fs::temp_directory_path() /
          ("sim-teledisk-" + std::to_string(::getpid()));
  fs::create_directories(f.dir / "files" / "SUB");
  // Text, runs of one byte and bytes that hardly repeat, so that
  // dsktrans stores sectors in each of its encodings.
  u32 seed = 12345;
  for (int i = 0; i < 40; ++i) {
    std::string content;
    std::size_t size = 300 + 900 * static_cast<std::size_t>(i);
    for (std::size_t n = 0; n < size; ++n) {
      seed = seed * 1103515245 + 12345;
      content += i % 3 == 0   ? static_cast<char>(seed >> 24)
                 : i % 3 == 1 ? static_cast<char>('A' + n / 700 % 26)
                              : "line of text\r\n"[n % 14];
    }
    fs::path file = f.dir / "files" / (i < 20 ? "" : "SUB") /
                    ("FILE" + std::to_string(i) + ".DAT");
    std::ofstream(file, std::ios::binary) << content;
  }
  fs::path img = f.dir / "disk.img";
  std::string i = "'" + img.string() + "'";
  run("mkfs.fat -C " + i + " 1440");
  run("mcopy -s -i " + i + " '" + (f.dir / "files").string() + "'/* ::");
  run("dsktrans -itype raw -otype tele " + i + " '" +
      (f.dir / "plain.td0").string() + "'");
  run("dsktrans -itype raw -otype tele -comment 'Backup set, disk 1' " + i +
      " '" + (f.dir / "commented.td0").string() + "'");
  f.raw = bytes_of(img);
  f.plain = bytes_of(f.dir / "plain.td0");
  f.commented = bytes_of(f.dir / "commented.td0");
}

const Fixture &fixture() {
  static Fixture f;
  static bool made = (make(f), true);
  (void)made;
  return f;
}

// The raw image libdsk makes of a TeleDisk file, empty when it fails.
Bytes libdsk_reading(const Bytes &file) {
  const Fixture &f = fixture();
  fs::path in = f.dir / "check.td0", out = f.dir / "check.img";
  write(in, file);
  fs::remove(out);
  std::string command = "dsktrans -itype tele '" + in.string() +
                        "' -otype raw '" + out.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? bytes_of(out) : Bytes{};
}

std::size_t index_of(unsigned cylinder, unsigned head, unsigned number) {
  return (cylinder * heads + head) * per_track + number - 1;
}

TdSector *sector_of(TdImage &image, unsigned cylinder, unsigned head,
                    unsigned number) {
  for (test::TdTrack &t : image.tracks)
    for (TdSector &s : t.sectors)
      if (t.cylinder == cylinder && t.head == head && s.number == number)
        return &s;
  return nullptr;
}

TdImage written(unsigned interleave = 1) {
  return test::teledisk_of_raw(fixture().raw, per_track, heads, interleave);
}

Bytes with_header_check(Bytes file) {
  u16 check = test::teledisk_crc(std::span(file).first(10));
  file[10] = static_cast<u8>(check);
  file[11] = static_cast<u8>(check >> 8);
  return file;
}

struct Case {
  const char *name;
  std::function<Bytes()> file;
  // A phrase the refusal holds; empty when the file is read.
  std::string fault;
  // Of a file read: the sectors the image records as unreadable (zero
  // bytes); all others are the raw image's.
  std::vector<std::uint64_t> unreadable;
  bool libdsk_reads = false; // libdsk reads the file back to the raw image
};

const Case cases[] = {
    {"dsktrans_plain", [] { return fixture().plain; }, "", {}, true},
    {"dsktrans_with_comment_packed",
     [] { return test::teledisk_packed(fixture().commented); },
     "",
     {},
     true},
    {"written_interleaved_tracks_backwards",
     [] {
       TdImage image = written(7);
       std::reverse(image.tracks.begin(), image.tracks.end());
       return test::teledisk_file(image);
     },
     "",
     {},
     true},
    {"written_interleaved_with_comment_packed",
     [] {
       TdImage image = written(5);
       image.comment = std::string("written\0by the tests", 20);
       return test::teledisk_packed(test::teledisk_file(image));
     },
     "",
     {},
     true},
    {"sector_with_data_error",
     [] {
       TdImage image = written(3);
       sector_of(image, 5, 1, 9)->flags = 0x02;
       return test::teledisk_file(image);
     },
     "",
     {index_of(5, 1, 9)}},
    {"sectors_without_data_or_left_out_as_free",
     [] {
       TdImage image = written();
       sector_of(image, 0, 0, 18)->flags = 0x20;
       sector_of(image, 79, 1, 1)->flags = 0x10;
       return test::teledisk_packed(test::teledisk_file(image));
     },
     "",
     {index_of(0, 0, 18), index_of(79, 1, 1)}},
    {"sector_missing_from_its_track",
     [] {
       TdImage image = written(2);
       auto &sectors = image.tracks[20].sectors; // cylinder 10, head 0
       sectors.erase(sectors.begin() +
                     (sector_of(image, 10, 0, 4) - sectors.data()));
       return test::teledisk_file(image);
     },
     "",
     {index_of(10, 0, 4)}},
    {"pattern_records_of_several_runs",
     [] {
       TdImage image = written();
       for (TdSector &s : image.tracks[1].sectors)
         s.encoding = 1;
       return test::teledisk_file(image);
     },
     "",
     {}},
    {"sector_whose_data_does_not_match_its_check",
     [] {
       TdImage image = written();
       TdSector *s = sector_of(image, 40, 0, 1);
       s->check = test::teledisk_crc(s->data) ^ 0x5A;
       return test::teledisk_file(image);
     },
     "",
     {index_of(40, 0, 1)}},
    {"sectors_whose_records_overrun_or_fall_short",
     [] {
       TdImage image = written();
       // Each record's check is that of what a reader that let it pass
       // would make of it (cut to the sector, the rest zero), so that only
       // the record's length tells it is unsound.
       auto damaged = [&](unsigned number, Bytes made, Bytes stored) {
         TdSector *s = sector_of(image, 2, 0, number);
         s->data = std::move(made);
         s->stored = std::move(stored);
       };
       Bytes short_raw(fixture().raw.begin() + 511,
                       fixture().raw.begin() + 1022);
       Bytes record{0};
       record.insert(record.end(), short_raw.begin(), short_raw.end());
       short_raw.push_back(0);
       damaged(4, short_raw, record); // 511 bytes as they are
       damaged(5, Bytes(512, 0xF6), {1, 0x01, 0x01, 0xF6, 0xF6}); // 257 words
       Bytes runs_short(510, 0xF6);
       runs_short.insert(runs_short.end(), {0, 0});
       damaged(6, runs_short, {2, 1, 255, 0xF6, 0xF6}); // 510 bytes of runs
       damaged(7, Bytes(512, 0), {});                   // a record of no bytes
       damaged(8, Bytes(512, 0), {3, 0, 0});            // an unknown encoding
       return test::teledisk_file(image);
     },
     "",
     {index_of(2, 0, 4), index_of(2, 0, 5), index_of(2, 0, 6),
      index_of(2, 0, 7), index_of(2, 0, 8)}},
    {"bad_copy_then_good_copy_and_stray_records",
     [] {
       TdImage image = written();
       test::TdTrack &track = image.tracks[7]; // cylinder 3, head 1
       TdSector bad = track.sectors[0];
       bad.flags = 0x03;
       bad.data.assign(512, 0xE5);
       track.sectors.insert(track.sectors.begin(), bad);
       track.sectors[1].flags = 0x05; // the good copy, deleted-data mark
       track.sectors.push_back(
           test::td_sector(3, 1, 100, 2, 0x40, Bytes(512, 0x4E)));
       track.sectors.push_back(
           test::td_sector(3, 1, 19, 3, 0, Bytes(1024, 0x11)));
       return test::teledisk_file(image);
     },
     "",
     {}},
    {"cut_inside_a_track",
     [] {
       Bytes f = fixture().plain;
       f.resize(f.size() / 2);
       return f;
     },
     "ends inside cylinder",
     {}},
    {"packed_and_cut",
     [] {
       Bytes f = test::teledisk_packed(fixture().plain);
       f.resize(f.size() / 3);
       return f;
     },
     "ends inside cylinder",
     {}},
    {"cut_inside_its_header",
     [] {
       return Bytes(fixture().plain.begin(), fixture().plain.begin() + 11);
     },
     "ends inside its header",
     {}},
    {"header_damaged",
     [] {
       Bytes f = fixture().plain;
       f[9] = 1; // one side, but the check is of two
       return f;
     },
     "header is damaged",
     {}},
    {"packed_as_version_1",
     [] {
       Bytes f = test::teledisk_packed(fixture().plain);
       f[4] = 0x15;
       return with_header_check(f);
     },
     "before version 2",
     {}},
    {"packed_past_32_MB",
     [] {
       Bytes f = test::teledisk_packed(fixture().plain);
       f.resize(12);
       Bytes body = test::lzhuf_pack_run(0, (std::size_t{32} << 20) + 1);
       f.insert(f.end(), body.begin(), body.end());
       return f;
     },
     "unpacks to more than 32 MB",
     {}},
    {"packed_to_32_MB_exactly",
     [] {
       // Records of empty tracks of cylinder 0, head 0, whose check is 0.
       Bytes f = test::teledisk_packed(fixture().plain);
       f.resize(12);
       Bytes body = test::lzhuf_pack_run(0, std::size_t{32} << 20);
       f.insert(f.end(), body.begin(), body.end());
       return f;
     },
     "holds no sectors",
     {}},
    {"comment_longer_than_the_file",
     [] {
       TdImage image;
       image.comment = "x";
       Bytes f = test::teledisk_file(image);
       f[14] = f[15] = 0xFF;
       return f;
     },
     "ends inside its comment",
     {}},
    {"track_header_damaged",
     [] {
       Bytes f = fixture().plain;
       f[13] ^= 1;
       return f;
     },
     "track header of cylinder 1 is damaged",
     {}},
    {"track_on_head_5",
     [] {
       TdImage image = written();
       image.tracks[3].head = 5;
       for (TdSector &s : image.tracks[3].sectors)
         s.head = 5;
       return test::teledisk_file(image);
     },
     "head 5",
     {}},
    {"diskette_of_255_cylinders_of_8_KB_sectors",
     [] {
       TdImage image;
       for (unsigned c : {0u, 254u}) {
         test::TdTrack t{static_cast<u8>(c), 1, {}};
         for (unsigned n = 1; n <= 200; ++n)
           t.sectors.push_back(test::td_sector(
               static_cast<u8>(c), 1, static_cast<u8>(n), 6, 0x20, {}));
         image.tracks.push_back(t);
       }
       return test::teledisk_file(image);
     },
     "would pass 32 MB",
     {}},
    {"sectors_of_no_size_known",
     [] {
       TdImage image;
       image.tracks.push_back({0, 0, {test::td_sector(0, 0, 1, 7, 0x20, {})}});
       image.tracks.push_back(
           {0, 1, {test::td_sector(0, 1, 1, 0xFF, 0, Bytes(9))}});
       return test::teledisk_file(image);
     },
     "holds no sectors",
     {}},
    {"data_record_past_the_end",
     [] {
       TdImage image;
       image.tracks.push_back(
           {0, 0, {test::td_sector(0, 0, 1, 2, 0, Bytes(512))}});
       Bytes f = test::teledisk_file(image);
       f.resize(f.size() - 4 - 100); // no end mark, a cut record
       f[12 + 4 + 6] = f[12 + 4 + 7] = 0xFF;
       return f;
     },
     "ends inside cylinder 0, head 0",
     {}},
};

// Failures name the row, not its bytes.
[[maybe_unused]] void PrintTo(const Case &c, std::ostream *out) {
  *out << c.name;
}

class TeleDisk : public ::testing::TestWithParam<Case> {};

TEST_P(TeleDisk, ReadsOrRefuses) {
  const Case &c = GetParam();
  ASSERT_FALSE(fixture().raw.empty()) << "no diskette to read";
  Bytes file = c.file();
  ASSERT_FALSE(file.empty());
  SectorImage image;
  std::string fault =
      sim::formats::decode_image(sim::formats::format_of(file), file, &image);
  if (!c.fault.empty()) {
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    EXPECT_TRUE(image.bytes.empty());
    return;
  }
  ASSERT_EQ(fault, "");
  EXPECT_EQ(image.sector_size, 512u);
  EXPECT_EQ(image.unreadable, c.unreadable);
  Bytes expected = fixture().raw;
  for (std::uint64_t sector : c.unreadable)
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(sector * 512),
                512, u8{0});
  ASSERT_EQ(image.bytes.size(), expected.size());
  for (std::size_t s = 0; s < expected.size() / 512; ++s)
    ASSERT_TRUE(
        std::ranges::equal(std::span(expected).subspan(s * 512, 512),
                           std::span(image.bytes).subspan(s * 512, 512)))
        << "sector " << s;
  if (c.libdsk_reads) {
    EXPECT_TRUE(libdsk_reading(file) == fixture().raw)
        << "libdsk reads the file otherwise";
  }
}

INSTANTIATE_TEST_SUITE_P(Images, TeleDisk, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &row) {
                           return row.param.name;
                         });

} // namespace
